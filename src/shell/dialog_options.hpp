#pragma once
// What the pages pass to the dialog services, read leniently: the options may stand in
// the arguments themselves or under "options".
//   plugin:dialog|open     {title, filters: [{name, extensions}], directory, multiple, defaultPath}
//                          -> the chosen path (a list when multiple), or null when cancelled
//   plugin:dialog|save     {title, filters, defaultPath} -> the chosen path, or null
//   plugin:dialog|message  {message, title, kind, okLabel, cancelLabel} -> true when OK was
//                          pressed, else false; or {message, title, kind, buttons} with buttons
//                          "Ok", "OkCancel", "YesNo", {"OkCustom": label} or
//                          {"OkCancelCustom": [ok, cancel]} -> the pressed button's label
//                          ("Ok", "Cancel", "Yes", "No" or the custom label)
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "json.hpp"

namespace shell {

inline constexpr const char* default_dialog_title = "Bexlor Accounting";

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the point; "*" matches every file
};

struct FileDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> default_path;
};

enum class MessageKind { Info, Warning, Error };

struct MessageOptions {
  std::string message;
  std::string title = default_dialog_title;
  MessageKind kind = MessageKind::Info;
  std::string ok_label = "OK";
  std::optional<std::string> cancel_label;  // none: a single OK button
  // What each button answers: true and false, or the labels when the page gave "buttons".
  Json ok_answer = true;
  Json cancel_answer = false;
};

Result<FileDialogOptions> read_file_dialog_options(const Json& args);
Result<MessageOptions> read_message_options(const Json& args);

}  // namespace shell
