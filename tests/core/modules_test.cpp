/*
 * Checks how a company's optional modules are switched on and off and how the command helpers
 * refuse work when one is off. Stored rows override built-in defaults; set_enabled takes the whole
 * list of modules to be on, not a change to it. The last tests cover the slot in AppState that
 * holds the open company, which the helpers reach the database through.
 */
#include <gtest/gtest.h>

#include "commands/module_helpers.hpp"
#include "modules/modules.hpp"

namespace {

// The table starts without rows, so a test sees the defaults until it stores a switch.
db::Connection books() {
  auto conn = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(conn->exec(
      "CREATE TABLE company_modules (key TEXT PRIMARY KEY, enabled INTEGER NOT NULL CHECK (enabled IN (0, 1)))"));
  return std::move(*conn);
}

using Keys = std::vector<std::string>;

}  // namespace

TEST(Modules, DefaultsAndStoredSwitches) {
  auto conn = books();
  EXPECT_EQ(*modules::enabled(conn), (Keys{"sales_tax", "purchases"}));
  // The stored 0 turns off a default, the stored 1 turns on payroll, and a key the program does
  // not know is passed over without an error.
  ASSERT_TRUE(conn.exec("INSERT INTO company_modules VALUES ('purchases', 0), ('retired_module', 1), ('payroll', 1)"));
  EXPECT_EQ(*modules::enabled(conn), (Keys{"sales_tax", "payroll"}));
}

// Keys are checked one by one in the order given, and the first failure is reported: "nope" before
// "inventory" names the unknown module, the other way round the missing requirement. A requirement
// may stand anywhere in the list, so invoice_scanning can come before purchases. Repeated keys
// count once.
TEST(Modules, SetEnabledChecksInOrderAndWritesAllOrNothing) {
  auto conn = books();
  struct Case {
    Keys keys;
    std::string failure;  // empty: succeeds
    Keys on;
  };
  for (const auto& c : std::vector<Case>{
           {{"held_pay"}, "Hold Pay for Employees needs Payroll to be turned on."},
           {{"nope", "inventory"}, "Unknown module: nope"},
           {{"inventory", "nope"}, "Inventory needs Purchases & Payables to be turned on."},
           {{"Sales"}, "Unknown module: Sales"},
           {{"inventory", "sales_tax"}, "Inventory needs Purchases & Payables to be turned on."},
           {{"invoice_scanning", "purchases"}, "", {"purchases", "invoice_scanning"}},
           {{"purchases", "invoice_scanning", "purchases"}, "", {"purchases", "invoice_scanning"}},
           {{}, "", {}},
       }) {
    // The cases share one connection, so this is what the last successful case left, or the
    // defaults at first.
    auto before = *modules::enabled(conn);
    auto result = modules::set_enabled(conn, c.keys);
    if (c.failure.empty()) {
      ASSERT_TRUE(result) << result.error().message();
      EXPECT_EQ(*result, c.on);
      // A row is written for each module, also for those turned off. With an empty list and no
      // rows, the defaults would come back on.
      EXPECT_EQ(*conn.query_int64("SELECT count(*) FROM company_modules"), 7);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), c.failure);
      EXPECT_EQ(*modules::enabled(conn), before);
    }
  }
}

TEST(Modules, HelpersRequireTheirModulesInOrder) {
  commands::AppState state;
  auto op = [](db::Connection&) -> Result<int> { return 1; };
  EXPECT_EQ(commands::with_held_pay(state, op).error().message(), "No company is open");

  // Puts a company straight into the slot, without a file. The callback returns 0 because
  // with_slot hands back its result, which is not needed here.
  state.with_slot([&](std::optional<commands::OpenCompany>& slot) {
    slot = commands::OpenCompany{"a.sqlite", books()};
    return 0;
  });
  ASSERT_TRUE(state.with_conn([](db::Connection& c) { return modules::set_enabled(c, {"sales_tax"}); }));
  EXPECT_EQ(commands::with_held_pay(state, op).error().message(),
            "Payroll is turned off for this company. Turn it on in Settings.");
  // Written by SQL because set_enabled refuses held_pay without payroll. The UPDATE finds a row
  // because the set_enabled call before it stored one for each module.
  ASSERT_TRUE(state.with_conn(
      [](db::Connection& c) { return c.execute("UPDATE company_modules SET enabled = 1 WHERE key = 'held_pay'"); }));
  // With held_pay on and payroll off the message still names Payroll, so that check does not
  // depend on the switch of held_pay.
  EXPECT_EQ(commands::with_held_pay(state, op).error().message(),
            "Payroll is turned off for this company. Turn it on in Settings.");
  // The list holds payroll alone, so this also turns off held_pay and sales_tax, which the
  // messages below rely on.
  ASSERT_TRUE(state.with_conn([](db::Connection& c) { return modules::set_enabled(c, {"payroll"}); }));
  EXPECT_EQ(commands::with_held_pay(state, op).error().message(),
            "Hold Pay for Employees is turned off for this company. Turn it on in Settings.");
  EXPECT_EQ(*commands::with_payroll(state, op), 1);
  EXPECT_EQ(commands::with_sales_tax(state, op).error().message(),
            "GST/HST is turned off for this company. Turn it on in Settings.");
}

// No open company matches no file name, but not a given one. Otherwise the names decide, and a
// mismatch comes back as an error with a message.
TEST(AppState, SameCompanyComparesTheFileNames) {
  std::optional<commands::OpenCompany> none;
  EXPECT_TRUE(commands::same_company(none, std::nullopt));
  EXPECT_FALSE(commands::same_company(none, std::string("a.sqlite")));
  std::optional<commands::OpenCompany> open = commands::OpenCompany{"a.sqlite", {}};
  EXPECT_TRUE(commands::same_company(open, std::string("a.sqlite")));
  auto other = commands::same_company(open, std::string("b.sqlite"));
  EXPECT_EQ(other.error().message(), "A different company was opened while Stripe was being contacted. Try again.");
}

TEST(AppState, AnExceptionInsideACommandLeavesTheLockUsable) {
  commands::AppState state;
  EXPECT_THROW(state.with_slot([](std::optional<commands::OpenCompany>&) -> int { throw std::runtime_error("boom"); }),
               std::runtime_error);
  // Reaching the slot again after the exception shows that it was released, and that it still
  // holds no company.
  EXPECT_FALSE(state.file());
}
