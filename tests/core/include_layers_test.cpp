// The folders of src/ stand in layers; a file may include its own layer and those below it,
// never one above. The domain never reaches the commands, the commands never the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* name;
  std::vector<std::string> members;  // folders, or files without their extension
};

// Lowest first. A new folder of src/ gets its place here.
const std::vector<Layer> layers = {
    {"foundations", {"", "text", "json", "files", "assets"}},  // "" is src/ itself
    {"storage", {"db", "settings"}},
    // The rules a company file enforces on every write, the optional modules, the tax codes.
    {"company file rules", {"accountant", "modules", "tax"}},
    // The T2125 line map is account data the chart of accounts reads.
    {"ledger", {"ledger", "t2125/lines"}},
    {"books", {"companies", "reconcile", "recurring"}},
    {"reports", {"reports"}},
    // The accountant package is made from the reports and a backup copy, and the changes file
    // goes through the ledger; the copy's own rules sit below.
    {"documents and filings",
     {"gifi", "gst_hst", "t2125", "backups", "scanning", "sales", "payables", "inventory", "payroll", "quickbooks",
      "wave", "demo", "accountant/package", "accountant/package_csv", "accountant/package_open", "accountant/changes"}},
    {"commands", {"commands"}},
    {"start-up", {"lib"}},
    {"shell", {"shell"}},
    {"platform", {"platform", "main"}},
};

// The layer of a path relative to src/ (forward slashes): the longest member it falls under.
std::optional<std::size_t> layer_of(const std::string& path) {
  std::optional<std::size_t> found;
  std::size_t best = 0;
  const bool top_level = path.find('/') == std::string::npos;
  for (std::size_t i = 0; i < layers.size(); ++i)
    for (const auto& member : layers[i].members) {
      bool inside = member.empty() ? top_level
                                   : path.starts_with(member) && path.size() > member.size() &&
                                         (path[member.size()] == '/' || path[member.size()] == '.');
      if (inside && (!found || member.size() >= best)) found = i, best = member.size();
    }
  return found;
}

// One line per include that runs upwards, and per source file outside every layer.
std::vector<std::string> violations(const fs::path& src) {
  static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> out;
  for (const auto& item : fs::recursive_directory_iterator(src)) {
    auto ext = item.path().extension();
    if (!item.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
    const std::string from = fs::relative(item.path(), src).generic_string();
    auto from_layer = layer_of(from);
    if (!from_layer) {
      out.push_back(from + " is in no layer");
      continue;
    }
    std::ifstream in(item.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, include_line)) continue;
      const std::string to = match[1];
      if (!fs::exists(src / to)) continue;  // a library's header or a generated one
      auto to_layer = layer_of(to);
      if (to_layer && *to_layer > *from_layer)
        out.push_back(from + " includes " + to + ": " + layers[*to_layer].name + " is above " +
                      layers[*from_layer].name);
    }
  }
  return out;
}

TEST(IncludeLayers, NoIncludeRunsUpwards) {
  auto found = violations(fs::path(BEXLOR_SOURCE_DIR) / "src");
  std::string listed;
  for (const auto& v : found) listed += v + "\n";
  EXPECT_TRUE(found.empty()) << listed;
}

TEST(IncludeLayers, TheCheckSeesAnUpwardIncludeAndAFolderWithoutALayer) {
  testing_support::TempDir dir;
  fs::create_directories(dir / "ledger");
  fs::create_directories(dir / "commands");
  fs::create_directories(dir / "t2125");
  fs::create_directories(dir / "nowhere");
  testing_support::write_file(dir / "commands/args.hpp", "#pragma once\n");
  testing_support::write_file(dir / "t2125/lines.hpp", "#pragma once\n");
  testing_support::write_file(dir / "t2125/statement.hpp", "#pragma once\n");
  testing_support::write_file(dir / "ledger/accounts.cpp",
                              "#include \"commands/args.hpp\"\n#include \"t2125/lines.hpp\"\n#include <vector>\n");
  testing_support::write_file(dir / "ledger/posting.cpp", "  #  include \"t2125/statement.hpp\"\n");
  testing_support::write_file(dir / "commands/table.cpp", "#include \"ledger/accounts.cpp\"\n");
  testing_support::write_file(dir / "nowhere/thing.cpp", "\n");
  auto found = violations(dir.path());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "ledger/accounts.cpp includes commands/args.hpp: commands is above ledger",
                       "ledger/posting.cpp includes t2125/statement.hpp: documents and filings is above ledger",
                       "nowhere/thing.cpp is in no layer",
                   }));
}

}  // namespace
