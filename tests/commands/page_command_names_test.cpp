// Every command name the pages call must be answered: a misspelt name fails here, not on a
// user's click. The pages reach the application only through invoke('name', args).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatch.hpp"
#include "shell/permissions.hpp"
#include "support/temp_dir.hpp"

namespace {

struct PageCall {
  std::string name;   // empty when the call does not write its name out
  std::string where;  // "file:line"
};

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Comments may mention invoke(...) without calling it: a line that starts as a comment, or the
// rest of a line after " //", is not searched.
std::string_view code_of_line(std::string_view line) {
  auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::string_view rest = line.substr(first);
  if (rest.starts_with("//") || rest.starts_with("/*") || rest.starts_with("*") || rest.starts_with("<!--")) return {};
  if (auto comment = line.find(" //"); comment != std::string_view::npos) line = line.substr(0, comment);
  return line;
}

// Each invoke( call in one source file, in order. The function's own definition is not a call.
std::vector<PageCall> invoke_calls(std::string_view source, const std::string& file) {
  std::vector<PageCall> calls;
  constexpr std::string_view word = "invoke";
  int line_number = 0;
  for (std::size_t start = 0; start <= source.size();) {
    std::size_t end = std::min(source.find('\n', start), source.size());
    ++line_number;
    std::string_view line = code_of_line(source.substr(start, end - start));
    for (auto at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
      if (at > 0 && (is_name_char(line[at - 1]) || line[at - 1] == '.')) continue;
      auto open = line.find_first_not_of(" \t", at + word.size());
      if (open == std::string_view::npos || line[open] != '(') continue;
      auto before = line.substr(0, at);
      while (before.ends_with(' ')) before.remove_suffix(1);
      if (before.ends_with("function")) continue;
      PageCall call{"", file + ":" + std::to_string(line_number)};
      auto quote = line.find_first_not_of(" \t", open + 1);
      if (quote != std::string_view::npos && (line[quote] == '\'' || line[quote] == '"')) {
        auto close = line.find(line[quote], quote + 1);
        if (close != std::string_view::npos) call.name = std::string(line.substr(quote + 1, close - quote - 1));
      }
      calls.push_back(std::move(call));
    }
    start = end + 1;
  }
  return calls;
}

// What is wrong with the calls: names nobody answers, and names that can't be checked.
std::vector<std::string> problems(const std::vector<PageCall>& calls) {
  std::vector<std::string> found;
  for (const auto& call : calls) {
    if (call.name.empty())
      found.push_back(call.where + ": the command name is not written out, so it can't be checked");
    else if (shell::is_plugin_call(call.name) ? !shell::check_permission(call.name).has_value()
                                              : commands::find_command(call.name) == nullptr)
      found.push_back(call.where + ": " + call.name + " is not a command");
  }
  return found;
}

std::vector<PageCall> page_calls(const std::filesystem::path& root) {
  std::vector<PageCall> calls;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".js" && extension != ".ts" && extension != ".svelte")) continue;
    auto in_file =
        invoke_calls(testing_support::read_file(entry.path()), std::filesystem::relative(entry.path(), root).string());
    calls.insert(calls.end(), in_file.begin(), in_file.end());
  }
  return calls;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace

TEST(PageCommandNames, EveryNameThePagesCallIsAnswered) {
  auto calls = page_calls(BEXLOR_PAGES_SRC);
  // The scan must see the API tables and the screens' own calls, or it proves nothing.
  auto called = [&](std::string_view name) {
    return std::any_of(calls.begin(), calls.end(), [&](const PageCall& c) { return c.name == name; });
  };
  EXPECT_GT(calls.size(), 60u);
  for (auto name : {"list_companies", "reconciliation_history", "gst_hst_periods", "plugin:updater|check"})
    EXPECT_TRUE(called(name)) << name;
  EXPECT_EQ(joined(problems(calls)), "");
}

TEST(PageCommandNames, CheckerCatchesMisspeltAndUnwrittenNames) {
  testing_support::TempDir dir;
  testing_support::write_file(dir / "api.js", R"(// invoke('only_mentioned') in a comment is not a call
import { invoke } from './bridge.js';
export function invoke(cmd, args = {}) {}
export const api = {
  list: () => invoke('list_accounts'),
  typo: () => invoke("list_acounts", { from }),
  open: () => invoke( 'plugin:dialog|open', { options }),
  shellTypo: () => invoke('plugin:dialog|opne'),
  notAllowed: () => invoke('plugin:process|exit'),
  built: (name) => invoke(name), // invoke('x') here is a comment too
  other: () => api.invoke('not_ours') + reinvoke('nor_this')
};
)");
  testing_support::write_file(dir / "Screen.svelte", "<script>\n  invoke(`post_${kind}`);\n</script>\n");

  auto calls = page_calls(dir.path());
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "", "list_accounts", "list_acounts", "plugin:dialog|open",
                                             "plugin:dialog|opne", "plugin:process|exit"}));

  auto found = problems(calls);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(joined(found),
            "Screen.svelte:2: the command name is not written out, so it can't be checked\n"
            "api.js:10: the command name is not written out, so it can't be checked\n"
            "api.js:6: list_acounts is not a command\n"
            "api.js:8: plugin:dialog|opne is not a command\n"
            "api.js:9: plugin:process|exit is not a command\n");
}
