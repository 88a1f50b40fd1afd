// The five report readers and their helpers, on rows laid out as QuickBooks exports them.
#include <gtest/gtest.h>

#include "quickbooks/reports.hpp"

namespace {

namespace reports = quickbooks::reports;
using quickbooks::sheet::Rows;

// Success gives an empty string, so comparing with an expected refusal also fails when the reader
// unexpectedly accepts the rows.
template <class T>
std::string message(const Result<T>& r) {
  return r ? std::string() : r.error().message();
}

TEST(AccountList, RowsBecomeAccounts) {
  // Ten rows give three accounts. The titles above the header are passed over, Heading only has no
  // type, and Total and Total Expenses are total rows. Totals is kept as a real name, and so are
  // both Printing rows, since repeated names aren't merged. Several rows are shorter than the
  // header, so missing cells must read as blank.
  Rows rows = {{"Account List"},
               {"Company"},
               {},
               {"Account", "Type", "Detail type", "Description", "Account #"},
               {"Expenses:Supplies:6420 Printing", "Expenses", "", " Paper "},
               {"Expenses:Supplies:6420 Printing", "Expenses", "", "", " 6425 "},
               {"Heading only", ""},
               {"Total", "Expenses"},
               {"Total Expenses", "Expenses"},
               {"Totals", "Expenses"}};
  auto list = reports::account_list(rows);
  ASSERT_TRUE(list) << message(list);
  ASSERT_EQ(list->accounts.size(), 3u);
  const auto& first = list->accounts[0];
  EXPECT_EQ(first.qb_name, "Expenses:Supplies:6420 Printing");
  // The last part of the name, 6420 Printing, is split into number and name; the parents before
  // the colons are dropped from it.
  EXPECT_EQ(first.name, "Printing");
  EXPECT_EQ(first.number, "6420");
  EXPECT_EQ(first.description, "Paper");
  // The Account # cell, trimmed, wins over the 6420 in the name, yet that number is still taken
  // off the name.
  EXPECT_EQ(list->accounts[1].number, "6425");
  EXPECT_EQ(list->accounts[1].name, "Printing");
  EXPECT_EQ(list->accounts[2].qb_name, "Totals");
  EXPECT_EQ(message(reports::account_list(Rows{{"Name", "Balance"}})),
            "That file doesn't look like the Account List report (it needs Account and Type columns). Check you "
            "picked the right file.");
  // The columns are right, but the only row is a total, which gives a different message from
  // missing columns.
  EXPECT_EQ(message(reports::account_list(Rows{{"Account", "Type"}, {"Total", "Bank"}})),
            "That file doesn't look like the Account List report (no accounts were found in it). Check you picked "
            "the right file.");
}

// A leading number counts only if it starts with a digit, isn't too long and has text after it.
// Eleven digits are too many, and 1000 alone stays the name, trimmed. Dashes, dots and letters may
// follow the first digit, as in 4000.1b.
TEST(AccountList, SplitNumberAndTotals) {
  struct Case {
    const char* text;
    std::optional<std::string> number;
    std::string name;
  } cases[] = {
      {"2024 Budget Reserve", "2024", "Budget Reserve"},
      {"Budget 2024", std::nullopt, "Budget 2024"},
      {"1000-10 Petty Cash", "1000-10", "Petty Cash"},
      {"12345678901 Long", std::nullopt, "12345678901 Long"},
      {"A100 Cash", std::nullopt, "A100 Cash"},
      {" 1000 ", std::nullopt, "1000"},
      {"4000.1b Sales", "4000.1b", "Sales"},
  };
  for (const auto& c : cases) {
    auto split = reports::split_number(c.text);
    EXPECT_EQ(split.number, c.number) << c.text;
    EXPECT_EQ(split.name, c.name) << c.text;
  }
  EXPECT_TRUE(reports::is_total("TOTAL"));
  // Total must be a whole word, in either case and with spaces around it. A letter or colon
  // straight after it makes the row an ordinary name.
  EXPECT_TRUE(reports::is_total(" Total  Expenses"));
  EXPECT_FALSE(reports::is_total("Totals"));
  EXPECT_FALSE(reports::is_total("Total:"));
}

TEST(TrialBalance, NetsAndTheAsOfDate) {
  // Each row is reduced to one side. Both nets to zero and disappears, Mixed becomes 200 - 50 =
  // 150.00 debit, and the bracketed debit of 75.00 is negative and so turns into a credit.
  Rows rows = {{"Trial Balance"},
               {"As of December 31, 2024"},
               {"", "Debit", "Credit"},
               {"Chequing", "1,000.00", ""},
               {"Both", "150.00", "150.00"},
               {"Mixed", "200.00", "50.00"},
               {"Bracketed", "(75.00)", ""},
               {""},
               {"TOTAL", "1,125.00", "1,125.00"}};
  auto tb = reports::trial_balance(rows);
  ASSERT_TRUE(tb) << message(tb);
  EXPECT_EQ(tb->as_of, "2024-12-31");
  ASSERT_EQ(tb->lines.size(), 3u);
  EXPECT_EQ(tb->lines[0].debit_cents, 100000);
  EXPECT_EQ(tb->lines[1].qb_name, "Mixed");
  EXPECT_EQ(tb->lines[1].debit_cents, 15000);
  EXPECT_EQ(tb->lines[2].credit_cents, 7500);
  EXPECT_EQ(tb->lines[2].debit_cents, 0);

  // The date may stand in a later cell of the row. 03/04/2025 is read day first, as 3 April.
  rows[1] = {"Company", "As of 03/04/2025"};
  EXPECT_EQ(reports::trial_balance(rows)->as_of, "2025-04-03");
  // Day first would make 31 the month, so no date is given rather than a swapped one.
  rows[1] = {"As of 12/31/2024"};
  EXPECT_EQ(reports::trial_balance(rows)->as_of, std::nullopt);
  EXPECT_EQ(message(reports::trial_balance(Rows{{"Date", "Open balance"}})),
            "That file doesn't look like the Trial Balance report (it needs Debit and Credit columns). Check you "
            "picked the right file.");
  // Each amount is 9e18 cents, which still fits a 64-bit integer. Debit minus credit would be
  // 1.8e19, beyond its limit of about 9.2e18, so the netting has to be checked as well as the
  // parsing.
  EXPECT_EQ(message(reports::trial_balance(Rows{{"Account", "Debit", "Credit"}, {"A", "9e16", "-9e16"}})),
            "Amounts are too large.");
}

TEST(Vendors, NamesContactsTermsAndAddresses) {
  // Eight rows below the header give five vendors. The first has no vendor name and takes its
  // company name; the second is then the same vendor in other case and spacing and is dropped, as
  // is the total row.
  Rows rows = {
      {"Vendor Contact List"},
      {"Vendor", "Company name", "Email", "Phone numbers", "Billing address", "City", "Province", "Terms"},
      {"", "Acme Ltd", "a@x.ca, b@x.ca", "Tel: (902) 555-0147 ext. 12",
       "12 Main St, Unit 4, Anytown, NS B0B 1A0, Canada", "", "", "Net 15"},
      {"  ACME   LTD ", "", "", "", "", "", "", ""},
      {"Bolt Co", "", "", "555-0147", "12 Main St, Anytown, Ontario", "", "", "Due on receipt"},
      {"Cog Inc", "", "", "ext 123", "12 Main St, NS B0B 1A0", "", "", "Net 400"},
      {"Dial", "", "", "+1 902 555 0147 / 902 555 0199", "1 Elm, Halifax, NS B3H 1A1", "Truro", "", "2% 10 Net 30"},
      {"Edge", "", "", "", "9 Oak, Moncton, NS E1C 1A1", "", "ON", "99999999999999999999 then 20"},
      {"Total", "", "", "", "", "", "", ""},
  };
  auto read = reports::vendors(rows);
  ASSERT_TRUE(read) << message(read);
  const auto& v = read->vendors;
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].name, "Acme Ltd");
  // Only the first of several addresses is kept. The phone likewise loses its label and extension.
  EXPECT_EQ(v[0].email, "a@x.ca");
  EXPECT_EQ(v[0].phone, "(902) 555-0147");
  // The address is taken apart from its end: the country goes, NS B0B 1A0 gives province and
  // postal code, the part before it is the city, and what remains is joined again as the street
  // line.
  EXPECT_EQ(v[0].address_line1, "12 Main St, Unit 4");
  EXPECT_EQ(v[0].city, "Anytown");
  EXPECT_EQ(v[0].province, "NS");
  EXPECT_EQ(v[0].postal_code, "B0B 1A0");
  EXPECT_EQ(v[0].terms_days, 15);
  EXPECT_EQ(v[1].phone, "555-0147");
  // There is no postal code to split on, so the text stays whole and the city empty.
  EXPECT_EQ(v[1].address_line1, "12 Main St, Anytown, Ontario");
  EXPECT_EQ(v[1].city, std::nullopt);
  EXPECT_EQ(v[1].terms_days, 0);
  // An extension without a number before it is no phone.
  EXPECT_EQ(v[2].phone, std::nullopt);
  // Nothing stands between street and province to serve as the city, so this address isn't split
  // either.
  EXPECT_EQ(v[2].address_line1, "12 Main St, NS B0B 1A0");
  // Net 400 is past the 365 days a vendor may have, so 30 is used.
  EXPECT_EQ(v[2].terms_days, 30);
  EXPECT_EQ(v[3].phone, "+1 902 555 0147");
  // The City column is filled in, so the address isn't split and keeps its Halifax.
  EXPECT_EQ(v[3].address_line1, "1 Elm, Halifax, NS B3H 1A1");
  // The first number in the text is taken, here the 2 of 2%.
  EXPECT_EQ(v[3].terms_days, 2);
  // The Province column wins over the NS in the address, but city and postal code still come from
  // the split.
  EXPECT_EQ(v[4].province, "ON");
  EXPECT_EQ(v[4].city, "Moncton");
  EXPECT_EQ(v[4].postal_code, "E1C 1A1");
  // The first number is too large to use, so reading goes on to the 20.
  EXPECT_EQ(v[4].terms_days, 20);
  EXPECT_EQ(message(reports::vendors(Rows{{"Phone"}, {"1"}})),
            "That file doesn't look like the Vendor Contact List report (it needs a Vendor column). Check you picked "
            "the right file.");
  EXPECT_EQ(message(reports::vendors(Rows{{"Vendor"}, {"TOTAL"}})),
            "That file doesn't look like the Vendor Contact List report (no vendors were found in it). Check you "
            "picked the right file.");
}

TEST(UnpaidBills, HeadingRowsCreditsAndDueDates) {
  // A row with only a first cell names the vendor for the bills below it. The bill with a 0.00
  // balance is skipped, and total rows are not taken for vendors.
  Rows rows = {{"Unpaid Bills"},
               {"As of March 31, 2025"},
               {"", "Date", "Transaction type", "Num", "Due date", "Open balance"},
               {"Acme Ltd"},
               {"", "13/02/2025", "Bill", "A-1", "15/03/2025", "100.00"},
               {"", "14/02/2025", "Vendor Credit", "", "", "50.00"},
               {"", "15/02/2025", "Bill", "", "01/01/2025", "0.00"},
               {"Total for Acme Ltd", "", "", "", "", "50.00"},
               {"Bolt Co"},
               {"", "16/02/2025", "Bill", "B-7", "nonsense", "$1,000.00"},
               {"TOTAL", "", "", "", "", "1,050.00"}};
  auto read = reports::unpaid_bills(rows);
  ASSERT_TRUE(read) << message(read);
  const auto& b = read->bills;
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].vendor, "Acme Ltd");
  EXPECT_EQ(b[0].bill_number, "A-1");
  EXPECT_EQ(b[0].bill_date, "2025-02-13");
  EXPECT_EQ(b[0].due_date, "2025-03-15");
  EXPECT_EQ(b[1].amount_cents, -5000);
  // The credit has no due date, so its own date is used. The unreadable due date of B-7 is
  // replaced in the same way.
  EXPECT_EQ(b[1].due_date, "2025-02-14");
  EXPECT_EQ(b[2].vendor, "Bolt Co");
  EXPECT_EQ(b[2].due_date, "2025-02-16");
  // 13/02/2025 can only be day first, which settles the order, so no note about ambiguous dates is
  // needed.
  EXPECT_TRUE(read->notes.empty());

  // No heading row precedes this bill and its vendor cell is empty. The whole report is refused,
  // naming the bill's date, rather than the bill being skipped.
  Rows orphan = {{"Vendor", "Date", "Open balance"}, {"", "2025-01-01", "5.00"}};
  EXPECT_EQ(message(reports::unpaid_bills(orphan)),
            "A bill dated 2025-01-01 in the Unpaid Bills report has no vendor.");
  EXPECT_EQ(message(reports::unpaid_bills(Rows{{"Vendor", "Amount"}})),
            "That file doesn't look like the Unpaid Bills report (it needs Date and Open Balance columns). Check you "
            "picked the right file.");
}

TEST(UnpaidBills, TheAmbiguousDateNote) {
  const std::string note =
      "The Unpaid Bills dates could be read either way (such as 03/04/2025); they were read as day/month/year.";
  // A note appears only when the dates leave both orders open and the choice matters. The 13 in
  // the second case settles day first, in the third month first. 05/05 is the same day either way,
  // so the last case needs no note.
  struct Case {
    const char* bill_date;
    const char* due_date;
    bool noted;
    const char* read_as;
  } cases[] = {
      {"03/04/2025", "05/06/2025", true, "2025-04-03"},
      {"13/04/2025", "05/06/2025", false, "2025-04-13"},
      {"04/13/2025", "05/06/2025", false, "2025-04-13"},
      {"05/05/2025", "05/05/2025", false, "2025-05-05"},
  };
  for (const auto& c : cases) {
    Rows rows = {{"Vendor", "Date", "Due date", "Open balance"}, {"Acme", c.bill_date, c.due_date, "1.00"}};
    auto read = reports::unpaid_bills(rows);
    ASSERT_TRUE(read) << message(read);
    // at() throws if no bill came back, where [] would read past the end.
    EXPECT_EQ(read->bills.at(0).bill_date, c.read_as) << c.bill_date;
    EXPECT_EQ(read->notes, c.noted ? std::vector<std::string>{note} : std::vector<std::string>{}) << c.bill_date;
  }
}

TEST(Employees, NamesStatusAndDates) {
  // Two of the six people remain. Inactive, TERMINATED and Released are left out and counted,
  // ignoring case and spaces, while On leave stays. Cher has no last name and is dropped without
  // being counted in the note.
  Rows rows = {{"Employee Details"},
               {"Employee", "Email", "Phone", "Address", "Hire date", "Birth date", "Status"},
               {"Doe, Jane", "j@x.ca, k@x.ca", "902-555-0147", "1 Elm, Halifax, NS B3H 1A1", "13/01/2020", "1990-05-06",
                "Active"},
               {"Mary Ann Smith", "", "", "", "", "", "On leave"},
               {"Cher", "", "", "", "", "", ""},
               {"Gone Person", "", "", "", "", "", "Inactive"},
               {"Old Hand", "", "", "", "", "", " TERMINATED "},
               {"Left Early", "", "", "", "", "", "Released"},
               {"Total", "", "", "", "", "", ""}};
  auto read = reports::employees(rows);
  ASSERT_TRUE(read) << message(read);
  const auto& e = read->employees;
  ASSERT_EQ(e.size(), 2u);
  // With a comma the last name comes first. Without one the final word is the last name, so Mary
  // Ann stays together.
  EXPECT_EQ(e[0].first_name, "Jane");
  EXPECT_EQ(e[0].last_name, "Doe");
  // Kept as written, unlike a vendor's e-mail, which is cut to the first address.
  EXPECT_EQ(e[0].email, "j@x.ca, k@x.ca");
  EXPECT_EQ(e[0].city, "Halifax");
  EXPECT_EQ(e[0].hire_date, "2020-01-13");
  EXPECT_EQ(e[0].birth_date, "1990-05-06");
  EXPECT_EQ(e[1].first_name, "Mary Ann");
  EXPECT_EQ(e[1].last_name, "Smith");
  EXPECT_EQ(read->notes, std::vector<std::string>{"3 inactive employee(s) in the employee list were left out."});

  // Separate name columns serve as well as a single Employee column. A list with only inactive
  // people is a success with a note, unlike a vendor or account list that yields nothing.
  auto none = reports::employees(Rows{{"First name", "Last name", "Status"}, {"A", "B", "inactive"}});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->employees.empty());
  EXPECT_EQ(none->notes, std::vector<std::string>{"1 inactive employee(s) in the employee list were left out."});
  // First name alone isn't enough; the last name column is needed too.
  EXPECT_EQ(message(reports::employees(Rows{{"First name", "Email"}})),
            "That file doesn't look like the Employee list report (it needs an Employee or First and Last Name "
            "column). Check you picked the right file.");
}

}  // namespace
