#include "shell/permissions.hpp"

#include <algorithm>

namespace shell {
namespace {

// The core default sets, the dialog and updater default sets, and of the process
// group only restart: the pages may restart the program but not end it.
constexpr std::string_view app[] = {"bundle_type",
                                    "identifier",
                                    "name",
                                    "register_listener",
                                    "remove_listener",
                                    "shell_version",
                                    "supports_multiple_windows",
                                    "version"};
constexpr std::string_view dialog[] = {"message", "open", "save"};
constexpr std::string_view event[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view image[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view menu[] = {"append",
                                     "create_default",
                                     "get",
                                     "insert",
                                     "is_checked",
                                     "is_enabled",
                                     "items",
                                     "new",
                                     "popup",
                                     "prepend",
                                     "remove",
                                     "remove_at",
                                     "set_accelerator",
                                     "set_as_app_menu",
                                     "set_as_help_menu_for_nsapp",
                                     "set_as_window_menu",
                                     "set_as_windows_menu_for_nsapp",
                                     "set_checked",
                                     "set_enabled",
                                     "set_icon",
                                     "set_text",
                                     "text"};
constexpr std::string_view path[] = {"basename", "dirname",   "extname", "is_absolute",
                                     "join",     "normalize", "resolve", "resolve_directory"};
constexpr std::string_view process[] = {"restart"};
constexpr std::string_view resources[] = {"close"};
constexpr std::string_view tray[] = {"get_by_id",
                                     "new",
                                     "remove_by_id",
                                     "set_icon",
                                     "set_icon_as_template",
                                     "set_icon_with_as_template",
                                     "set_menu",
                                     "set_show_menu_on_left_click",
                                     "set_temp_dir_path",
                                     "set_title",
                                     "set_tooltip",
                                     "set_visible"};
constexpr std::string_view updater[] = {"check", "download", "download_and_install", "install"};
constexpr std::string_view webview[] = {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                                        "webview_size"};
constexpr std::string_view window[] = {
    "activity_name",      "available_monitors", "current_monitor", "cursor_position",
    "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
    "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
    "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
    "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
    "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
    "scale_factor",       "scene_identifier",   "theme",           "title"};

constexpr PermittedGroup groups[] = {
    {"app", app},   {"dialog", dialog},   {"event", event},     {"image", image},
    {"menu", menu}, {"path", path},       {"process", process}, {"resources", resources},
    {"tray", tray}, {"updater", updater}, {"webview", webview}, {"window", window},
};

}  // namespace

std::span<const PermittedGroup> permitted_commands() { return groups; }

Result<PluginName> check_permission(std::string_view name) {
  std::string_view rest = name.substr(std::min(name.size(), plugin_prefix.size()));
  auto bar = rest.find('|');
  PluginName parsed;
  if (is_plugin_call(name) && bar != std::string_view::npos && rest.find('|', bar + 1) == std::string_view::npos)
    parsed = {std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
  if (parsed.group.empty() || parsed.command.empty())
    return fail(Error::shell("Command " + std::string(name) + " not found"));
  for (const auto& group : groups)
    if (group.group == parsed.group && std::binary_search(group.commands.begin(), group.commands.end(), parsed.command))
      return parsed;
  return fail(Error::shell(parsed.group + "." + parsed.command + " not allowed"));
}

}  // namespace shell
