#pragma once
// What the pages pass to the dialog services, read leniently: the options may stand in
// the arguments themselves or under "options".
//   plugin:dialog|open     {title, filters: [{name, extensions}], directory, multiple, defaultPath}
//                          -> the chosen path (a list when multiple), or null when cancelled
//   plugin:dialog|save     {title, filters, defaultPath} -> the chosen path, or null
//   plugin:dialog|message  {message, title, kind, okLabel, cancelLabel} (also Tauri-style
//                          "buttons") -> true when OK (or Yes) was pressed, else false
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
};

Result<FileDialogOptions> read_file_dialog_options(const Json& args);
Result<MessageOptions> read_message_options(const Json& args);

}  // namespace shell
