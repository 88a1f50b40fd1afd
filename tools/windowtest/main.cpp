// bexlor-window-test: the program's window with test hooks, driven by the window tests
// under Xvfb. Settings come from the environment:
//   BEXLOR_TEST_SCRIPT        JavaScript run in the page after every load (it may post to
//                             window.webkit.messageHandlers.bexlorTest)
//   BEXLOR_TEST_START_PATH    the first address's path instead of "/index.html"
//   BEXLOR_TEST_UPDATE_URL    the update manifest's address
//   BEXLOR_TEST_UPDATE_KEY    the minisign public key the update must be signed with
//   BEXLOR_TEST_PRINT_TO      a PDF file the page's print goes to, without the print dialog
// "__GENERATION__" in the script becomes 1 for the first run and counts the restarts.
#include <cstdlib>
#include <string>

#include "platform/run_hooks.hpp"

namespace {
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

int main(int argc, char** argv) {
  app::RunHooks hooks;
  hooks.test_channel = true;
  // A restart runs this program again with the same environment, one generation on.
  std::string generation = std::to_string(std::atoi(env("BEXLOR_TEST_GENERATION").c_str()) + 1);
  setenv("BEXLOR_TEST_GENERATION", generation.c_str(), 1);
  hooks.page_script = env("BEXLOR_TEST_SCRIPT");
  for (auto at = hooks.page_script.find("__GENERATION__"); at != std::string::npos;
       at = hooks.page_script.find("__GENERATION__"))
    hooks.page_script.replace(at, 14, generation);
  hooks.start_path = env("BEXLOR_TEST_START_PATH");
  hooks.print_to = env("BEXLOR_TEST_PRINT_TO");
  std::string url = env("BEXLOR_TEST_UPDATE_URL"), key = env("BEXLOR_TEST_UPDATE_KEY");
  hooks.adjust_config = [url, key](shell::AppConfig& config) {
    config.updater.allow_plain_http = true;  // the tests' update servers run on 127.0.0.1
    if (!url.empty()) config.updater.endpoints = {url};
    if (!key.empty()) config.updater.public_key = key;
  };
  return app::run(argc, argv, hooks);
}
