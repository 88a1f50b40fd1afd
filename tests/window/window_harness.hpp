#pragma once
// Runs the window's test build under Xvfb, with a script in its pages, and collects
// what the script printed ("TEST ..." lines).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace window_testing {

struct WindowRun {
  int status = -1;
  std::vector<std::string> printed;  // the text after "TEST "
  std::string stdout_text, stderr_text;
  bool printed_line(const std::string& line) const;
};

// The page-side helpers every script starts with: test(text) prints, shot(path) takes a
// screenshot, quit(status) ends, call(cmd, args, onEvent) goes through the bridge,
// waitFor(find) polls until find() answers something, mainText() is the main pane's text.
extern const char* const script_prelude;

WindowRun run_window(const std::filesystem::path& executable, const std::string& script,
                     const std::map<std::string, std::string>& env, const std::filesystem::path& home);

// The share of pixels that differ from the most common colour of a PNG.
double non_background_share(const std::filesystem::path& png);

// A run's status and output, for a failed expectation.
std::string run_report(const WindowRun& run);

// Every FROM in text replaced by TO, for filling in a script.
void replace_all(std::string& text, const std::string& from, const std::string& to);

// A script that first opens the company file BOOKS_FILE (a placeholder for the caller to fill)
// and reloads, then runs body with the sidebar shown.
std::string books_opened_first(const std::string& body);

// A one-page letter PDF reading "INVOICE 77" in large type.
extern const char* const invoice_pdf;

// The share of near-black pixels in a part of a PNG.
double dark_share(const std::filesystem::path& png, int left, int top, int width, int height);

}  // namespace window_testing
