#pragma once
// The real command table run in-process, with a company file of the test's open, as the
// pages reach it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commands/dispatch.hpp"
#include "json.hpp"

namespace testing_support {

class CommandRunner {
public:
  explicit CommandRunner(const std::filesystem::path& data_dir,
                         std::optional<std::filesystem::path> documents_dir = std::nullopt);
  // Opens the file as the open company, named as the companies folder would name it.
  void open(const std::filesystem::path& file);
  // Makes an open connection the open company, under the given file name.
  void adopt(const std::string& file_name, db::Connection conn);
  // The result's JSON on success; on failure, the message prefixed with "error: ".
  Json call(std::string_view name, const std::string& args = "{}");
  // The same call answered as a body's result: the JSON, or a failure holding the message.
  Result<Json> result(std::string_view name, const Json& args);

  commands::Context& context() { return context_; }

  commands::AppState state;

private:
  Result<Json> run(std::string_view name, const std::string& args);
  AppPaths paths_;
  commands::Context context_{state, paths_};
};

// A test's company file (a CompanyFile or one built on it), open through the command table.
template <class Books>
struct OpenBooks {
  Books books;
  CommandRunner runner{books.dir.path()};
  commands::AppState& state = runner.state;

  // Makes the books' file the open company, on a connection of its own.
  void open() { runner.open(books.path); }
  Json call(std::string_view name, const std::string& args = "{}") { return runner.call(name, args); }
};

}  // namespace testing_support
