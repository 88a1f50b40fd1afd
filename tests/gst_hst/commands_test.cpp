// The GST/HST commands through the command table, as the pages call them.
#include <gtest/gtest.h>

#include "books.hpp"
#include "commands/dispatch.hpp"
#include "support/command_runner.hpp"
#include "modules/modules.hpp"

using namespace gst_tests;

namespace {

// The books of the test, open through the real command table.
struct Host : testing_support::OpenBooks<Books> {
  // The entries are posted before open(), so they are already in the books when the first command
  // runs.
  Host() {
    books.post_two_quarters();
    open();
  }
};

}  // namespace

// The steps build on each other: the ids returned for the Q1 return and its payment are put into
// later calls, and the voids at the end undo them in reverse order.
TEST(GstHstCommands, PeriodsFileAPaymentAndARefusedVoid) {
  Host host;
  // A refused command comes back as a string starting with "error: ", and one with nothing to
  // return gives null.
  EXPECT_EQ(host.call("set_gst_hst_frequency", R"({"frequency": "yearly"})"),
            "error: Choose monthly, quarterly or annual.");
  EXPECT_EQ(host.call("set_gst_hst_frequency", R"({"frequency": "quarterly"})"), Json(nullptr));

  // The unknown field "note" doesn't stop the filing. The instalments of 800 reduce what is owed
  // on a net of 7800 to a balance of 7000.
  Json q1 = host.call("file_gst_hst_return",
                      R"({"input": {"periodStart": "2025-01-01", "periodEnd": "2025-03-31", "filedDate": "2025-04-10",
                                    "instalmentsCents": 800, "note": "ignored"}})");
  ASSERT_TRUE(q1.is_number_integer()) << q1;
  // March alone isn't the filed period but lies inside it, and any overlap is enough for a
  // refusal.
  EXPECT_EQ(
      host.call("file_gst_hst_return",
                R"({"input": {"periodStart": "2025-03-01", "periodEnd": "2025-03-31", "filedDate": "2025-04-10"}})"),
      "error: A return for 2025-01-01 to 2025-03-31 is already filed, and it overlaps this period.");
  // Q3 is filed although Q2 is not, so returns needn't be filed in order.
  Json nil =
      host.call("file_gst_hst_return",
                R"({"input": {"periodStart": "2025-07-01", "periodEnd": "2025-09-30", "filedDate": "2025-10-01"}})");
  ASSERT_TRUE(nil.is_number_integer()) << nil;

  // dump() writes the id as a bare JSON number, so it can be joined straight into the arguments.
  // The 7000 pays the balance of the Q1 return in full.
  Json payment = host.call("record_gst_hst_payment", R"({"input": {"date": "2025-04-30", "accountId": )" +
                                                         std::to_string(host.books.chequing) +
                                                         R"(, "amountCents": 7000, "returnId": )" + q1.dump() + "}}");
  ASSERT_TRUE(payment.is_number_integer()) << payment;
  EXPECT_EQ(host.call("void_gst_hst_return", R"({"id": )" + q1.dump() + "}"),
            "error: A payment or refund is recorded for this return. Void it first.");

  Json reply = host.call("gst_hst_periods", R"({"date": "2025-06-15", "today": "2025-07-31"})");
  ASSERT_TRUE(reply.is_array() && reply.size() == 2) << reply;
  EXPECT_EQ(reply[0], "quarterly");
  // The date in June selects the whole of 2025, so the reply holds its four quarters from the
  // first on, whether they are filed or not.
  ASSERT_EQ(reply[1].size(), 4u);
  // Comparing the dumped text also checks the order and names of the keys. The figures appear
  // twice: once for the period and once as stored with the filed return.
  EXPECT_EQ(reply[1][0].dump(),
            R"({"start":"2025-01-01","end":"2025-03-31","dueDate":"2025-04-30","status":"filed",)"
            R"("figures":{"salesCents":120000,"collectedCents":13000,"itcCents":5200,"netCents":7800},)"
            R"("filed":{"id":)" +
                q1.dump() +
                R"(,"filedDate":"2025-04-10",)"
                R"("figures":{"salesCents":120000,"collectedCents":13000,"itcCents":5200,"netCents":7800},)"
                R"("instalmentsCents":800,"balanceCents":7000,"paidCents":7000}})");
  // Today is the due date itself, and the period still counts as "due", not "overdue". The
  // negative net means a refund: 24700 - 39000 = -14300.
  EXPECT_EQ(
      reply[1][1].dump(),
      R"({"start":"2025-04-01","end":"2025-06-30","dueDate":"2025-07-31","status":"due",)"
      R"("figures":{"salesCents":190000,"collectedCents":24700,"itcCents":39000,"netCents":-14300},"filed":null})");
  EXPECT_EQ(reply[1][2]["filed"]["figures"]["salesCents"], 5000);

  Json listed = host.call("gst_hst_payments", R"({"from": "2025-01-01", "to": "2025-12-31"})");
  EXPECT_EQ(listed.dump(),
            R"([{"id":)" + payment.dump() +
                R"(,"date":"2025-04-30","accountName":"Chequing Account","amountCents":7000,"returnId":)" + q1.dump() +
                R"(,"periodEnd":"2025-03-31","reference":"","voided":false}])");

  // With the payment voided, the return that was refused above can now be voided too.
  EXPECT_EQ(host.call("void_gst_hst_payment", R"({"id": )" + payment.dump() + "}"), Json(nullptr));
  EXPECT_EQ(host.call("void_gst_hst_return", R"({"id": )" + q1.dump() + "}"), Json(nullptr));
  // Q1 is unfiled again, and its due date of 2025-04-30 is before today.
  EXPECT_EQ(host.call("gst_hst_periods", R"({"date": "2025-06-15", "today": "2025-07-31"})")[1][0]["status"],
            "overdue");
}

TEST(GstHstCommands, ArgumentsAreReadBeforeAnyWork) {
  Host host;
  Json missing =
      host.call("file_gst_hst_return", R"({"input": {"periodStart": "2025-01-01", "periodEnd": "2025-03-31"}})");
  ASSERT_TRUE(missing.is_string());
  EXPECT_NE(missing.get<std::string>().find("missing field `filedDate`"), std::string::npos) << missing;
  // A repeated field is refused instead of letting the last value win.
  Json twice = host.call("record_gst_hst_payment",
                         R"({"input": {"date": "2025-04-30", "accountId": 1, "amountCents": 5, "amountCents": 6}})");
  EXPECT_NE(twice.get<std::string>().find("duplicate field `amountCents`"), std::string::npos) << twice;
  // A null returnId is accepted and records an instalment that belongs to no return.
  Json instalment = host.call("record_gst_hst_payment", R"({"input": {"date": "2025-04-30", "accountId": )" +
                                                            std::to_string(host.books.chequing) +
                                                            R"(, "amountCents": 5, "returnId": null}})");
  EXPECT_TRUE(instalment.is_number_integer()) << instalment;
  // The filing without its date left nothing behind.
  EXPECT_EQ(host.books.count("SELECT COUNT(*) FROM gst_hst_returns"), 0);
}

TEST(GstHstCommands, EveryCommandNeedsTheSalesTaxModule) {
  Host host;
  host.state.with_conn([](db::Connection& conn) -> Result<int> {
    // The list replaces the enabled modules, so naming only "sales" turns sales tax off.
    EXPECT_TRUE(modules::set_enabled(conn, {"sales"}));
    return 0;
  });
  // The arguments are complete, so it is the module check that refuses each call. Id 1 doesn't
  // exist as a return or payment here, which shows that the check comes before any lookup.
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"set_gst_hst_frequency", R"({"frequency": "monthly"})"},
      {"gst_hst_periods", R"({"date": "2025-01-01", "today": "2025-01-01"})"},
      {"file_gst_hst_return",
       R"({"input": {"periodStart": "2025-01-01", "periodEnd": "2025-03-31", "filedDate": "2025-04-01"}})"},
      {"void_gst_hst_return", R"({"id": 1})"},
      {"record_gst_hst_payment", R"({"input": {"date": "2025-04-30", "accountId": 1, "amountCents": 5}})"},
      {"void_gst_hst_payment", R"({"id": 1})"},
      {"gst_hst_payments", R"({"from": "2025-01-01", "to": "2025-12-31"})"},
  };
  for (const auto& [name, args] : calls)
    EXPECT_EQ(host.call(name, args), "error: GST/HST is turned off for this company. Turn it on in Settings.") << name;
  EXPECT_EQ(host.books.count("SELECT COUNT(*) FROM gst_hst_returns"), 0);
  // The call above asked for monthly, so finding quarterly shows that nothing was changed.
  EXPECT_EQ(host.books.count("SELECT gst_hst_frequency = 'quarterly' FROM company_info"), 1);

  host.state.with_slot([](std::optional<commands::OpenCompany>& slot) {
    // Emptying the slot leaves no company open, and that is reported instead of the module
    // message.
    slot.reset();
    return 0;
  });
  EXPECT_EQ(host.call("gst_hst_periods", R"({"date": "2025-01-01", "today": "2025-01-01"})"),
            "error: No company is open");
}
