/*
 * Routes a page's plugin call by its group and command: dialogs and program details are handled on
 * the main loop, update work goes to a detached thread, and an unmatched name is answered with an
 * error. Results from the thread return through on_main_loop, so reply and emit run there. The
 * updater's settings also supply the executable that a restart runs.
 */
#include "platform/window_services.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/dialogs.hpp"
#include "platform/main_loop.hpp"

namespace platform {

WindowServices::WindowServices(const shell::AppConfig& config, shell::UpdaterSettings updater,
                               std::vector<std::string> argv)
    : config_(config), updater_(std::move(updater)), argv_(std::move(argv)) {}

void WindowServices::call(GtkWindow* parent, const shell::PluginName& name, Json args, Reply reply, Emit emit) {
  const std::string& group = name.group;
  const std::string& command = name.command;
  if (group == "dialog") {
    if (command == "message") return show_message_dialog(parent, args, std::move(reply));
    if (command == "open") return show_open_dialog(parent, args, std::move(reply));
    if (command == "save") return show_save_dialog(parent, args, std::move(reply));
  }
  if (group == "app") {
    if (command == "version") return reply(Json(config_.version_text));
    if (command == "name") return reply(Json(config_.product_name));
    if (command == "identifier") return reply(Json(config_.identifier));
  }
  if (group == "process" && command == "restart") {
    // Only returns when the program could not be started again.
    return reply(std::unexpected(restart().error()));
  }
  if (group == "updater" || (group == "resources" && command == "close")) {
    // The channel is read before args moves into the thread. Without an integer "channel" it stays
    // -1 and events stays empty, so nothing is emitted; with 7, each payload goes out as emit(7,
    // payload).
    std::int64_t channel = -1;
    if (auto it = args.find("channel"); it != args.end() && it->is_number_integer()) channel = it->get<std::int64_t>();
    // Network and disk work stays off the main loop; events and the answer come back to it.
    std::thread([this, group, command, args = std::move(args), reply = std::move(reply), emit = std::move(emit),
                 channel]() mutable {
      shell::UpdateEvents events;
      if (channel >= 0)
        events = [emit, channel](const Json& payload) {
          on_main_loop([emit, channel, payload] { emit(channel, payload); });
        };
      auto result = shell::updater_command(updater_, group, command, args, events);
      on_main_loop([reply = std::move(reply), result = std::move(result)]() mutable { reply(std::move(result)); });
    }).detach();
    return;
  }
  reply(std::unexpected(Error::shell("plugin:" + group + "|" + command + " isn't offered by this program's window.")));
}

// Replaces the running process through execv, which returns only on failure. Every return from
// here therefore carries an error, and call can read error() without checking first.
Status WindowServices::restart() {
  const std::string& executable = updater_.settings().executable.string();
  if (executable.empty()) return fail(Error::shell("Couldn't restart the program: its own file is not known."));
  std::vector<char*> args;
  // execv needs a null-terminated array of mutable char pointers. These point into the strings of
  // argv_, so argv_ must stay unchanged until the call.
  for (auto& a : argv_) args.push_back(a.data());
  args.push_back(nullptr);
  ::execv(executable.c_str(), args.data());
  return fail(Error::shell("Couldn't restart the program: " + std::string(std::strerror(errno))));
}

}  // namespace platform
