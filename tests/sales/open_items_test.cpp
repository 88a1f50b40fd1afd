// Open items: which documents count as of a date, their signs, and their order.
#include <gtest/gtest.h>

#include "books.hpp"
#include "sales/allocations.hpp"

using namespace sales_tests;
namespace alloc = sales::allocations;

namespace {

// The fields these tests compare, matched member by member through the defaulted equality. open is
// signed: above zero adds to what the customer owes, below zero reduces it.
struct Item {
  std::string kind;
  std::int64_t id;
  std::optional<std::string> number;
  std::string date, due;
  std::int64_t open;
  bool operator==(const Item&) const = default;
};

// GoogleTest uses this to print the items when two lists differ. A document without a number shows
// as "-".
std::ostream& operator<<(std::ostream& out, const Item& i) {
  return out << i.kind << "#" << i.id << " " << i.number.value_or("-") << " " << i.date << "/" << i.due << " "
             << i.open;
}

// Keeps the order open_items returned, so comparing whole lists checks the sorting too. A failed
// read is recorded as a test failure and gives an empty list.
std::vector<Item> items(Books& books, const std::string& as_of, std::optional<std::int64_t> customer) {
  auto listed = alloc::open_items(books.conn, as_of, customer);
  EXPECT_TRUE(listed) << failure(listed);
  std::vector<Item> out;
  if (listed)
    for (const auto& i : *listed) out.push_back({i.kind, i.id, i.number, i.date, i.due_date, i.open_cents});
  return out;
}

}  // namespace

// The invoice is settled by 30000 of the 50000 payment, which leaves -20000 open, and the cheque
// gives 400 of its 1000 to a refund, which leaves -600. The settled invoice and the matched refund
// have nothing open and are not listed, nor is the draft.
TEST(OpenItems, SignsKindsAndTheAsOfDateOfApplications) {
  Books books;
  auto acme = books.customer("Acme");
  auto invoice = books.posted(acme, "2025-03-01", 30000);
  // Moves the due date away from the invoice date. The invoice is the oldest document but now the
  // last one due, so its place at the end of the lists below shows that the due date decides the
  // order.
  ASSERT_TRUE(books.conn.execute("UPDATE invoices SET due_date = '2025-03-31' WHERE id = ?1", invoice));
  auto credit = books.posted(acme, "2025-03-02", 10000, true);
  auto payment = books.payment(acme, "2025-03-03", 50000);
  auto cheque = books.payment(acme, "2025-03-04", 1000, "cheque 118");
  auto refund = books.payment(acme, "2025-03-05", 5000, "", true);
  auto matched_refund = books.payment(acme, "2025-03-06", 400, "", true);
  auto draft = sales::invoices::save(books.conn, books.invoice(acme, "2025-03-01", {books.line(100, 100)}), false);
  ASSERT_TRUE(draft);
  ASSERT_TRUE(alloc::apply(books.conn, "2025-03-10", false, payment, false, invoice, 30000));
  // Dated before the 2025-03-09 cut-off used below, unlike the invoice's application on
  // 2025-03-10. The cheque therefore stands at -600 in both lists.
  ASSERT_TRUE(alloc::apply(books.conn, "2025-03-06", false, cheque, true, matched_refund, 400));

  EXPECT_EQ(items(books, "9999-12-31", acme),
            (std::vector<Item>{{"credit", credit, "CN-1001", "2025-03-02", "2025-03-02", -10000},
                               {"payment", payment, std::nullopt, "2025-03-03", "2025-03-03", -20000},
                               {"payment", cheque, "cheque 118", "2025-03-04", "2025-03-04", -600},
                               {"refund", refund, std::nullopt, "2025-03-05", "2025-03-05", 5000}}));
  // Before the application's date the invoice is open in full and the payment unapplied.
  EXPECT_EQ(items(books, "2025-03-09", acme),
            (std::vector<Item>{{"credit", credit, "CN-1001", "2025-03-02", "2025-03-02", -10000},
                               {"payment", payment, std::nullopt, "2025-03-03", "2025-03-03", -50000},
                               {"payment", cheque, "cheque 118", "2025-03-04", "2025-03-04", -600},
                               {"refund", refund, std::nullopt, "2025-03-05", "2025-03-05", 5000},
                               {"invoice", invoice, "INV-1001", "2025-03-01", "2025-03-31", 30000}}));
  // Documents dated after the as-of date are left out.
  EXPECT_EQ(items(books, "2025-03-02", acme),
            (std::vector<Item>{{"credit", credit, "CN-1001", "2025-03-02", "2025-03-02", -10000},
                               {"invoice", invoice, "INV-1001", "2025-03-01", "2025-03-31", 30000}}));

  // The sum of the items is the customer's balance.
  std::int64_t sum = 0;
  // The listed items give -10000 - 20000 - 600 + 5000 = -25600, the same as the full documents
  // added up below. Applications move amounts between documents and never change the sum.
  for (const auto& i : items(books, "9999-12-31", acme)) sum += i.open;
  EXPECT_EQ(sum, 30000 - 10000 - 50000 - 1000 + 5000 + 400);

  // A voided payment drops out, and so does what it paid: the invoice is open again.
  books.void_payment(payment);
  auto after = items(books, "9999-12-31", acme);
  // Stops the test on a wrong size, because back() on an empty vector is undefined.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after.back(), (Item{"invoice", invoice, "INV-1001", "2025-03-01", "2025-03-31", 30000}));
  // An unknown customer gives an empty list, not an error.
  EXPECT_EQ(items(books, "9999-12-31", 4242), std::vector<Item>{});
}

// In plain byte order "Beta" would come before "alpha", so alpha's lead shows that case is
// ignored. For the twins, t2 is due in January and t1 in September, yet t1 comes first because the
// customer id is compared before the due date.
TEST(OpenItems, OrderedByNameIgnoringCaseThenCustomerThenDueDate) {
  Books books;
  auto beta = books.customer("Beta");
  auto alpha = books.customer("alpha");
  // Two customers named alike (stored as another program left them) keep their items apart.
  ASSERT_TRUE(books.conn.execute("INSERT INTO customers (name) VALUES ('Twin'), ('Twin')"));
  auto twin1 = books.count("SELECT MIN(id) FROM customers WHERE name = 'Twin'");
  auto twin2 = books.count("SELECT MAX(id) FROM customers WHERE name = 'Twin'");
  auto b_late = books.posted(beta, "2025-05-01", 100);
  // Posted after b_late but due earlier, so sorting by id would put the two the wrong way round.
  auto b_early = books.posted(beta, "2025-01-01", 200);
  auto a1 = books.posted(alpha, "2025-06-01", 300);
  auto t2 = books.posted(twin2, "2025-01-01", 400);
  auto t1 = books.posted(twin1, "2025-09-01", 500);
  auto listed = alloc::open_items(books.conn, "9999-12-31", std::nullopt);
  ASSERT_TRUE(listed);
  std::vector<std::int64_t> ids;
  for (const auto& i : *listed) ids.push_back(i.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{a1, b_early, b_late, t1, t2}));
  EXPECT_EQ(listed->front().customer_name, "alpha");
}
