#pragma once
// Like AppState::with_conn, after checking that the command's module is on,
// all under one hold of the lock.
#include <initializer_list>
#include <span>
#include <string_view>

#include "commands/app_state.hpp"
#include "modules/modules.hpp"

namespace commands {

// The optional module a command needs switched on; held pay needs payroll as well.
enum class ModuleNeed { none, sales, purchases, inventory, payroll, held_pay, sales_tax, scanning };

// The module keys to check for a need, in the order they are checked.
inline std::span<const std::string_view> module_keys(ModuleNeed need) {
  static constexpr std::string_view sales[] = {"sales"};
  static constexpr std::string_view purchases[] = {"purchases"};
  static constexpr std::string_view inventory[] = {"inventory"};
  static constexpr std::string_view payroll[] = {"payroll"};
  static constexpr std::string_view held_pay[] = {"payroll", "held_pay"};
  static constexpr std::string_view sales_tax[] = {"sales_tax"};
  static constexpr std::string_view scanning[] = {"invoice_scanning"};
  switch (need) {
    case ModuleNeed::none: return {};
    case ModuleNeed::sales: return sales;
    case ModuleNeed::purchases: return purchases;
    case ModuleNeed::inventory: return inventory;
    case ModuleNeed::payroll: return payroll;
    case ModuleNeed::held_pay: return held_pay;
    case ModuleNeed::sales_tax: return sales_tax;
    case ModuleNeed::scanning: return scanning;
  }
  return {};
}

template <class F>
auto with_modules(AppState& state, std::span<const std::string_view> keys, F&& op)
    -> std::invoke_result_t<F, db::Connection&> {
  return state.with_conn([&](db::Connection& conn) -> std::invoke_result_t<F, db::Connection&> {
    for (auto key : keys)
      if (auto on = modules::require(conn, key); !on) return std::unexpected(on.error());
    return op(conn);
  });
}

template <class F>
auto with_modules(AppState& state, std::initializer_list<std::string_view> keys, F&& op) {
  return with_modules(state, std::span<const std::string_view>(keys.begin(), keys.size()), std::forward<F>(op));
}

template <class F>
auto with_module(AppState& state, ModuleNeed need, F&& op) {
  return with_modules(state, module_keys(need), std::forward<F>(op));
}

template <class F>
auto with_sales(AppState& s, F&& op) {
  return with_module(s, ModuleNeed::sales, std::forward<F>(op));
}
template <class F>
auto with_purchases(AppState& s, F&& op) {
  return with_module(s, ModuleNeed::purchases, std::forward<F>(op));
}
template <class F>
auto with_inventory(AppState& s, F&& op) {
  return with_module(s, ModuleNeed::inventory, std::forward<F>(op));
}
template <class F>
auto with_payroll(AppState& s, F&& op) {
  return with_module(s, ModuleNeed::payroll, std::forward<F>(op));
}
template <class F>
auto with_held_pay(AppState& s, F&& op) {
  return with_module(s, ModuleNeed::held_pay, std::forward<F>(op));
}
template <class F>
auto with_sales_tax(AppState& s, F&& op) {
  return with_module(s, ModuleNeed::sales_tax, std::forward<F>(op));
}
template <class F>
auto with_scanning(AppState& s, F&& op) {
  return with_module(s, ModuleNeed::scanning, std::forward<F>(op));
}

}  // namespace commands
