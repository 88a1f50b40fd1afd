#pragma once
// What a test build of the window may add to a run; the program itself adds nothing.
#include <functional>
#include <string>

#include "shell/config.hpp"

namespace app {

struct RunHooks {
  // Changes the configuration after it is built (another update endpoint and key).
  std::function<void(shell::AppConfig&)> adjust_config;
  // Where the window starts instead of the configured page ("/sales/invoices/12").
  std::string start_path;
  // Run in the page after every finished load.
  std::string page_script;
  // Registers the "bexlorTest" message handler: {"print": text} writes "TEST text" to
  // standard output, {"screenshot": path} saves the window's pixels as PNG, {"drop": {"paths",
  // "x", "y"}} hands files over as a drop there would, {"keys": [key, ...]} types into the focused
  // element (a character, or a GDK key name such as "Right"), {"resize": {"width", "height"}} asks the
  // window for that size, {"quit": status}.
  bool test_channel = false;
  // When set, the page's print goes to this PDF file instead of the print dialog; the page's
  // window.__bexlorPrinted is then set to "finished" or the failure's text.
  std::string print_to;
};

int run(int argc, char** argv, const RunHooks& hooks);

}  // namespace app
