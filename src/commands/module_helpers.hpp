#pragma once
// Like AppState::with_conn, after checking that the command's module is on,
// all under one hold of the lock.
#include <initializer_list>
#include <string_view>

#include "commands/app_state.hpp"
#include "modules/modules.hpp"

namespace commands {

template <class F>
auto with_modules(AppState& state, std::initializer_list<std::string_view> keys, F&& op)
    -> std::invoke_result_t<F, db::Connection&> {
  return state.with_conn([&](db::Connection& conn) -> std::invoke_result_t<F, db::Connection&> {
    for (auto key : keys)
      if (auto on = modules::require(conn, key); !on) return std::unexpected(on.error());
    return op(conn);
  });
}

template <class F> auto with_sales(AppState& s, F&& op) { return with_modules(s, {"sales"}, std::forward<F>(op)); }
template <class F> auto with_purchases(AppState& s, F&& op) { return with_modules(s, {"purchases"}, std::forward<F>(op)); }
template <class F> auto with_inventory(AppState& s, F&& op) { return with_modules(s, {"inventory"}, std::forward<F>(op)); }
template <class F> auto with_payroll(AppState& s, F&& op) { return with_modules(s, {"payroll"}, std::forward<F>(op)); }
template <class F> auto with_held_pay(AppState& s, F&& op) { return with_modules(s, {"payroll", "held_pay"}, std::forward<F>(op)); }
template <class F> auto with_sales_tax(AppState& s, F&& op) { return with_modules(s, {"sales_tax"}, std::forward<F>(op)); }
template <class F> auto with_scanning(AppState& s, F&& op) { return with_modules(s, {"invoice_scanning"}, std::forward<F>(op)); }

}  // namespace commands
