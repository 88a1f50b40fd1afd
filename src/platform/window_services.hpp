#pragma once
// The shell's own services behind the "plugin:" commands the window permits: dialogs,
// the program's version, restarting it, and the update checker.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "error.hpp"
#include "json.hpp"
#include "shell/config.hpp"
#include "shell/permissions.hpp"
#include "shell/updater.hpp"

namespace platform {

class WindowServices {
public:
  WindowServices(const shell::AppConfig& config, shell::UpdaterSettings updater, std::vector<std::string> argv);

  using Reply = std::function<void(Result<Json>)>;       // called on the main loop
  using Emit = std::function<void(std::int64_t, Json)>;  // called on the main loop
  // Called on the main loop, for a name the permission check let through.
  void call(GtkWindow* parent, const shell::PluginName& name, Json args, Reply reply, Emit emit);

private:
  Status restart();

  const shell::AppConfig& config_;
  shell::Updater updater_;
  std::vector<std::string> argv_;
};

}  // namespace platform
