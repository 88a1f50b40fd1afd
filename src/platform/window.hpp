#pragma once
// The one window: a WebKitGTK web view showing the embedded pages from their own scheme,
// carrying the pages' calls to the command dispatcher and the shell services.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/dispatch.hpp"
#include "platform/run_hooks.hpp"
#include "platform/window_services.hpp"
#include "shell/config.hpp"

namespace platform {

struct WindowSetup {
  const shell::AppConfig& config;
  commands::Dispatcher& dispatcher;
  WindowServices& services;
  std::optional<std::filesystem::path> data_dir;  // none: nothing persists
  const app::RunHooks& hooks;
};

class AppWindow {
public:
  explicit AppWindow(WindowSetup setup);
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Shows the window and starts loading the pages.
  Status open();

  void run_script(const std::string& script);

  // Set when the window couldn't be made safe to show the pages; the event loop has been
  // told to end.
  const std::optional<std::string>& startup_failure() const { return startup_failure_; }

private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
  static void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer self);
  static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                                    gpointer self);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer self);

  void handle_call(const std::string& text);
  void reply(std::int64_t id, bool ok, const std::string& value_json);
  void hand_over_drop();
  void load_start_page();
  void print_with_page_setup(WebKitPrintOperation* operation, const std::string& page_rule);

  WindowSetup setup_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // The drag in progress: its files (from the data WebKit asks for) and where it was dropped.
  GdkDragContext* drag_ = nullptr;
  std::vector<std::filesystem::path> drag_paths_;
  std::optional<std::pair<double, double>> drop_point_;
  std::optional<std::string> startup_failure_;
};

}  // namespace platform
