/*
 * Exercises saving, reading and listing vendors through a real set of test books. Saving cleans
 * the texts first and then validates, so duplicate checks and messages work on the cleaned name.
 * Listing combines each vendor with what its posted bills, credits and payments leave open as of a
 * given date. Both report failure as a message, which the tests compare word for word.
 */
#include <gtest/gtest.h>

#include "books.hpp"
#include "payables/vendors.hpp"

using namespace payables_tests;
using payables::vendors::Vendor;

TEST(Vendors, SaveTrimsUpperCasesAndBlanksTheTexts) {
  Books books;
  Vendor v;
  // The name starts with a no-break space, so trimming has to know Unicode spaces as well as ASCII
  // ones.
  v.name = "\u00a0 Maple Supply  ";
  v.email = "   ";
  v.province = " ns ";
  v.postal_code = " b3h 1a1 ";
  v.tax_number = " 123456789rt0001\t";
  v.city = " Halifax ";
  v.terms_days = 15;
  v.is_active = false;
  auto id = payables::vendors::save(books.conn, v);
  ASSERT_TRUE(id) << failure(id);
  auto stored = payables::vendors::get(books.conn, *id);
  ASSERT_TRUE(stored) << failure(stored);
  EXPECT_EQ(stored->id, *id);
  EXPECT_EQ(stored->name, "Maple Supply");
  // An email of spaces only is stored as no value, not as an empty string.
  EXPECT_EQ(stored->email, std::nullopt);
  EXPECT_EQ(stored->province, "NS");
  EXPECT_EQ(stored->postal_code, "B3H 1A1");
  EXPECT_EQ(stored->tax_number, "123456789RT0001");
  EXPECT_EQ(stored->city, "Halifax");
  EXPECT_EQ(stored->terms_days, 15);
  EXPECT_FALSE(stored->is_active);
  // Upper-casing follows Unicode, not just ASCII.
  stored->province = "québec";
  // The record read back carries its id, so this save updates the same vendor and the next get
  // sees the change.
  ASSERT_TRUE(payables::vendors::save(books.conn, *stored));
  EXPECT_EQ(payables::vendors::get(books.conn, *id)->province, "QUÉBEC");
}

TEST(Vendors, RefusalsComeInOrderAndWriteNothing) {
  Books books;
  auto acme = books.vendor("Acme Paper");
  auto inactive = books.account("6900");
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", inactive));
  struct Case {
    std::string name;
    std::int64_t terms;
    std::optional<std::int64_t> account, tax_code, id;
    std::string message;
  };
  // Several rows break more than one rule to fix the order of the checks. A blank name with 400
  // days reports the name, and so does the duplicate with 400 days, so both name checks run before
  // the terms check. The duplicate is found ignoring case and outer spaces, and its message quotes
  // the trimmed text as typed. The values 0 and 365 get past the terms check, while -1 and 366
  // don't.
  const std::vector<Case> cases = {
      {"   ", 400, {}, {}, {}, "Enter the vendor's name."},
      {" ACME paper ", 400, {}, {}, {}, "There's already a vendor named ACME paper."},
      {"Birch", -1, {}, {}, {}, "Payment terms must be between 0 and 365 days."},
      {"Birch", 366, {}, {}, {}, "Payment terms must be between 0 and 365 days."},
      {"Birch",
       0,
       books.account("2000"),
       {},
       {},
       "Choose what the bill is for, such as Purchases or Rent, not Accounts Payable."},
      {"Birch", 365, inactive, {}, {}, "That account is inactive."},
      {"Birch", 30, 999999, {}, {}, "Choose an account."},
      {"Birch", 30, books.account("5000"), 999999, {}, "Choose a tax code."},
      {"Birch", 30, {}, {}, 999999, "Vendor not found."},
  };
  for (const auto& c : cases) {
    Vendor v;
    v.name = c.name;
    v.terms_days = c.terms;
    v.default_account_id = c.account;
    v.default_tax_code_id = c.tax_code;
    v.id = c.id;
    EXPECT_EQ(failure(payables::vendors::save(books.conn, v)), c.message) << c.name << " " << c.terms;
  }
  // Only the vendor added at the start exists, so no refused save left a row behind.
  EXPECT_EQ(books.one("SELECT count(*) FROM vendors"), 1);
  // Saved again under its own name; names differing only in non-ASCII case are different names.
  auto again = payables::vendors::get(books.conn, acme);
  ASSERT_TRUE(again);
  again->terms_days = 0;
  // The duplicate check has to leave out the vendor being saved, or no vendor could be edited
  // without renaming it. The save returns the same id.
  EXPECT_EQ(payables::vendors::save(books.conn, *again), acme);
  books.vendor("école supply");
  // Names are matched ignoring ASCII case only, unlike the province, whose upper-casing covers é.
  EXPECT_GT(books.vendor("ÉCOLE SUPPLY"), 0);
  EXPECT_EQ(failure(payables::vendors::get(books.conn, 999)), "Vendor not found.");
}

TEST(Vendors, ListCarriesBalanceAndOverdueFromTheOpenItems) {
  Books books;
  auto zed = books.vendor("zed Hardware");
  auto acme = books.vendor("Acme");
  auto idle = books.vendor("Idle Co");
  auto gone = books.vendor("Old Vendor");
  auto old = payables::vendors::get(books.conn, gone);
  old->is_active = false;
  // The vendor is made inactive before its bill is posted below, and that bill still counts in the
  // list.
  ASSERT_TRUE(payables::vendors::save(books.conn, *old));
  // Acme: $100 due yesterday, $50 due today, $20 dated next month, a $30 credit, a draft and a void.
  books.post(books.bill(acme, {books.line("5000", 10000)}, "A1", "2025-03-01", "2025-03-09"));
  books.post(books.bill(acme, {books.line("5000", 5000)}, "A2", "2025-03-01", "2025-03-10"));
  books.post(books.bill(acme, {books.line("5000", 2000)}, "A3", "2025-04-01", "2025-04-30"));
  auto credit = books.bill(acme, {books.line("5000", 3000)}, "C1", "2025-03-02", "2025-03-02");
  credit.is_credit = true;
  books.post(credit);
  // Saving without posting leaves a draft, whose 99999 cents must not reach the balance.
  ASSERT_TRUE(payables::bills::save(books.conn, books.bill(acme, {books.line("5000", 99999)}, "D1"), false));
  auto voided = books.post(books.bill(acme, {books.line("5000", 77777)}, "V1", "2025-03-01", "2025-03-02"));
  ASSERT_TRUE(payables::bills::void_bill(books.conn, voided));
  // zed: one bill fully paid; the old vendor still owes nothing but is listed last.
  auto paid = books.post(books.bill(zed, {books.line("5000", 4000)}, "Z1", "2025-03-01", "2025-03-02"));
  // Paying the full 4000 cents brings zed's balance to zero, but the vendor stays in the list.
  books.pay(zed, paid, 4000);
  books.post(books.bill(gone, {books.line("5000", 100)}, "G1", "2025-01-01", "2025-01-02"));

  auto list = payables::vendors::list(books.conn, "2025-03-10");
  ASSERT_TRUE(list) << failure(list);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0].id, acme);
  // A3 is dated after the list date and still counts, so the balance is 14000 cents.
  EXPECT_EQ((*list)[0].balance_cents, 10000 + 5000 + 2000 - 3000);
  // Only A1 is overdue: a bill due on the list date itself isn't late yet. The credit's date has
  // passed too, but it lowers only the balance, so overdue stays 10000 and not 7000.
  EXPECT_EQ((*list)[0].overdue_cents, 10000);
  EXPECT_EQ((*list)[1].id, idle);
  EXPECT_EQ((*list)[1].balance_cents, 0);
  EXPECT_EQ((*list)[1].overdue_cents, 0);
  EXPECT_EQ((*list)[2].id, zed);  // ordered ignoring case
  EXPECT_EQ((*list)[2].balance_cents, 0);
  EXPECT_EQ((*list)[3].id, gone);
  EXPECT_FALSE((*list)[3].is_active);
  EXPECT_EQ((*list)[3].balance_cents, 100);
  EXPECT_EQ((*list)[3].overdue_cents, 100);
}

TEST(Vendors, ListTotalsRefuseToOverflow) {
  Books books;
  auto acme = books.vendor("Acme");
  // The rows are inserted directly to get totals this large. Each fits in 64 bits, but the two
  // together pass INT64_MAX, so the sum must be refused instead of wrapping to a wrong balance.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(
        books.conn.execute("INSERT INTO bills (vendor_id, bill_date, due_date, status, total_cents) "
                           "VALUES (?1, '2025-01-01', '2025-01-01', 'posted', ?2)",
                           acme, INT64_MAX - 5));
  EXPECT_EQ(failure(payables::vendors::list(books.conn, "2025-01-01")), "Amounts are too large.");
}
