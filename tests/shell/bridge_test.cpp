#include <gtest/gtest.h>

#include "shell/bridge.hpp"

TEST(Bridge, ReadsACallKeepingItsArgumentsAsSent) {
  auto call = shell::parse_bridge_message(
      R"({"id": 7, "cmd": "save_invoice", "args": {"invoice": {"a": 1, "a": 2}, "post": true}})");
  ASSERT_TRUE(call && *call);
  EXPECT_EQ((*call)->id, 7);
  EXPECT_EQ((*call)->cmd, "save_invoice");
  // A repeated key reaches the command, which refuses it, instead of being merged away.
  EXPECT_EQ((*call)->args_text, R"({"invoice": {"a": 1, "a": 2}, "post": true})");

  auto none = shell::parse_bridge_message(R"({"id": 1, "cmd": "list_companies"})");
  ASSERT_TRUE(none && *none);
  EXPECT_EQ((*none)->args_text, "{}");
  // Arguments given are passed on as sent, for the reader to refuse what isn't an object.
  auto null_args = shell::parse_bridge_message(R"({"id": 1, "cmd": "list_companies", "args": null})");
  ASSERT_TRUE(null_args && *null_args);
  EXPECT_EQ((*null_args)->args_text, "null");
}

TEST(Bridge, AnswersAMalformedCallWhenItHasAnId) {
  std::int64_t id = 0;
  auto call = shell::parse_bridge_message(R"({"id": 12, "args": {}})", &id);
  ASSERT_TRUE(call);
  ASSERT_FALSE(*call);
  EXPECT_EQ(id, 12);
  EXPECT_EQ(call->error().message(), "The call names no command.");
  for (const char* unanswerable : {"", "[]", "not json", R"({"cmd": "x"})", R"({"id": "7", "cmd": "x"})",
                                   "\xEF\xBB\xBF{\"id\": 1, \"cmd\": \"x\", \"args\": {}}"})
    EXPECT_FALSE(shell::parse_bridge_message(unanswerable)) << unanswerable;
}

TEST(Bridge, ScriptsForRepliesAndEvents) {
  EXPECT_EQ(shell::reply_script(3, true, R"({"id":5})"), R"(window.__bexlorReply(3, true, {"id":5});)");
  EXPECT_EQ(shell::reply_script(4, false, R"("No company is open")"),
            R"(window.__bexlorReply(4, false, "No company is open");)");
  EXPECT_EQ(shell::reply_script(5, true, ""), "window.__bexlorReply(5, true, null);");
  EXPECT_EQ(shell::event_script(9, {{"event", "Progress"}, {"data", {{"chunkLength", 4096}}}}),
            R"(window.__bexlorEvent(9, {"event":"Progress","data":{"chunkLength":4096}});)");
}

TEST(Bridge, RawMemberFindsTopLevelKeysOnly) {
  std::string text = R"({"x": {"args": 1}, "s": "a,\"}b", "args" : [1, {"k": "}"}], "z": 0})";
  EXPECT_EQ(shell::json_raw_member(text, "args"), R"([1, {"k": "}"}])");
  EXPECT_EQ(shell::json_raw_member(text, "z"), "0");
  EXPECT_EQ(shell::json_raw_member(text, "missing"), "");
  EXPECT_EQ(shell::json_raw_member("[1]", "args"), "");
}
