#pragma once
// Which of the shell's own commands ("plugin:GROUP|COMMAND") the window's pages may call.
#include <span>
#include <string>
#include <string_view>

#include "error.hpp"

namespace shell {

struct PluginName {
  std::string group;    // "dialog", "updater", "app", ...
  std::string command;  // "open", "download_and_install", ...
};

struct PermittedGroup {
  std::string_view group;
  std::span<const std::string_view> commands;  // sorted
};

inline constexpr std::string_view plugin_prefix = "plugin:";
inline bool is_plugin_call(std::string_view name) { return name.starts_with(plugin_prefix); }

// The window's resolved permissions: every shell command it may call, by group.
std::span<const PermittedGroup> permitted_commands();

// Splits a "plugin:" name and checks it against the permitted list; the shell's own
// refusal when the window may not call it.
Result<PluginName> check_permission(std::string_view name);

}  // namespace shell
