/*
 * Checks the table of commands and how the dispatcher answers calls. Host turns the answer
 * callback into a future, so a test can have several calls waiting at once and see which is
 * answered first. Arguments are read before the state's lock is taken, which is why a badly formed
 * call doesn't wait behind a long one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>

#include "commands/dispatch.hpp"

using namespace commands;

namespace {

struct Host {
  // Declared before the dispatcher, which is built with it, so it is also destroyed after it.
  AppState state;
  Dispatcher dispatcher{state, AppPaths::fixed("/nonexistent-data", std::nullopt), 4};

  std::future<Answer> call(const std::string& name, const std::string& args) {
    // Shared with the callback, because the answer may come after this function has returned.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    bool handled = dispatcher.dispatch(name, args, [promise](Answer a) { promise->set_value(std::move(a)); });
    // A name not in the table gets its answer here. A promise can be set only once, so the
    // callback must not run as well.
    if (!handled) promise->set_value({false, Json(not_found_message(name)).dump()});
    return future;
  }
  Answer call_now(const std::string& name, const std::string& args = "{}") { return call(name, args).get(); }
};

}  // namespace

TEST(CommandTable, HoldsEveryNameOnceWithinTheLengthLimits) {
  auto table = command_table();
  // Has to be changed along with the table whenever a command is added or removed.
  EXPECT_EQ(table.size(), 164u);
  std::set<std::string_view> names;
  for (const auto& command : table) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    EXPECT_GE(command.name.size(), 8u) << command.name;
    EXPECT_LE(command.name.size(), 31u) << command.name;
    for (char c : command.name)
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << command.name;
    // Compares addresses: the lookup must give the entry of the table itself, hence the loop by
    // reference.
    EXPECT_EQ(find_command(command.name), &command);
  }
}

TEST(CommandTable, MatchesOnlyTheExactName) {
  Host host;
  // The first four differ from close_company by a single character: its case, one added or one
  // missing.
  for (std::string name :
       {"Close_company", "close_company ", "close_compan", "close_companyy", "", "plugin:app|version"}) {
    auto answer = host.call_now(name);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(Json::parse(answer.json), "Command " + name + " not found");
  }
}

TEST(Dispatch, CompanyCommandsNeedAnOpenCompany) {
  Host host;
  auto answer = host.call_now("set_modules", R"({"modules": ["sales"]})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, "\"No company is open\"");

  // An unknown argument is ignored, and closing with nothing open is no error.
  auto closed = host.call_now("close_company", R"({"extra": 1})");
  EXPECT_TRUE(closed.ok);
  EXPECT_EQ(closed.json, "null");
}

TEST(Dispatch, FailedArgumentReadAnswersWhileTheLockIsHeldAndOvertakesAnEarlierCall) {
  Host host;
  std::promise<void> release;
  std::promise<void> holding;
  // Hold the state's lock from another thread, as a long command would.
  std::thread holder([&] {
    host.state.with_slot([&](std::optional<OpenCompany>&) {
      // Signals from inside the lock, so the calls below can't start before it is held.
      holding.set_value();
      release.get_future().wait();
      return 0;
    });
  });
  holding.get_future().wait();
  auto first = host.call("set_modules", R"({"modules": []})");        // waits for the lock
  auto second = host.call("set_modules", R"({"modules": "sales"})");  // fails reading its arguments
  ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The earlier call is still waiting, so the second did overtake it.
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_EQ(Json::parse(second.get().json),
            "invalid args `modules` for command `set_modules`: invalid type: string \"sales\", expected a sequence");
  // Must come before the join, as the holder waits for it with the lock in hand.
  release.set_value();
  holder.join();
  // With the lock free the first call runs, and only now finds that no company is open.
  EXPECT_EQ(first.get().json, "\"No company is open\"");
}
