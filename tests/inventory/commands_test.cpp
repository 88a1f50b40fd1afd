// The inventory commands through the real command table, as the pages call them.
#include <gtest/gtest.h>

#include "stock.hpp"
#include "support/command_runner.hpp"
#include "support/table_rows.hpp"

using namespace inventory_tests;

namespace {

// Members are built in the order they are declared, so books exists before runner takes the path
// of its directory, and runner is destroyed first. Swapping the two would read books before it is
// constructed.
struct Host {
  Stock books;
  testing_support::CommandRunner runner{books.dir.path()};

  // The runner opens the same file that books works on through its own connection. That is why
  // entries made with books show up in command results, and why rows can be compared afterwards
  // through books.conn.
  Host() { runner.open(books.dir / "books.sqlite"); }
  // Arguments go in as JSON text, so they pass through the command's own parsing. The default is
  // an empty object, for commands called without arguments.
  Json call(std::string_view name, const Json& args = Json::object()) { return runner.call(name, args.dump()); }
};

// A refused command answers with a plain JSON string that starts with "error: ", so a refusal can
// be compared like any other result.
Json error(const std::string& message) { return "error: " + message; }

}  // namespace

TEST(InventoryCommands, ItemsRoundTripInKeyOrder) {
  Host host;
  Json id = host.call(
      "save_inventory_item",
      {{"item",
        {{"name", " Widget "}, {"sku", "ws-3"}, {"accountId", host.books.account("5000")}, {"isActive", true}}}});
  // Printing id shows the refusal text when the save did not return a number.
  ASSERT_TRUE(id.is_number_integer()) << id;
  // The code is trimmed and compared without regard to case, so " WS-3 " collides with the stored
  // "ws-3". The message quotes the code as typed, less the spaces.
  EXPECT_EQ(host.call("save_inventory_item", {{"item", {{"name", "Other"}, {"sku", " WS-3 "}, {"isActive", true}}}}),
            error("Code WS-3 is already used by Widget."));
  // Leaving out isActive is an error, not a default. Only the prefix is checked, because rfind
  // with position 0 gives 0 only when the text starts with it.
  EXPECT_EQ(host.call("save_inventory_item", {{"item", {{"name", "No flag"}}}}).get<std::string>().rfind("error: ", 0),
            0u);
  // Comparing the dumped text pins the order of the keys and the nulls for unset fields. The
  // single row also shows that the two refused saves added nothing.
  EXPECT_EQ(host.call("list_inventory_items").dump(),
            R"([{"id":)" + id.dump() + R"(,"sku":"ws-3","name":"Widget","category":null,"accountId":)" +
                std::to_string(host.books.account("5000")) +
                R"(,"isActive":true,"lastUnitCostCents":null,"lastPurchased":null}])");
}

TEST(InventoryCommands, CountPostedVoidedAndReadBack) {
  Host host;
  host.books.opening_inventory("2025-01-01", 500'000);
  EXPECT_EQ(host.call("inventory_book_value", {{"date", "2025-12-31"}}), 500'000);
  EXPECT_EQ(host.call("inventory_book_value", {{"date", "2025-02-30"}}), error("Enter a valid date (YYYY-MM-DD)."));
  Json id =
      host.call("save_inventory_count",
                {{"count", {{"date", "2025-12-31"}, {"lines", {{{"description", "Stock"}, {"valueCents", 512'345}}}}}},
                 {"post", true}});
  ASSERT_TRUE(id.is_number_integer()) << id;
  // Voiding answers with the whole count. The adjustment of 512,345 - 500,000 = 12,345 stays on it
  // after the void.
  Json voided = host.call("void_inventory_count", {{"id", id}});
  EXPECT_EQ(voided.dump(), R"({"count":{"id":)" + id.dump() +
                               R"(,"date":"2025-12-31","memo":"","status":"voided","valueCents":512345,)"
                               R"("ledgerBeforeCents":500000,"adjustmentCents":12345,"journalEntryId":)" +
                               voided["count"]["journalEntryId"].dump() +
                               R"(},"lines":[{"itemId":null,"sku":null,"itemName":null,"description":"Stock",)"
                               R"("quantity":null,"unitCostCents":null,"valueCents":512345}]})");
  // The expected text above borrows this id from the answer itself, so a null would have matched
  // there. This check rules that out.
  EXPECT_TRUE(voided["count"]["journalEntryId"].is_number_integer());
  // A voided count stays in the list, and below it can't be deleted either.
  EXPECT_EQ(host.call("list_inventory_counts").size(), 1u);
  EXPECT_EQ(host.call("delete_inventory_count", {{"id", id}}),
            error("Only a draft count can be deleted. Void a posted count instead."));
  // A draft may have no lines at all; they are required only when posting.
  Json draft = host.call("save_inventory_count",
                         {{"count", {{"date", "2026-12-31"}, {"lines", Json::array()}}}, {"post", false}});
  // A delete that succeeds answers with JSON null.
  EXPECT_EQ(host.call("delete_inventory_count", {{"id", draft}}), nullptr);
  EXPECT_EQ(host.call("get_inventory_count", {{"id", draft}}), error("Count not found."));
}

TEST(InventoryCommands, PurchasesReportKeys) {
  Host host;
  auto acme = host.books.vendor("Acme");
  auto bolt = host.books.item("Bolt");
  host.books.buy(acme, bolt, 300, 1000);
  // Quantities are in hundredths of a unit: 300 is 3.00 units, so 1000 cents average 333.33,
  // reported as 333.
  EXPECT_EQ(
      host.call("inventory_purchases", {{"from", "2025-01-01"}, {"to", "2025-12-31"}}).dump(),
      R"({"from":"2025-01-01","to":"2025-12-31","items":[{"itemId":)" + std::to_string(bolt) +
          R"(,"sku":null,"name":"Bolt","category":null,"quantity":300,"costCents":1000,"averageUnitCostCents":333,)"
          R"("vendors":[{"vendorId":)" +
          std::to_string(acme) +
          R"(,"vendorName":"Acme","quantity":300,"costCents":1000}]}],"itemTotalCents":1000,"notItemizedCents":0})");
  EXPECT_EQ(host.call("inventory_purchases", {{"from", "2025-01-01"}}).get<std::string>().rfind("error: ", 0), 0u);
}

TEST(InventoryCommands, EveryCommandNeedsTheModule) {
  const std::vector<std::string> names = {"delete_inventory_count", "get_inventory_count",   "inventory_book_value",
                                          "inventory_purchases",    "list_inventory_counts", "list_inventory_items",
                                          "save_inventory_count",   "save_inventory_item",   "void_inventory_count"};
  // One object carries the arguments for all the commands, so the same call works for each name
  // and the refusal doesn't come from a missing key.
  const Json args = {{"id", 1},
                     {"date", "2025-12-31"},
                     {"from", "2025-01-01"},
                     {"to", "2025-12-31"},
                     {"post", true},
                     {"item", {{"name", "Widget"}, {"isActive", true}}},
                     {"count", {{"date", "2025-12-31"}, {"lines", Json::array()}}}};
  testing_support::TempDir empty;
  // This runner never opens a file, so each command must stop at the company check.
  testing_support::CommandRunner closed(empty.path());
  for (const auto& name : names) EXPECT_EQ(closed.call(name, args.dump()), error("No company is open")) << name;

  Host host;
  // Replaces the module list set by Stock, leaving inventory off while purchases stays on.
  host.books.modules({"purchases"});
  auto before = testing_support::all_rows(host.books.conn);
  for (const auto& name : names)
    EXPECT_EQ(host.call(name, args), error("Inventory is turned off for this company. Turn it on in Settings."))
        << name;
  // The names include saves, a delete and a void, so equal rows show that the module check comes
  // before any write.
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);
}
