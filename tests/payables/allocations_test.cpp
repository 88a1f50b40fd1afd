#include <gtest/gtest.h>

#include "books.hpp"
#include "payables/allocations.hpp"

using namespace payables_tests;
using payables::allocations::open_items;

namespace {

// Each item as "kind|number|date|due|open".
std::vector<std::string> items(Books& books, const std::string& as_of, std::optional<std::int64_t> vendor = {}) {
  auto listed = open_items(books.conn, as_of, vendor);
  EXPECT_TRUE(listed) << failure(listed);
  std::vector<std::string> out;
  for (const auto& i : listed ? *listed : std::vector<payables::allocations::OpenItem>{})
    out.push_back(i.vendor_name + "|" + i.kind + "|" + i.number.value_or("-") + "|" + i.date + "|" + i.due_date + "|" +
                  std::to_string(i.open_cents));
  return out;
}

}  // namespace

TEST(OpenItems, CountOnlyWhatIsDatedAndAppliedByTheAsOfDate) {
  Books books;
  auto acme = books.vendor("acme");
  // Another vendor whose name differs only in case, as an older file may hold.
  ASSERT_TRUE(books.conn.execute("INSERT INTO vendors (name) VALUES ('ACME')"));
  auto other = books.conn.last_insert_rowid();
  auto bill = books.post(books.bill(acme, {books.line("5000", 10000)}, "INV-7", "2025-03-01", "2025-03-31"));
  auto cheque = books.pay(acme, bill, 4000, "2025-03-20", 104);
  ASSERT_TRUE(books.conn.execute("UPDATE ap_allocations SET amount_cents = 3000 WHERE payment_id = ?1", cheque));
  auto credit_input = books.bill(acme, {books.line("5000", 5000)}, "CN-1", "2025-03-05", "2025-03-05");
  credit_input.is_credit = true;
  auto credit = books.post(credit_input);
  auto second = books.post(books.bill(acme, {books.line("5000", 2000)}, {}, "2025-03-10", "2025-03-20"));
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO ap_allocations (date, credit_id, bill_id, amount_cents) "
                         "VALUES ('2025-03-25', ?1, ?2, 2000)",
                         credit, second));
  // A payment with nothing applied yet, with a reference and no cheque; a refund without a reference.
  ASSERT_TRUE(books.conn.execute("INSERT INTO journal_entries (date, source) VALUES ('2025-04-02', 'bill_payment')"));
  auto entry = books.conn.last_insert_rowid();
  ASSERT_TRUE(
      books.conn.execute("INSERT INTO bill_payments (vendor_id, date, account_id, amount_cents, "
                         "journal_entry_id, reference, is_refund) VALUES "
                         "(?1, '2025-04-02', ?2, 700, ?3, 'EFT 9', 0), (?4, '2025-04-03', ?2, 300, ?3, '', 1)",
                         acme, books.account("1010"), entry, other));
  books.post(books.bill(other, {books.line("5000", 100)}, "O-1", "2025-02-01", "2025-02-01"));

  EXPECT_EQ(items(books, "9999-12-31"),
            (std::vector<std::string>{
                "acme|credit|CN-1|2025-03-05|2025-03-05|-3000", "acme|payment|Cheque 104|2025-03-20|2025-03-20|-1000",
                "acme|bill|INV-7|2025-03-01|2025-03-31|7000", "acme|payment|EFT 9|2025-04-02|2025-04-02|-700",
                "ACME|bill|O-1|2025-02-01|2025-02-01|100", "ACME|refund|-|2025-04-03|2025-04-03|300"}));
  // Before the applications' dates the bill and the payment are still open, the later ones not yet there.
  EXPECT_EQ(items(books, "2025-03-12", acme),
            (std::vector<std::string>{"acme|credit|CN-1|2025-03-05|2025-03-05|-5000",
                                      "acme|bill|-|2025-03-10|2025-03-20|2000",
                                      "acme|bill|INV-7|2025-03-01|2025-03-31|10000"}));
  EXPECT_EQ(items(books, "2025-03-20", acme),
            (std::vector<std::string>{
                "acme|credit|CN-1|2025-03-05|2025-03-05|-5000", "acme|bill|-|2025-03-10|2025-03-20|2000",
                "acme|payment|Cheque 104|2025-03-20|2025-03-20|-1000", "acme|bill|INV-7|2025-03-01|2025-03-31|7000"}));
  // Voiding the cheque reopens what it paid, without deleting the application.
  ASSERT_TRUE(books.conn.execute("UPDATE bill_payments SET voided_at = 'now' WHERE id = ?1", cheque));
  EXPECT_EQ(items(books, "9999-12-31", acme)[1], "acme|bill|INV-7|2025-03-01|2025-03-31|10000");
  auto applied = payables::allocations::for_document(books.conn, "bill", bill);
  ASSERT_TRUE(applied && applied->size() == 1u);
  EXPECT_FALSE((*applied)[0].effective);
  auto used = payables::allocations::for_document(books.conn, "credit", credit);
  ASSERT_TRUE(used && used->size() == 1u);
  EXPECT_EQ((*used)[0].kind, "bill");
  EXPECT_EQ((*used)[0].label, "Bill dated 2025-03-10");
  auto on_bill = payables::allocations::for_document(books.conn, "bill", second);
  EXPECT_EQ((*on_bill)[0].label, "Credit note #CN-1");
}
