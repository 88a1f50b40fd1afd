#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app_lock.hpp"
#include "backups/leftovers.hpp"
#include "commands/dispatch.hpp"
#include "lib/run.hpp"
#include "platform/run_hooks.hpp"
#include "platform/window.hpp"
#include "platform/window_services.hpp"
#include "shell/config.hpp"

namespace app {
namespace {

constexpr std::size_t config_thread_stack = 8 * 1024 * 1024;

struct ConfigJob {
  const RunHooks* hooks;
  std::optional<Result<shell::AppConfig>> result;
};

void* build_config_on_thread(void* data) {
  auto* job = static_cast<ConfigJob*>(data);
  auto config = shell::build_config();
  if (config && job->hooks->adjust_config) job->hooks->adjust_config(*config);
  job->result = std::move(config);
  return nullptr;
}

// The file an update replaces and a restart runs again; read before anything can replace it.
std::filesystem::path own_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

// Where GTK would otherwise look for services this program doesn't use: without a
// session bus (a server, a CI machine) the accessibility bridge only logs warnings.
void quiet_missing_session() {
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("NO_AT_BRIDGE", "1", 0);
}

// Said on standard error, and in a dialog when there is a display to show one on.
void tell_already_open(int argc, char** argv) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(already_open_message.size()), already_open_message.data());
  quiet_missing_session();
  if (!gtk_init_check(&argc, &argv)) return;
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%.*s",
                             static_cast<int>(already_open_message.size()), already_open_message.data());
  gtk_window_set_title(GTK_WINDOW(dialog), "Bexlor Accounting");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

int run(int argc, char** argv, const RunHooks& hooks) {
  // Before anything touches the books: one program per data folder. A data folder that can't
  // be locked for another reason (read-only) is reported where it is used. A data folder that
  // isn't there yet holds no books: it is made and locked once the display is known to work,
  // so that a start that can't show a window writes nothing.
  auto app_data = AppPaths::from_environment().data_dir();
  std::optional<AppLock> app_lock;
  auto lock_or_tell = [&] {
    auto locked = lock_data_folder(*app_data);
    if (!locked && locked.error().kind() == Error::Kind::Invalid) {
      tell_already_open(argc, argv);
      return false;
    }
    if (locked) {
      app_lock.emplace(std::move(*locked));
      backups::clear_leftovers(AppPaths::from_environment());
    }
    return true;
  };
  std::error_code missing;
  bool app_data_exists = app_data && std::filesystem::is_directory(*app_data, missing);
  if (app_data_exists && !lock_or_tell()) return 1;

  commands::AppState state;
  commands::Dispatcher dispatcher(state, AppPaths::from_environment(),
                                  std::max(4u, std::thread::hardware_concurrency()));
  auto executable = own_executable();

  ConfigJob job{&hooks, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, config_thread_stack);
  pthread_t thread;
  if (int error = pthread_create(&thread, &attributes, build_config_on_thread, &job); error != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(error));
    return 101;
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::fprintf(stderr, "failed to build the generated application configuration: %s\n",
                 job.result ? job.result->error().message().c_str() : "the configuration thread ended early");
    return 101;
  }
  const shell::AppConfig& config = *new shell::AppConfig(std::move(**job.result));

  quiet_missing_session();
  GError* error = nullptr;
  if (!gtk_init_with_args(&argc, &argv, nullptr, nullptr, nullptr, &error)) {
    std::fprintf(stderr, "error while building the application: %s\n",
                 error ? error->message : "cannot open the display");
    g_clear_error(&error);
    return 101;
  }
  if (app_data && !app_data_exists && !lock_or_tell()) return 1;
  g_set_application_name(config.product_name.c_str());
  g_set_prgname(config.package_name.c_str());

  shell::UpdaterSettings updater{.endpoint = config.updater.endpoints.empty() ? "" : config.updater.endpoints.front(),
                                 .public_key = config.updater.public_key,
                                 .current = config.version,
                                 .executable = executable,
                                 .allow_plain_http = config.updater.allow_plain_http};
  // The services and the window live until the process ends: a download or a dropped file
  // being read on a thread of its own may still refer to them when the window closes.
  auto* services =
      new platform::WindowServices(config, std::move(updater), std::vector<std::string>(argv, argv + argc));
  std::optional<std::filesystem::path> data_dir;
  if (auto dir = AppPaths::from_environment().data_dir()) data_dir = *dir;
  auto* window = new platform::AppWindow({config, dispatcher, *services, data_dir, hooks});
  if (auto opened = window->open(); !opened) {
    std::fprintf(stderr, "Failed to setup app: %s\n", opened.error().message().c_str());
    return 101;
  }
  gtk_main();
  if (const auto& failure = window->startup_failure()) {
    std::fprintf(stderr, "Failed to setup app: %s\n", failure->c_str());
    return 101;
  }
  return 0;
}

int run(int argc, char** argv) { return run(argc, argv, RunHooks{}); }

}  // namespace app
