/*
 * Checks the recurring-entry commands through their JSON arguments and answers, including defaults
 * for omitted fields and messages for bad input. The first two tests call the commands through the
 * fixture's runner, which owns the connection once the fixture is built. The last test takes the
 * other route: it finds each command in the table by name and passes serialized arguments, then
 * parses the serialized answer.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "support/command_runner.hpp"

using namespace commands;

namespace {

// The command bodies on an open company file.
struct OpenBooks : testing_support::CompanyFile {
  testing_support::CommandRunner runner{dir.path()};
  // Both ids are read before the constructor body moves conn into the runner; looking them up
  // later would use a connection that has been given away.
  std::int64_t rent = account("6100"), chequing = account("1010");

  OpenBooks() : CompanyFile("company.sqlite") { runner.adopt("company.sqlite", std::move(conn)); }

  Result<Json> call(const std::string& name, const Json& args) { return runner.result(name, args); }

  // Builds a balanced pair that leaves out each line's zero side, and the second line's
  // description, so the tests also cover those defaults.
  Json lines(std::int64_t cents) const {
    return Json::array({Json{{"accountId", rent}, {"description", "Rent"}, {"debitCents", cents}},
                        Json{{"accountId", chequing}, {"creditCents", cents}}});
  }
};

}  // namespace

TEST(RecurringCommands, CreateGetAndListAnswerTheRecurringShape) {
  OpenBooks books;
  Json input{{"memo", " Rent "},
             {"frequency", "monthly"},
             {"startDate", "2024-01-31"},
             {"endDate", nullptr},
             {"lines", books.lines(120000)}};
  // The memo is sent with spaces around it and an explicit null end date; the answer below has the
  // memo trimmed and the end date still null.
  auto id = books.call("create_recurring", Json{{"input", input}});
  ASSERT_TRUE(id) << id.error().message();
  // Posting moves the schedule on by one, from January 31 to February 29, the last day of February
  // in a leap year.
  ASSERT_TRUE(books.call("post_recurring_as_is", Json{{"ids", {*id}}}));
  auto got = books.call("get_recurring", Json{{"id", *id}});
  ASSERT_TRUE(got) << got.error().message();
  Json line0{{"accountId", books.rent}, {"accountNumber", "6100"}, {"accountName", "Rent"},
             {"description", "Rent"},   {"debitCents", 120000},    {"creditCents", 0}};
  // The first line is compared field by field, including the creditCents of 0 that was never sent.
  // The second is taken from the answer itself, so the comparison fixes its place and not its
  // content.
  EXPECT_EQ(got->dump(), (Json{{"id", *id},
                               {"memo", "Rent"},
                               {"frequency", "monthly"},
                               {"startDate", "2024-01-31"},
                               {"nextDate", "2024-02-29"},
                               {"endDate", nullptr},
                               {"finished", false},
                               {"amountCents", 120000},
                               {"lines", Json::array({line0, (*got)["lines"][1]})}})
                             .dump());
  // An entry is due on its own next date, so asking with that very day finds it.
  auto due = books.call("due_recurring", Json{{"today", "2024-02-29"}});
  ASSERT_TRUE(due);
  EXPECT_EQ(due->size(), 1u);
  auto listed = books.call("list_recurring", Json::object());
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)[0]["nextDate"], "2024-02-29");
}

TEST(RecurringCommands, ArgumentsAreReadBeforeAnyWork) {
  OpenBooks books;
  // frequency is required; memo and endDate may be left out.
  auto missing =
      books.call("create_recurring", Json{{"input", {{"startDate", "2025-01-01"}, {"lines", books.lines(100)}}}});
  // The frequency is missing while the other required fields are present, so the message can only
  // be about that field.
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "invalid args `input` for command `create_recurring`: missing field `frequency`");
  auto created =
      books.call("create_recurring",
                 Json{{"input", {{"frequency", "weekly"}, {"startDate", "2025-01-01"}, {"lines", books.lines(100)}}}});
  ASSERT_TRUE(created) << created.error().message();
  // A command with nothing to return still succeeds, and its answer is JSON null.
  auto skipped = books.call("skip_recurring", Json{{"id", *created}});
  ASSERT_TRUE(skipped);
  EXPECT_TRUE(skipped->is_null());
  // Takes the entry to post and the schedule to store in one call. The entry has no memo, and an
  // empty end date is accepted as no end date.
  auto posted = books.call(
      "post_and_repeat",
      Json{{"entry", {{"date", "2025-02-03"}, {"lines", books.lines(100)}}},
           {"input",
            {{"frequency", "yearly"}, {"startDate", "2025-02-03"}, {"endDate", ""}, {"lines", books.lines(100)}}}});
  ASSERT_TRUE(posted) << posted.error().message();
  // Deleting an id that does not exist counts as success, unlike getting one.
  EXPECT_TRUE(books.call("delete_recurring", Json{{"id", 999}}));
  // A second runner on the same folder has not been given a connection, so it must refuse even
  // though the first one has the books open.
  testing_support::CommandRunner closed{books.dir.path()};
  auto refused = closed.result("list_recurring", Json::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "No company is open");
}

TEST(RecurringCommands, TheTableReachesTheBodiesByName) {
  OpenBooks books;
  Json input{{"frequency", "monthly"}, {"startDate", "2024-01-31"}, {"lines", books.lines(500)}};
  // find_command's result is dereferenced directly, so the name has to be in the table. Arguments
  // go in as text and the answer comes back as text with an ok flag.
  auto created = run_command(books.runner.context(), *find_command("create_recurring"), Json{{"input", input}}.dump());
  ASSERT_TRUE(created.ok) << created.json;
  // The created id is itself a whole JSON document, a bare number, so it is parsed before it goes
  // into the next arguments.
  auto skipped = run_command(books.runner.context(), *find_command("skip_recurring"),
                             Json{{"id", Json::parse(created.json)}}.dump());
  ASSERT_TRUE(skipped.ok) << skipped.json;
  EXPECT_EQ(skipped.json, "null");
  auto due = run_command(books.runner.context(), *find_command("due_recurring"), R"({"today": "2024-02-29"})");
  ASSERT_TRUE(due.ok) << due.json;
  EXPECT_EQ(Json::parse(due.json)[0]["nextDate"], "2024-02-29");
  auto missing = run_command(books.runner.context(), *find_command("get_recurring"), R"({"id": 99})");
  EXPECT_FALSE(missing.ok);
  // A failure uses the same json field as a success: the message as a JSON string, with ok false.
  EXPECT_EQ(Json::parse(missing.json), "That recurring entry doesn't exist.");
}
