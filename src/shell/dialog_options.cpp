#include "shell/dialog_options.hpp"

namespace shell {
namespace {

const Json& options_of(const Json& args) {
  static const Json empty = Json::object();
  if (args.is_object() && args.contains("options") && args["options"].is_object()) return args["options"];
  return args.is_object() ? args : empty;
}

std::optional<std::string> text(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool flag(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Result<FileDialogOptions> read_file_dialog_options(const Json& args) {
  const Json& o = options_of(args);
  FileDialogOptions options;
  options.title = text(o, "title").value_or("");
  options.directory = flag(o, "directory");
  options.multiple = flag(o, "multiple");
  options.default_path = text(o, "defaultPath");
  if (options.default_path && options.default_path->empty()) options.default_path.reset();
  if (auto it = o.find("filters"); it != o.end() && !it->is_null()) {
    if (!it->is_array()) return fail(Error::shell("The dialog's filters must be a list."));
    for (const auto& f : *it) {
      if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array())
        return fail(Error::shell("Each dialog filter needs a name and a list of extensions."));
      FileFilter filter{text(f, "name").value_or(""), {}};
      for (const auto& e : f["extensions"])
        if (e.is_string() && !e.get<std::string>().empty()) filter.extensions.push_back(e.get<std::string>());
      options.filters.push_back(std::move(filter));
    }
  }
  return options;
}

Result<MessageOptions> read_message_options(const Json& args) {
  const Json& o = options_of(args);
  MessageOptions m;
  auto message = text(o, "message");
  if (!message) message = text(args.is_object() ? args : Json::object(), "message");
  if (!message) return fail(Error::shell("The message dialog needs a message."));
  m.message = *message;
  if (auto title = text(o, "title"); title && !title->empty()) m.title = *title;
  auto kind = text(o, "kind").value_or("info");
  m.kind = kind == "warning" ? MessageKind::Warning : kind == "error" ? MessageKind::Error : MessageKind::Info;
  auto ok = text(o, "okLabel");
  if (!ok) ok = text(o, "okButtonLabel");
  auto cancel = text(o, "cancelLabel");
  if (!cancel) cancel = text(o, "cancelButtonLabel");
  if (auto it = o.find("buttons"); it != o.end() && !it->is_null()) {
    // Answered by label: the standard buttons by their names, custom ones by their text.
    const Json& b = *it;
    std::string ok_answer = "Ok", cancel_answer = "Cancel";
    if (b.is_string()) {
      std::string s = b.get<std::string>();
      if (s == "OkCancel") cancel = "Cancel";
      if (s == "YesNo") {
        ok = "Yes", cancel = "No";
        ok_answer = "Yes", cancel_answer = "No";
      }
    } else if (b.is_object()) {
      if (auto c = b.find("OkCustom"); c != b.end() && c->is_string()) ok = ok_answer = c->get<std::string>();
      if (auto c = b.find("OkCancelCustom");
          c != b.end() && c->is_array() && c->size() == 2 && (*c)[0].is_string() && (*c)[1].is_string()) {
        ok = ok_answer = (*c)[0].get<std::string>();
        cancel = cancel_answer = (*c)[1].get<std::string>();
      }
    }
    m.ok_answer = ok_answer;
    m.cancel_answer = cancel_answer;
  }
  if (ok && !ok->empty()) m.ok_label = *ok;
  if (cancel && !cancel->empty()) m.cancel_label = *cancel;
  return m;
}

}  // namespace shell
