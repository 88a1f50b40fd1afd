// The customer card, its refusals in order, and the list with balances from the open items.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/allocations.hpp"

using namespace sales_tests;
using sales::customers::Customer;

namespace {

// The other fields keep their defaults, and save() accepts a customer that has nothing but a name.
Customer named(std::string name) {
  Customer c;
  c.name = std::move(name);
  return c;
}

}  // namespace

TEST(Customers, SavedTrimmedAndUpperCasedAndReadBack) {
  Books books;
  // The name is wrapped in a no-break space (U+00A0) and an ideographic space (U+3000) as well as
  // plain ones, so trimming ASCII blanks alone would fail here.
  Customer c = named("\u00A0 Acme Roofing \u3000");
  // A field that is blank after trimming is stored as no value, not as an empty string.
  c.contact_name = "  ";
  c.email = " info@acme.test ";
  c.province = " ns ";
  c.postal_code = "b3h 1a1";
  c.city = "stra\u00DFe";
  // The newlines at both ends are trimmed, while the one between the two lines has to stay.
  c.notes = "\nline one\nline two\n";
  c.terms_days = 15;
  c.default_account_id = books.sales_account;
  c.default_tax_code_id = books.hst_ns;
  auto id = sales::customers::save(books.conn, c);
  ASSERT_TRUE(id) << failure(id);
  auto back = sales::customers::get(books.conn, *id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, *id);
  EXPECT_EQ(back->name, "Acme Roofing");
  EXPECT_EQ(back->contact_name, std::nullopt);
  EXPECT_EQ(back->email, "info@acme.test");
  EXPECT_EQ(back->province, "NS");
  EXPECT_EQ(back->postal_code, "B3H 1A1");
  EXPECT_EQ(back->city, "stra\u00DFe");  // only province and postal code are upper-cased
  EXPECT_EQ(back->notes, "line one\nline two");
  EXPECT_EQ(back->terms_days, 15);
  EXPECT_EQ(back->default_tax_code_id, books.hst_ns);

  Customer street = named("Stra\u00DFe Bakery");
  street.postal_code = "\u00DF1";  // full mapping: ß becomes SS
  auto second = sales::customers::save(books.conn, street);
  ASSERT_TRUE(second);
  EXPECT_EQ(sales::customers::get(books.conn, *second)->postal_code, "SS1");

  back->name = "ACME ROOFING";  // its own row doesn't count as a duplicate
  // get() filled in the id, so this save updates the stored row and returns the same id instead of
  // adding a customer.
  EXPECT_EQ(sales::customers::save(books.conn, *back), *id);
  EXPECT_EQ(failure(sales::customers::get(books.conn, 999)), "Customer not found.");
}

// The cases start from a customer named Fresh that would be accepted and change it with one
// lambda. The first breaks both the name and the terms, and the name message shows which check
// comes first.
TEST(Customers, RefusalsInOrder) {
  Books books;
  books.customer("Acme", false);  // inactive still blocks the name
  books.customer("\u00C9cole");
  auto inactive = books.account("4100");
  // Receivables is switched off too, so account 1100 can be refused for two reasons. While it's
  // inactive that message wins; the Accounts Receivable one appears once the account is switched
  // on again further down.
  ASSERT_TRUE(
      books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id IN (?1, ?2)", inactive, books.receivables));

  struct Case {
    std::string label;
    Customer customer;
    std::string message;
  };
  auto with = [](auto change) {
    Customer c = named("Fresh");
    change(c);
    return c;
  };
  std::vector<Case> cases = {
      {"blank name with bad terms", with([](Customer& c) {
         c.name = " \t";
         c.terms_days = 400;
       }),
       "Enter the customer's name."},
      {"same name in ASCII case", with([](Customer& c) { c.name = " acme "; }),
       "There's already a customer named acme."},
      {"terms below", with([](Customer& c) { c.terms_days = -1; }), "Payment terms must be between 0 and 365 days."},
      {"terms above", with([](Customer& c) { c.terms_days = 366; }), "Payment terms must be between 0 and 365 days."},
      {"missing account", with([](Customer& c) { c.default_account_id = 9999; }), "Choose an account."},
      {"inactive 1100", with([&](Customer& c) { c.default_account_id = books.receivables; }),
       "That account is inactive."},
      {"inactive account", with([&](Customer& c) { c.default_account_id = inactive; }), "That account is inactive."},
      {"missing tax code", with([](Customer& c) { c.default_tax_code_id = 9999; }), "Choose a tax code."},
      {"unknown id", with([](Customer& c) { c.id = 4242; }), "Customer not found."},
  };
  for (const auto& test : cases)
    EXPECT_EQ(failure(sales::customers::save(books.conn, test.customer)), test.message) << test.label;
  // Just the two customers from the start: no refused case left a row behind.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM customers"), 2);

  // NOCASE folds ASCII only: é and É are different names to it.
  EXPECT_EQ(failure(sales::customers::save(books.conn, named("\u00E9cole"))), "");
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET is_active = 1 WHERE id = ?1", books.receivables));
  EXPECT_EQ(
      failure(sales::customers::save(books.conn, with([&](Customer& c) { c.default_account_id = books.receivables; }))),
      "Choose what the invoice is for, such as Sales, not Accounts Receivable.");
  // Together with -1 and 366 refused above, this fixes both ends of the range as allowed. The
  // names differ so that the second save isn't stopped as a duplicate.
  for (std::int64_t days : {0, 365})
    EXPECT_EQ(failure(sales::customers::save(books.conn, with([&](Customer& c) {
                                               c.name = "Terms " + std::to_string(days);
                                               c.terms_days = days;
                                             }))),
              "");
}

TEST(Customers, ListedWithBalancesAndOverdueFromOpenItems) {
  Books books;
  auto beta = books.customer("Beta");
  auto alpha = books.customer("alpha");
  auto gone = books.customer("Zed gone", false);
  auto quiet = books.customer("Quiet");
  auto credit_only = books.customer("Credit Only");

  // Beta: one invoice due yesterday, one due today, one dated after today; a payment not yet applied.
  auto due_yesterday = books.posted(beta, "2025-03-01", 10000);
  (void)due_yesterday;
  books.posted(beta, "2025-03-10", 5000);
  books.posted(beta, "2025-04-01", 700);
  books.payment(beta, "2025-03-05", 2500);
  // A credit note lowers the balance, here to -3000, and adds nothing to the overdue amount.
  books.posted(credit_only, "2025-02-01", 3000, true);
  books.posted(gone, "2025-01-01", 100);
  // alpha's draft of 99999 must not count: the expected balance is 0, because a draft isn't owed
  // yet.
  auto draft = sales::invoices::save(books.conn, books.invoice(alpha, "2025-01-01", {books.line(100, 99999)}), false);
  ASSERT_TRUE(draft);

  auto listed = sales::customers::list(books.conn, "2025-03-10");
  ASSERT_TRUE(listed) << failure(listed);
  std::vector<std::tuple<std::string, std::int64_t, std::int64_t, bool>> got;
  for (const auto& s : *listed) got.emplace_back(s.name, s.balance_cents, s.overdue_cents, s.is_active);
  // Beta owes 10000 + 5000 + 700 - 2500 = 13200. Just the 10000 due on 2025-03-01 is overdue: the
  // 5000 falls due on the day asked about, the 700 later, and the unapplied payment lowers the
  // balance but not the overdue amount. alpha sorts before Beta, so the order ignores case, and
  // customers who are inactive or owe nothing are listed too.
  const std::vector<std::tuple<std::string, std::int64_t, std::int64_t, bool>> expected = {
      {"alpha", 0, 0, true}, {"Beta", 13200, 10000, true},  {"Credit Only", -3000, 0, true},
      {"Quiet", 0, 0, true}, {"Zed gone", 100, 100, false},
  };
  EXPECT_EQ(got, expected);
  (void)quiet;
}

TEST(Customers, BalancesThatWouldOverflowAreRefused) {
  Books books;
  auto big = books.customer("Big");
  // Two documents each near the top of the range: each is fine, their sum is not.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(books.conn.execute(
        "INSERT INTO invoices (customer_id, invoice_number, invoice_date, due_date, status, total_cents) "
        "VALUES (?1, ?2, '2025-01-01', '2025-01-01', 'posted', 9223372036854775000)",
        big, "BIG-" + std::to_string(i)));
  // Each total is 807 below the 64-bit maximum of 9223372036854775807, so adding the two would
  // wrap. One such customer fails the whole list; no partial list with a wrong balance is given.
  EXPECT_EQ(failure(sales::customers::list(books.conn, "2025-06-01")), "Amounts are too large.");
}
