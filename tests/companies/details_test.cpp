#include <functional>

#include "companies/company_files.hpp"
#include "companies/details.hpp"
#include "companies/host.hpp"

using namespace company_tests;
using companies::CompanyDetails;

namespace {

struct Books {
  testing_support::TempDir dir;
  db::Connection conn;
  Books() {
    auto made = companies::create(dir.path(), "Acme", 1, {});
    EXPECT_TRUE(made);
    auto opened = db::open(dir / "acme.sqlite");
    EXPECT_TRUE(opened);
    conn = std::move(*opened);
  }
  std::string account(const char* number) {
    return conn.query_optional_text("SELECT name FROM accounts WHERE number = ?1", number)->value_or("(none)");
  }
  std::vector<std::string> equity() { return {account("3000"), account("3100"), account("3200")}; }
};

CompanyDetails base() {
  CompanyDetails d;
  d.name = "Acme";
  d.fiscal_year_start_month = 1;
  return d;
}

using Change = std::function<void(CompanyDetails&)>;

}  // namespace

TEST(CompanyDetails, NormalisesWhatTheUserTyped) {
  Books books;
  CompanyDetails d = base();
  d.name = "  Acme Widgets\xE2\x80\x83";
  d.legal_name = "  Acme Widgets Ltd.  ";
  d.business_number = " 123 456 789 ";
  d.gst_hst_number = "123456789 rt 0001";
  d.payroll_number = "123456789rp0002";
  d.province = " n s ";
  d.postal_code = "b3h4r2";
  d.email = "  Ann.Smith@Example.CA ";
  d.city = "   ";
  d.phone = "";
  d.fiscal_year_start_month = 4;
  auto saved = companies::update_details(books.conn, d);
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(companies::to_json(*saved).dump(),
            R"({"name":"Acme Widgets","legalName":"Acme Widgets Ltd.","businessNumber":"123456789",)"
            R"("gstHstNumber":"123456789RT0001","payrollNumber":"123456789RP0002","provincialRegistryId":null,)"
            R"("addressLine1":null,"addressLine2":null,"city":null,"province":"NS","postalCode":"B3H 4R2",)"
            R"("phone":null,"email":"Ann.Smith@Example.CA","website":null,"fiscalYearStartMonth":4,)"
            R"("businessStructure":null})");
  auto stored = companies::details(books.conn);
  ASSERT_TRUE(stored);
  EXPECT_EQ(companies::to_json(*stored), companies::to_json(*saved));
}

TEST(CompanyDetails, FirstBrokenRuleIsTheAnswerAndNothingIsWritten) {
  Books books;
  struct Case {
    Change change;
    std::string message;
  };
  const std::string gst_look =
      "GST/HST account must look like 123456789RT0001 (your business number, RT, then 4 digits).";
  const std::string payroll_look =
      "Payroll account must look like 123456789RP0001 (your business number, RP, then 4 digits).";
  std::vector<Case> cases = {
      {[](auto& d) { d.name = "   "; }, "Company name is required."},
      {[](auto& d) {
         d.name = "";
         d.fiscal_year_start_month = 13;
       },
       "Company name is required."},
      {[](auto& d) { d.fiscal_year_start_month = 0; }, "Fiscal year start month must be 1-12."},
      {[](auto& d) { d.business_number = "12345678"; }, "Business number must be 9 digits."},
      {[](auto& d) { d.business_number = "12345678A"; }, "Business number must be 9 digits."},
      {[](auto& d) { d.gst_hst_number = "123456789RP0001"; }, gst_look},
      {[](auto& d) { d.gst_hst_number = "123456789RT001"; }, gst_look},
      {[](auto& d) {
         d.business_number = "111111111";
         d.gst_hst_number = "123456789RT0001";
       },
       "GST/HST account must start with your business number."},
      {[](auto& d) { d.payroll_number = "123456789RT0001"; }, payroll_look},
      {[](auto& d) {
         d.business_number = "111111111";
         d.payroll_number = "123456789RP0001";
       },
       "Payroll account must start with your business number."},
      {[](auto& d) { d.business_structure = "Corporation"; },
       "Choose corporation, sole proprietorship or partnership."},
      {[](auto& d) { d.business_structure = " corporation"; },
       "Choose corporation, sole proprietorship or partnership."},
      {[](auto& d) { d.business_structure = ""; }, "Choose corporation, sole proprietorship or partnership."},
      {[](auto& d) { d.province = "Nova Scotia"; }, "Choose a province or territory from the list."},
      {[](auto& d) { d.postal_code = "B3H-4R2"; }, "Postal code must look like A1A 1A1."},
      {[](auto& d) { d.postal_code = "B3H4R"; }, "Postal code must look like A1A 1A1."},
      {[](auto& d) { d.email = "ann@example"; }, "Email address doesn't look right."},
      {[](auto& d) { d.email = "@example.ca"; }, "Email address doesn't look right."},
      {[](auto& d) { d.email = "ann smith@example.ca"; }, "Email address doesn't look right."},
      {[](auto& d) { d.email = "ann\xC2\xA0smith@example.ca"; }, "Email address doesn't look right."},
      // The earlier rule wins over a later one.
      {[](auto& d) {
         d.business_number = "1";
         d.postal_code = "x";
       },
       "Business number must be 9 digits."},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    CompanyDetails d = base();
    d.city = "Changed";
    cases[i].change(d);
    auto saved = companies::update_details(books.conn, d);
    ASSERT_FALSE(saved) << "case " << i;
    EXPECT_EQ(saved.error().message(), cases[i].message) << "case " << i;
  }
  EXPECT_EQ(*books.conn.query_optional_text("SELECT city FROM company_info"), std::nullopt);
}

TEST(CompanyDetails, AcceptsWhatTheRulesAllow) {
  Books books;
  std::vector<Change> accepted = {
      [](auto& d) { d.gst_hst_number = "987654321RT0001"; },  // any 9 digits without a business number
      [](auto& d) { d.email = "a@b@c.d"; },
      [](auto& d) { d.business_number = "   "; },
      [](auto& d) { d.province = "yt"; },
  };
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    CompanyDetails d = base();
    accepted[i](d);
    auto saved = companies::update_details(books.conn, d);
    EXPECT_TRUE(saved) << "case " << i << ": " << saved.error().message();
  }
  EXPECT_EQ(*books.conn.query_optional_text("SELECT province FROM company_info"), "YT");
  EXPECT_EQ(*books.conn.query_optional_text("SELECT business_number FROM company_info"), std::nullopt);
}

TEST(CompanyDetails, BusinessStructureRenamesTheStarterEquityAccounts) {
  Books books;
  EXPECT_EQ(books.equity(), (std::vector<std::string>{"Owner's Capital / Share Capital", "Retained Earnings",
                                                      "Owner's Drawings / Dividends"}));
  auto save = [&](std::optional<std::string> structure) {
    CompanyDetails d = base();
    d.business_structure = structure;
    auto saved = companies::update_details(books.conn, d);
    EXPECT_TRUE(saved) << saved.error().message();
    return saved ? saved->business_structure : std::nullopt;
  };
  save("corporation");
  EXPECT_EQ(books.equity(), (std::vector<std::string>{"Share Capital", "Retained Earnings", "Dividends"}));
  save("sole_proprietorship");
  EXPECT_EQ(books.equity(),
            (std::vector<std::string>{"Owner's Capital", "Owner's Equity (Earlier Years)", "Owner's Drawings"}));
  // None keeps the stored structure and renames nothing.
  ASSERT_TRUE(books.conn.exec("UPDATE accounts SET name = 'Dividends' WHERE number = '3200'"));
  EXPECT_EQ(save(std::nullopt), "sole_proprietorship");
  EXPECT_EQ(books.account("3200"), "Dividends");
  // The stored structure again renames nothing, even where names belong to another structure.
  EXPECT_EQ(save("sole_proprietorship"), "sole_proprietorship");
  EXPECT_EQ(books.account("3200"), "Dividends");
  // A name of the user's own stays; a missing account is passed over.
  ASSERT_TRUE(books.conn.exec("UPDATE accounts SET name = 'Capital Stock' WHERE number = '3000'"));
  ASSERT_TRUE(books.conn.exec("DELETE FROM accounts WHERE number = '3200'"));
  EXPECT_EQ(save("partnership"), "partnership");
  EXPECT_EQ(books.equity(), (std::vector<std::string>{"Capital Stock", "Partners' Equity (Earlier Years)", "(none)"}));
}

TEST(CompanyDetails, MissingCompanyRowAndSetupFlag) {
  Books books;
  EXPECT_EQ(*companies::setup_done(books.conn), false);
  ASSERT_TRUE(companies::finish_setup(books.conn));
  ASSERT_TRUE(companies::finish_setup(books.conn));
  EXPECT_EQ(*companies::setup_done(books.conn), true);

  ASSERT_TRUE(books.conn.exec("DELETE FROM company_info"));
  EXPECT_EQ(companies::details(books.conn).error().message(), "This file is missing its company details.");
  EXPECT_EQ(companies::update_details(books.conn, base()).error().kind(), Error::Kind::Database);
  EXPECT_EQ(companies::setup_done(books.conn).error().kind(), Error::Kind::Database);
  EXPECT_TRUE(companies::finish_setup(books.conn));
}

TEST(CompanyDetails, ThroughTheCommands) {
  Host host;
  EXPECT_EQ(host.error("update_company_details", {{"details", {{"name", "X"}, {"fiscalYearStartMonth", 1}}}}),
            "No company is open");
  EXPECT_EQ(host.error("finish_setup"), "No company is open");
  host.ok("open_company", {{"file", host.create("Acme")}});
  auto saved = host.ok("update_company_details", {{"details",
                                                   {{"name", " Acme Inc. "},
                                                    {"fiscalYearStartMonth", 7},
                                                    {"postalCode", "b3h 4r2"},
                                                    {"businessStructure", "corporation"},
                                                    {"unknownKey", 5}}}});
  EXPECT_EQ(saved["name"], "Acme Inc.");
  EXPECT_EQ(saved["postalCode"], "B3H 4R2");
  EXPECT_EQ(saved["legalName"], nullptr);
  EXPECT_EQ(saved.size(), 16u);
  EXPECT_EQ(host.ok("current_company")["businessStructure"], "corporation");

  // The argument can't be read without its two required keys, or with a key given twice.
  for (std::string args : {R"({"details": {"name": "A"}})", R"({"details": {"name": null, "fiscalYearStartMonth": 1}})",
                           R"({"details": {"name": "A", "fiscalYearStartMonth": -1}})",
                           R"({"details": {"name": "A", "name": "B", "fiscalYearStartMonth": 1}})"}) {
    auto answer = commands::run_command(host.ctx, *commands::find_command("update_company_details"), args);
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_NE(answer.json.find("invalid args `details`"), std::string::npos) << answer.json;
  }
  EXPECT_EQ(host.ok("current_company")["name"], "Acme Inc.");
}
