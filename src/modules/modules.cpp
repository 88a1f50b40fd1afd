#include "modules/modules.hpp"

#include <algorithm>
#include <map>

namespace modules {
namespace {

constexpr std::string_view needs_purchases[] = {"purchases"};
constexpr std::string_view needs_payroll[] = {"payroll"};

constexpr Module modules_table[] = {
    {"sales_tax", "GST/HST", {}, true},
    {"purchases", "Purchases & Payables", {}, true},
    {"sales", "Sales & Invoicing", {}, false},
    {"inventory", "Inventory", needs_purchases, false},
    {"invoice_scanning", "Invoice Scanning", needs_purchases, false},
    {"payroll", "Payroll", {}, false},
    {"held_pay", "Hold Pay for Employees", needs_payroll, false},
};

}  // namespace

std::span<const Module> table() { return modules_table; }

Result<const Module*> find(std::string_view key) {
  for (const auto& m : modules_table)
    if (m.key == key) return &m;
  return invalid("Unknown module: " + std::string(key));
}

Result<std::vector<std::string>> enabled(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT key, enabled FROM company_modules"));
  std::map<std::string, bool> stored;
  BEX_TRY(stmt.each([&](db::Statement& row) { stored[row.text(0)] = row.int64(1) != 0; }));
  std::vector<std::string> on;
  for (const auto& m : modules_table) {
    auto it = stored.find(std::string(m.key));
    if (it == stored.end() ? m.on_by_default : it->second) on.emplace_back(m.key);
  }
  return on;
}

Status require(db::Connection& conn, std::string_view key) {
  BEX_ASSIGN(auto on, enabled(conn));
  if (std::find(on.begin(), on.end(), key) != on.end()) return {};
  BEX_ASSIGN(const Module* module, find(key));
  return invalid(std::string(module->name) + " is turned off for this company. Turn it on in Settings.");
}

Result<std::vector<std::string>> set_enabled(db::Connection& conn, const std::vector<std::string>& keys) {
  auto chosen = [&](std::string_view key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
  for (const auto& key : keys) {
    BEX_ASSIGN(const Module* module, find(key));
    for (auto needed : module->requires_keys) {
      if (chosen(needed)) continue;
      BEX_ASSIGN(const Module* required, find(needed));
      return invalid(std::string(module->name) + " needs " + std::string(required->name) + " to be turned on.");
    }
  }
  BEX_TRY(db::in_transaction(conn, [&](db::Connection& c) -> Status {
    for (const auto& m : modules_table) {
      BEX_TRY(
          c.execute("INSERT INTO company_modules (key, enabled) VALUES (?1, ?2) "
                    "ON CONFLICT(key) DO UPDATE SET enabled = excluded.enabled",
                    m.key, chosen(m.key) ? 1 : 0));
    }
    return {};
  }));
  return enabled(conn);
}

}  // namespace modules
