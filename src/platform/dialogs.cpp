#include "platform/dialogs.hpp"

#include <filesystem>

#include "shell/dialog_options.hpp"

namespace platform {
namespace {

struct Pending {
  DialogReply reply;
  bool multiple = false;
  Json ok_answer = true, cancel_answer = false;
};

void add_filters(GtkFileChooser* chooser, const std::vector<shell::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string label = f.name;
    for (const auto& ext : f.extensions) {
      if (ext == "*") {
        gtk_file_filter_add_pattern(filter, "*");
        continue;
      }
      // GTK 3 patterns are case-sensitive; invoices come as .PDF as often as .pdf.
      std::string pattern = "*.";
      for (char c : ext) {
        if (g_ascii_isalpha(c)) {
          pattern += '[';
          pattern += g_ascii_tolower(c);
          pattern += g_ascii_toupper(c);
          pattern += ']';
        } else {
          pattern += c;
        }
      }
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_filter_set_name(filter, label.empty() ? nullptr : label.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (pending->multiple) {
      answer = Json::array();
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next) answer.push_back(static_cast<char*>(n->data));
      g_slist_free_full(names, g_free);
    } else if (char* name = gtk_file_chooser_get_filename(chooser)) {
      answer = name;
      g_free(name);
    }
  }
  auto reply = std::move(pending->reply);
  delete pending;
  g_object_unref(dialog);
  reply(std::move(answer));
}

void show_file_dialog(GtkWindow* parent, const Json& args, DialogReply reply, bool save) {
  auto options = shell::read_file_dialog_options(args);
  if (!options) return reply(std::unexpected(options.error()));
  GtkFileChooserAction action = save                 ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = options->title.empty() ? shell::default_dialog_title : options->title.c_str();
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title, parent, action, save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, !save && options->multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!options->directory) add_filters(chooser, options->filters);
  if (options->default_path) {
    std::filesystem::path path(*options->default_path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else if (save) {
      if (path.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    } else if (std::filesystem::exists(path, ec)) {
      gtk_file_chooser_set_filename(chooser, path.c_str());
    } else if (path.has_parent_path()) {
      gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
  }
  auto* pending = new Pending{std::move(reply), !save && options->multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void show_message_dialog(GtkWindow* parent, const Json& args, DialogReply reply) {
  auto options = shell::read_message_options(args);
  if (!options) return reply(std::unexpected(options.error()));
  GtkMessageType type = options->kind == shell::MessageKind::Warning ? GTK_MESSAGE_WARNING
                        : options->kind == shell::MessageKind::Error ? GTK_MESSAGE_ERROR
                        : options->cancel_label                      ? GTK_MESSAGE_QUESTION
                                                                     : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", options->message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options->title.c_str());
  if (options->cancel_label)
    gtk_dialog_add_button(GTK_DIALOG(dialog), options->cancel_label->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), options->ok_label.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // Closing a dialog that has only OK counts as OK; otherwise as Cancel.
  Json closed = options->cancel_label ? options->cancel_answer : options->ok_answer;
  auto* pending = new Pending{std::move(reply), false, options->ok_answer, closed};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     auto r = std::move(p->reply);
                     Json answer = response == GTK_RESPONSE_OK ? p->ok_answer : p->cancel_answer;
                     delete p;
                     gtk_widget_destroy(GTK_WIDGET(d));
                     r(std::move(answer));
                   }),
                   pending);
  gtk_widget_show_all(dialog);
}

void show_open_dialog(GtkWindow* parent, const Json& args, DialogReply reply) {
  show_file_dialog(parent, args, std::move(reply), false);
}

void show_save_dialog(GtkWindow* parent, const Json& args, DialogReply reply) {
  show_file_dialog(parent, args, std::move(reply), true);
}

}  // namespace platform
