// Stock counts: saving and valuing lines, posting the adjustment against 5100, voiding latest
// first, and the book value.
#include <gtest/gtest.h>

#include "stock.hpp"
#include "support/table_rows.hpp"

using namespace inventory_tests;

namespace {

// The parameters run in a different order from the fields they fill: description is last here but
// second in the braces. Quantity is in hundredths of a unit and the amounts are in cents.
CountLineInput counted(std::optional<std::int64_t> item, std::optional<std::int64_t> quantity,
                       std::optional<std::int64_t> unit_cost, std::optional<std::int64_t> value = {},
                       std::string description = "") {
  return {item, std::move(description), quantity, unit_cost, value};
}

// Returns the error text, or "saved" when the save goes through, so an unexpected success shows up
// as a mismatch in the caller. On refusal the whole database must equal the snapshot taken before
// the call.
std::string refusal(Stock& books, const CountInput& input, bool post) {
  auto before = testing_support::all_rows(books.conn);
  auto id = inventory::save_count(books.conn, input, post);
  if (id) return "saved";
  EXPECT_EQ(testing_support::all_rows(books.conn), before) << "a refused save wrote something";
  return id.error().message();
}

// The same check for voiding. A call that returns "voided" really has voided the count, so the
// order of calls within a test matters.
std::string void_refusal(Stock& books, std::int64_t id) {
  auto before = testing_support::all_rows(books.conn);
  auto done = inventory::void_count(books.conn, id);
  if (done) return "voided";
  EXPECT_EQ(testing_support::all_rows(books.conn), before) << "a refused void wrote something";
  return done.error().message();
}

// For saves that should succeed. On failure it records the error and returns 0, because an ASSERT
// can't be used in a function that returns a value.
std::int64_t saved(Stock& books, const CountInput& input, bool post) {
  auto id = inventory::save_count(books.conn, input, post);
  EXPECT_TRUE(id) << failure(id);
  return id ? *id : 0;
}

// Falls back to an empty detail on failure, so callers never dereference an error.
inventory::CountDetail detail(Stock& books, std::int64_t id) {
  auto d = inventory::get_count(books.conn, id);
  EXPECT_TRUE(d) << failure(d);
  return d ? *d : inventory::CountDetail{};
}

}  // namespace

TEST(InventoryCounts, LinesAreValuedAndStoredAsEntered) {
  Stock books;
  auto widget = books.item("Widget", "W-1");
  // Value is quantity × unit cost / 100 when both are given: 150 × 333 / 100 = 499.5 and 1200 ×
  // 4550 / 100 = 54,600. The third line works out to 200, so its 999,999 is ignored. The last two
  // lack either the cost or the quantity, so their entered values, 1234 and 800, are used.
  auto id = saved(books,
                  Stock::count("2025-12-31", {counted(widget, 150, 333), counted(widget, 1200, 4550),
                                              counted(widget, 100, 200, 999'999, " Shelf  "),
                                              counted(widget, 300, std::nullopt, 1234),
                                              counted(std::nullopt, std::nullopt, 50, 800, "Supplies")}),
                  false);
  // Renames the item after the count was saved, so the description stored on the line and the
  // item's current name can be told apart below.
  ASSERT_TRUE(inventory::save_item(books.conn, inventory::Item{widget, "W-1", "Renamed", {}, {}, true}));
  auto d = detail(books, id);
  EXPECT_EQ(d.count.status, "draft");
  EXPECT_EQ(d.count.value_cents, 500 + 54'600 + 200 + 1234 + 800);
  // Stops the test here if a line is missing, since the checks below index into the vector.
  ASSERT_EQ(d.lines.size(), 5u);
  EXPECT_EQ(d.lines[0].value_cents, 500);       // 499.5 rounds away from zero
  EXPECT_EQ(d.lines[0].description, "Widget");  // the name when saved
  // The name comes from the item as it is now, while the description keeps the text copied at
  // saving.
  EXPECT_EQ(d.lines[0].item_name, std::optional<std::string>("Renamed"));
  EXPECT_EQ(d.lines[1].value_cents, 54'600);
  EXPECT_EQ(d.lines[2].value_cents, 200);  // the given value yields to quantity × cost
  EXPECT_EQ(d.lines[2].description, "Shelf");
  EXPECT_EQ(d.lines[3].value_cents, 1234);
  // A quantity that couldn't be used for valuing is still stored, and so is the lone unit cost on
  // the next line.
  EXPECT_EQ(d.lines[3].quantity, std::optional<std::int64_t>(300));
  EXPECT_EQ(d.lines[4].unit_cost_cents, std::optional<std::int64_t>(50));
  EXPECT_EQ(d.lines[4].item_name, std::nullopt);
}

TEST(InventoryCounts, SaveRefusalsNumberEveryLineAndWriteNothing) {
  Stock books;
  auto widget = books.item("Widget");
  auto ok = counted(widget, 100, 100);
  // This is 2^62. One such value fits in 64 bits, but two add up to 2^63, one more than INT64_MAX,
  // so only the total overflows.
  const std::int64_t big = INT64_MAX / 2 + 1;
  struct Case {
    CountInput input;
    std::string message;
  };
  // No item has id 999, and a description of spaces counts as none. When quantity × cost overflows
  // on one line the message carries its number; when only the sum overflows there is no line to
  // name.
  std::vector<Case> cases = {
      {Stock::count("2025-02-30", {ok}), "Enter the date of the count."},
      {Stock::count("2025-12-31", {ok, counted(999, 100, 100)}), "Line 2: choose an item."},
      {Stock::count("2025-12-31", {ok, counted(std::nullopt, std::nullopt, std::nullopt, 100, "  ")}),
       "Line 2: choose an item or describe what was counted."},
      {Stock::count("2025-12-31", {counted(widget, 100, -1)}), "Line 1: amounts can't be negative."},
      {Stock::count("2025-12-31", {counted(widget, 100, std::nullopt)}),
       "Line 1: enter the quantity and unit cost, or the total value."},
      {Stock::count("2025-12-31", {counted(widget, INT64_MAX, INT64_MAX)}), "Line 1: Amounts are too large."},
      {Stock::count("2025-12-31", {Stock::valued("a", big), Stock::valued("b", big)}), "Amounts are too large."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(books, c.input, false), c.message);

  auto id = saved(books, Stock::count("2025-12-31", {}), false);
  auto changed = Stock::count("2025-12-30", {ok});
  // An id that matches no count is refused, not saved as a new count.
  changed.id = 777;
  EXPECT_EQ(refusal(books, changed, false), "Count not found.");
  // An empty draft saves; posting it, with changes, undoes the changes too.
  changed.id = id;
  changed.lines.clear();
  EXPECT_EQ(refusal(books, changed, true), "Add what was counted before posting.");
  // The refused input carried 2025-12-30. The old date is still there, so saving and posting
  // succeed or fail as one.
  EXPECT_EQ(detail(books, id).count.date, "2025-12-31");
}

TEST(InventoryCounts, PostingAdjustsInventoryAgainst5100ByTheSign) {
  Stock books;
  books.opening_inventory("2025-01-01", 500'000);
  // The count is 512,345 against a ledger balance of 500,000, so the adjustment is +12,345: debit
  // inventory 1200, credit 5100.
  auto above = saved(books, Stock::count("2025-12-31", {Stock::valued("Stock", 512'345)}), true);
  auto d = detail(books, above);
  EXPECT_EQ(d.count.status, "posted");
  EXPECT_EQ(d.count.ledger_before_cents, 500'000);
  EXPECT_EQ(d.count.adjustment_cents, 12'345);
  ASSERT_TRUE(d.count.journal_entry_id);
  // Each entry line reads account|memo|debit|credit, in cents.
  EXPECT_EQ(books.entry_lines(*d.count.journal_entry_id),
            (payables_tests::EntryLines{"1200|Stock count adjustment|12345|0", "5100|Stock count adjustment|0|12345"}));
  // Joins three columns so one query can check them. The source and source_id pair links the entry
  // back to its count.
  EXPECT_EQ(books.conn
                .query_optional_text("SELECT memo || '/' || source || '/' || source_id FROM journal_entries "
                                     "WHERE id = ?1",
                                     *d.count.journal_entry_id)
                .value(),
            "Inventory count on 2025-12-31/inventory_count/" + std::to_string(above));
  // Once posted, the ledger balance on the count's date equals the counted value.
  EXPECT_EQ(inventory::inventory_balance(books.conn, "2025-12-31").value(), 512'345);

  // A second count on the same date sees the first one's adjustment and lowers the books.
  auto below = saved(books, Stock::count("2025-12-31", {Stock::valued("Stock", 480'000)}), true);
  d = detail(books, below);
  // 480,000 - 512,345 = -32,345. The negative sign swaps the sides, debiting 5100 and crediting
  // 1200, and the entry's own amounts stay positive.
  EXPECT_EQ(d.count.ledger_before_cents, 512'345);
  EXPECT_EQ(d.count.adjustment_cents, -32'345);
  EXPECT_EQ(books.entry_lines(*d.count.journal_entry_id),
            (payables_tests::EntryLines{"5100|Stock count adjustment|32345|0", "1200|Stock count adjustment|0|32345"}));

  // Changing or deleting a posted count is refused.
  auto change = Stock::count("2025-12-31", {Stock::valued("Stock", 1)});
  change.id = below;
  EXPECT_EQ(refusal(books, change, false), "This count has been posted and can't be changed. Void it and count again.");
  EXPECT_EQ(inventory::delete_draft(books.conn, below).error().message(),
            "Only a draft count can be deleted. Void a posted count instead.");
  // An unknown id gets the same answer as a posted count here, whereas get_count and void_count
  // say "Count not found."
  EXPECT_EQ(inventory::delete_draft(books.conn, 999).error().message(),
            "Only a draft count can be deleted. Void a posted count instead.");
}

TEST(InventoryCounts, AMatchingCountPostsNothingAndNeedsNeither1200Nor5100) {
  Stock books;
  auto id = saved(books, Stock::count("2025-12-31", {Stock::valued("Nothing", 0)}), false);
  // Turns the numbers into 91200 and 95100, so a lookup by number finds neither account.
  ASSERT_TRUE(books.conn.execute("UPDATE accounts SET number = '9' || number WHERE number IN ('1200', '5100')"));
  auto again = Stock::count("2025-12-31", {Stock::valued("Nothing", 0)});
  again.id = id;
  // Saving with an existing id and post set turns that draft into the posted count and returns the
  // same id.
  EXPECT_EQ(saved(books, again, true), id);
  auto d = detail(books, id);
  EXPECT_EQ(d.count.status, "posted");
  EXPECT_EQ(d.count.adjustment_cents, 0);
  EXPECT_EQ(d.count.journal_entry_id, std::nullopt);
  // With no entry there is nothing to reverse, so the void needs no accounts either. It sets
  // voided_at and leaves reversal_entry_id null.
  ASSERT_TRUE(inventory::void_count(books.conn, id));
  EXPECT_EQ(detail(books, id).count.status, "voided");
  EXPECT_EQ(
      books.one("SELECT COUNT(*) FROM inventory_counts WHERE reversal_entry_id IS NULL AND voided_at IS NOT NULL"), 1);
  EXPECT_EQ(books.one("SELECT COUNT(*) FROM journal_entries"), 0);
  // With the accounts gone, a count that differs is refused and leaves the draft as it was.
  EXPECT_EQ(refusal(books, Stock::count("2026-01-31", {Stock::valued("Stock", 5)}), true),
            "Account 1200 is missing from the chart of accounts.");
}

TEST(InventoryCounts, LaterCountsBlockPostingAndVoidingUntilVoided) {
  Stock books;
  books.opening_inventory("2025-01-01", 1000);
  // Each count adjusts from the one before it: 1000 to 1500 is +500, then +200 to 1700 and +200 to
  // 1900. The second shares the first one's date, and an equal date doesn't block posting.
  auto first = saved(books, Stock::count("2025-12-31", {Stock::valued("Stock", 1500)}), true);
  auto second = saved(books, Stock::count("2025-12-31", {Stock::valued("Stock", 1700)}), true);
  auto later = saved(books, Stock::count("2026-06-30", {Stock::valued("Stock", 1900)}), true);
  // Posting a date earlier than a posted count would change the balance that count was measured
  // against.
  EXPECT_EQ(refusal(books, Stock::count("2026-01-31", {Stock::valued("Stock", 1)}), true),
            "A later count, on 2026-06-30, has already been posted. Void it first.");
  // Counts must be voided from the latest back, by date and then by id. The calls below follow
  // that order: later, second, first.
  EXPECT_EQ(void_refusal(books, first), "A later count has been posted. Void that one first.");
  EXPECT_EQ(void_refusal(books, later), "voided");
  EXPECT_EQ(void_refusal(books, later), "Only a posted count can be voided.");
  EXPECT_EQ(void_refusal(books, first), "A later count has been posted. Void that one first.");  // same date, higher id
  EXPECT_EQ(void_refusal(books, second), "voided");
  EXPECT_EQ(void_refusal(books, first), "voided");
  EXPECT_EQ(void_refusal(books, 999), "Count not found.");
  auto draft = saved(books, Stock::count("2025-12-31", {}), false);
  EXPECT_EQ(void_refusal(books, draft), "Only a posted count can be voided.");

  // The figures from posting stay readable after the void: 1000 before, 500 adjusted, and the link
  // to the original entry.
  auto d = detail(books, first);
  EXPECT_EQ(d.count.status, "voided");
  EXPECT_EQ(d.count.ledger_before_cents, 1000);
  EXPECT_EQ(d.count.adjustment_cents, 500);
  ASSERT_TRUE(d.count.journal_entry_id);
  // The void writes an entry of its own under a separate source, with the count's id as source_id.
  EXPECT_EQ(books.one("SELECT COUNT(*) FROM journal_entries WHERE source = 'inventory_count_void' AND source_id = " +
                      std::to_string(first)),
            1);
  // All three adjustments, 500 + 200 + 200, have been reversed, which brings the balance back to
  // the opening 1000.
  EXPECT_EQ(inventory::inventory_balance(books.conn, "2026-12-31").value(), 1000);
  // Voided counts block nothing.
  saved(books, Stock::count("2025-06-30", {Stock::valued("Stock", 1)}), true);
}

TEST(InventoryCounts, ADraftFollowsTheLedgerAndTheListIsNewestFirst) {
  Stock books;
  auto older = saved(books, Stock::count("2024-12-31", {Stock::valued("Stock", 300)}), false);
  auto draft = saved(books, Stock::count("2025-12-31", {Stock::valued("Stock", 300)}), false);
  auto list = inventory::list_counts(books.conn);
  ASSERT_TRUE(list) << failure(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].id, draft);
  EXPECT_EQ((*list)[1].id, older);
  // Nothing has been posted to the ledger yet, so the draft's adjustment is its full value, 300 -
  // 0.
  EXPECT_EQ((*list)[0].ledger_before_cents, 0);
  EXPECT_EQ((*list)[0].adjustment_cents, 300);
  auto acme = books.vendor("Acme");
  // A bill line charged straight to 1200 raises the inventory balance by 200 on the newer draft's
  // date.
  auto l = books.line("1200", 200);
  books.post(books.bill(acme, {l}, {}, "2025-12-31", "2025-12-31"));
  auto d = detail(books, draft);
  // A draft's figures are worked out when it is read, not stored at saving: the adjustment is now
  // 300 - 200 = 100.
  EXPECT_EQ(d.count.ledger_before_cents, 200);
  EXPECT_EQ(d.count.adjustment_cents, 100);
  EXPECT_EQ(d.count.journal_entry_id, std::nullopt);
  // The balance is taken as of each count's own date, so a bill from 2025 doesn't reach the 2024
  // draft.
  EXPECT_EQ(detail(books, older).count.ledger_before_cents, 0);
  ASSERT_TRUE(inventory::delete_draft(books.conn, draft));
  // Deleting the draft removes its line as well; the one left belongs to the older draft.
  EXPECT_EQ(books.one("SELECT COUNT(*) FROM inventory_count_lines"), 1);
  EXPECT_EQ(inventory::get_count(books.conn, draft).error().message(), "Count not found.");
}

TEST(InventoryCounts, BookValueRefusesDatesSQLiteWouldMove) {
  Stock books;
  books.opening_inventory("2025-01-10", 4200);
  // The balance includes entries dated on the day asked for, so it goes from 0 to 4200 on the 10th
  // itself.
  EXPECT_EQ(inventory::book_value(books.conn, "2025-01-09").value(), 0);
  EXPECT_EQ(inventory::book_value(books.conn, "2025-01-10").value(), 4200);
  // SQLite's date functions accept days up to 31 in any month and can roll 30 February over into
  // March. The other values show that the exact zero-padded form is needed and that spaces aren't
  // trimmed.
  for (auto bad : {"2025-02-30", "", "2025-1-10", " 2025-01-10"})
    EXPECT_EQ(inventory::book_value(books.conn, bad).error().message(), "Enter a valid date (YYYY-MM-DD).") << bad;
}
