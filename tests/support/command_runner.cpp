#include "support/command_runner.hpp"

#include <gtest/gtest.h>

#include "db/connection.hpp"

namespace testing_support {

CommandRunner::CommandRunner(const std::filesystem::path& data_dir, std::optional<std::filesystem::path> documents_dir)
    : paths_(AppPaths::fixed(data_dir, std::move(documents_dir))) {}

void CommandRunner::open(const std::filesystem::path& file) {
  auto conn = db::open(file);
  ASSERT_TRUE(conn) << conn.error().message();
  adopt(file.filename().string(), std::move(*conn));
}

void CommandRunner::adopt(const std::string& file_name, db::Connection conn) {
  state.with_slot([&](std::optional<commands::OpenCompany>& slot) {
    slot = commands::OpenCompany{file_name, std::move(conn)};
    return 0;
  });
}

Json CommandRunner::call(std::string_view name, const std::string& args) {
  auto answer = run(name, args);
  return answer ? *answer : Json("error: " + answer.error().message());
}

Result<Json> CommandRunner::result(std::string_view name, const Json& args) { return run(name, args.dump()); }

Result<Json> CommandRunner::run(std::string_view name, const std::string& args) {
  const auto* command = commands::find_command(name);
  EXPECT_NE(command, nullptr) << name;
  if (!command) return fail(Error::invalid("no such command"));
  commands::Answer answer = commands::run_command(context_, *command, args);
  Json parsed = Json::parse(answer.json);
  if (!answer.ok) return fail(Error::invalid(parsed.get<std::string>()));
  return parsed;
}

}  // namespace testing_support
