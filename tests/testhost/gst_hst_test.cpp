// GST/HST periods, returns and payments driven through the built test host, as the pages drive them.
#include <gtest/gtest.h>

#include <map>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

using GstHost = testing_support::TestHost;

Json err(const std::string& message) { return Json{{"err", message}}; }

// A new company with HST sales and purchases in the first two quarters of 2025:
//   Q1: sale 1000.00 + HST 130.00, purchase 400.00 + HST 52.00, exempt sale 200.00
//   Q2: sale 2000.00 + HST 260.00, purchase 3000.00 + HST 390.00, credit note 100.00 + HST 13.00
//   Q3: one exempt sale of 50.00
struct HstCompany {
  testing_support::TempDir home;
  GstHost host{home.path()};
  std::map<std::string, std::int64_t> accounts;

  HstCompany() {
    auto created =
        host.ok("create_company", {{"name", "Harbour HST"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}});
    host.ok("open_company", {{"file", created["file"]}});
    for (const auto& a : host.ok("list_accounts", Json::object())) accounts[a["number"]] = a["id"];
  }
  Json dr(const std::string& number, std::int64_t cents) {
    return {{"accountId", accounts[number]}, {"debitCents", cents}};
  }
  Json cr(const std::string& number, std::int64_t cents) {
    return {{"accountId", accounts[number]}, {"creditCents", cents}};
  }
  void post(const std::string& date, Json lines) {
    host.ok("post_journal_entry", {{"entry", {{"date", date}, {"memo", "Books"}, {"lines", std::move(lines)}}}});
  }
  void post_two_quarters() {
    post("2025-01-15", {dr("1100", 113000), cr("4000", 100000), cr("2100", 13000)});
    post("2025-02-10", {dr("5000", 40000), dr("2110", 5200), cr("2000", 45200)});
    post("2025-03-31", {dr("1010", 20000), cr("4000", 20000)});
    post("2025-04-20", {dr("1100", 226000), cr("4000", 200000), cr("2100", 26000)});
    post("2025-05-05", {dr("5000", 300000), dr("2110", 39000), cr("2000", 339000)});
    post("2025-06-12", {dr("4000", 10000), dr("2100", 1300), cr("1100", 11300)});
    post("2025-08-01", {dr("1010", 5000), cr("4000", 5000)});
  }
  Json file(const std::string& start, const std::string& end, const std::string& filed) {
    return host.invoke("file_gst_hst_return",
                       {{"input", {{"periodStart", start}, {"periodEnd", end}, {"filedDate", filed}}}});
  }
};

Json figures(std::int64_t sales, std::int64_t collected, std::int64_t itc, std::int64_t net) {
  return {{"salesCents", sales}, {"collectedCents", collected}, {"itcCents", itc}, {"netCents", net}};
}

Json line(const Json& account_id, const std::string& number, const std::string& name, std::int64_t debit,
          std::int64_t credit) {
  return {{"accountId", account_id},         {"accountNumber", number}, {"accountName", name},
          {"description", "GST/HST return"}, {"debitCents", debit},     {"creditCents", credit}};
}

}  // namespace

TEST(TestHostGstHst, TwoQuartersFiledANilReturnAndAPaymentThatHoldsItsReturn) {
  HstCompany company;
  ASSERT_GT(company.host.port(), 0);
  const auto off = err("GST/HST is turned off for this company. Turn it on in Settings.");
  EXPECT_EQ(company.host.invoke("gst_hst_periods", {{"date", "2025-05-01"}, {"today", "2025-07-31"}}), off);
  EXPECT_EQ(company.host.invoke("set_gst_hst_frequency", {{"frequency", "quarterly"}}), off);
  company.host.ok("set_modules", {{"modules", {"sales_tax"}}});
  EXPECT_EQ(company.host.ok("gst_hst_periods", {{"date", "2025-05-01"}, {"today", "2025-07-31"}})[0], "annual");
  EXPECT_EQ(company.host.ok("set_gst_hst_frequency", {{"frequency", "quarterly"}}), nullptr);
  company.post_two_quarters();

  auto reply = company.host.ok("gst_hst_periods", {{"date", "2025-05-01"}, {"today", "2025-07-31"}});
  EXPECT_EQ(reply[0], "quarterly");
  const auto& periods = reply[1];
  ASSERT_EQ(periods.size(), 4u);
  const std::vector<std::vector<std::string>> expected = {{"2025-01-01", "2025-03-31", "2025-04-30", "overdue"},
                                                          {"2025-04-01", "2025-06-30", "2025-07-31", "due"},
                                                          {"2025-07-01", "2025-09-30", "2025-10-31", "open"},
                                                          {"2025-10-01", "2025-12-31", "2026-01-31", "open"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(periods[i]["start"], expected[i][0]);
    EXPECT_EQ(periods[i]["end"], expected[i][1]);
    EXPECT_EQ(periods[i]["dueDate"], expected[i][2]);
    EXPECT_EQ(periods[i]["status"], expected[i][3]);
    EXPECT_EQ(periods[i]["filed"], nullptr);
  }
  EXPECT_EQ(periods[0]["figures"], figures(120000, 13000, 5200, 7800));
  EXPECT_EQ(periods[1]["figures"], figures(190000, 24700, 39000, -14300));
  EXPECT_EQ(periods[2]["figures"], figures(5000, 0, 0, 0));

  // Q1 owes 78.00: Dr 2100, Cr 2110, Cr 2120 on the quarter's last day.
  auto q1 = company.file("2025-01-01", "2025-03-31", "2025-04-25");
  ASSERT_TRUE(q1.contains("ok")) << q1;
  auto entries = company.host.ok("list_journal_entries", {{"from", "2025-03-31"}, {"to", "2025-03-31"}});
  ASSERT_EQ(entries.size(), 2u);
  const auto& filing = entries[1];
  EXPECT_EQ(filing["memo"], "GST/HST return, 2025-01-01 to 2025-03-31");
  EXPECT_EQ(filing["source"], "gst_hst_return");
  auto& ids = company.accounts;
  EXPECT_EQ(filing["lines"], Json::array({line(ids["2100"], "2100", "HST/GST Collected", 13000, 0),
                                          line(ids["2110"], "2110", "HST/GST Paid (Input Tax Credits)", 0, 5200),
                                          line(ids["2120"], "2120", "GST/HST Payable", 0, 7800)}));

  // Q2 claims a refund of 143.00: the 2120 line is a debit.
  auto q2 = company.file("2025-04-01", "2025-06-30", "2025-07-10");
  ASSERT_TRUE(q2.contains("ok")) << q2;
  entries = company.host.ok("list_journal_entries", {{"from", "2025-06-30"}, {"to", "2025-06-30"}});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["lines"][2], line(ids["2120"], "2120", "GST/HST Payable", 14300, 0));

  // Q3 has nothing on the tax accounts: a nil return, no entry.
  auto q3 = company.file("2025-07-01", "2025-09-30", "2025-10-05");
  ASSERT_TRUE(q3.contains("ok")) << q3;
  EXPECT_EQ(company.host.ok("list_journal_entries", {{"from", "2025-09-30"}, {"to", "2025-09-30"}}), Json::array());

  EXPECT_EQ(company.file("2025-03-01", "2025-04-30", "2025-05-01"),
            err("A return for 2025-01-01 to 2025-03-31 is already filed, and it overlaps this period."));

  // Filing changed no figures; the filed return shows what was stored.
  reply = company.host.ok("gst_hst_periods", {{"date", "2025-05-01"}, {"today", "2025-07-31"}});
  EXPECT_EQ(reply[1][0]["status"], "filed");
  EXPECT_EQ(reply[1][0]["figures"], figures(120000, 13000, 5200, 7800));
  EXPECT_EQ(reply[1][0]["filed"]["figures"], figures(120000, 13000, 5200, 7800));
  EXPECT_EQ(reply[1][2]["filed"]["figures"], figures(5000, 0, 0, 0));

  auto payment = company.host.ok("record_gst_hst_payment", {{"input",
                                                             {{"date", "2025-04-30"},
                                                              {"accountId", ids["1010"]},
                                                              {"amountCents", 7800},
                                                              {"returnId", q1["ok"]},
                                                              {"reference", "4471"}}}});
  ASSERT_TRUE(payment.is_number_integer());
  EXPECT_EQ(company.host.invoke("void_gst_hst_return", {{"id", q1["ok"]}}),
            err("A payment or refund is recorded for this return. Void it first."));
  reply = company.host.ok("gst_hst_periods", {{"date", "2025-05-01"}, {"today", "2025-07-31"}});
  EXPECT_EQ(reply[1][0]["filed"]["balanceCents"], 7800);
  EXPECT_EQ(reply[1][0]["filed"]["paidCents"], 7800);
  auto listed = company.host.ok("gst_hst_payments", {{"from", "2025-01-01"}, {"to", "2025-12-31"}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["periodEnd"], "2025-03-31");
  EXPECT_EQ(listed[0]["reference"], "4471");
}
