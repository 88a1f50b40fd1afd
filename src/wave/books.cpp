// What the preview and the import share: the transaction check with its dates, the open
// balances, and what the books already hold from Wave.
#include <algorithm>
#include <unordered_map>

#include "accountant/copy_base.hpp"
#include "db/connection.hpp"
#include "db/rows.hpp"
#include "money.hpp"
#include "text/unicode.hpp"
#include "wave/plan.hpp"

namespace wave {

Result<Transaction::Checked> Checker::check(const Transaction& t) {
  auto known = valid_dates_.find(t.date);
  if (known == valid_dates_.end()) {
    BEX_ASSIGN(bool valid, db::is_valid_date(conn_, t.date));
    known = valid_dates_.emplace(t.date, valid).first;
  }
  return t.check(known->second);
}

namespace {

// Sums per exact name, in the order names are first met.
class Totals {
public:
  Status add(const std::string& name, std::int64_t debit, std::int64_t credit) {
    BEX_ASSIGN(auto net, money::sub(debit, credit));
    auto [found, added] = at_.try_emplace(name, list_.size());
    if (added) list_.push_back({name, 0});
    BEX_ASSIGN(list_[found->second].amount_cents, money::add(list_[found->second].amount_cents, net));
    return {};
  }
  std::vector<OpenBalance> sorted() && {
    std::erase_if(list_, [](const OpenBalance& b) { return b.amount_cents == 0; });
    std::vector<std::pair<std::string, OpenBalance>> keyed;
    keyed.reserve(list_.size());
    for (auto& b : list_) keyed.emplace_back(text::lower_full(b.name), std::move(b));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<OpenBalance> out;
    out.reserve(keyed.size());
    for (auto& [key, b] : keyed) out.push_back(std::move(b));
    return out;
  }

private:
  std::unordered_map<std::string, std::size_t> at_;
  std::vector<OpenBalance> list_;
};

}  // namespace

Result<OpenBalances> open_balances(db::Connection& conn, const std::vector<Transaction>& transactions) {
  Checker checker(conn);
  Totals vendors, customers;
  for (const auto& t : transactions) {
    BEX_ASSIGN(auto checked, checker.check(t));
    if (!checked) continue;
    for (const auto& line : t.lines) {
      if (!line.vendor.empty() && is_payable(line.account_group, line.account_type, line.account_name))
        BEX_TRY(vendors.add(line.vendor, line.credit_cents, line.debit_cents));
      if (!line.customer.empty() && is_receivable(line.account_group, line.account_type, line.account_name))
        BEX_TRY(customers.add(line.customer, line.debit_cents, line.credit_cents));
    }
  }
  return OpenBalances{std::move(vendors).sorted(), std::move(customers).sorted()};
}

Result<std::unordered_set<std::string>> imported_ids(db::Connection& conn) {
  std::unordered_set<std::string> out;
  BEX_ASSIGN(auto stmt, db::rows::bound(conn, "SELECT transaction_id FROM wave_imports"));
  BEX_TRY(stmt.each([&](db::Statement& row) -> Status {
    BEX_ASSIGN(auto id, db::rows::text(row, 0));
    out.insert(std::move(id));
    return {};
  }));
  return out;
}

Result<bool> name_exists(db::Connection& conn, std::string_view table, std::string_view name) {
  const std::string sql = table == "vendors" ? "SELECT EXISTS (SELECT 1 FROM vendors WHERE name = ?1 COLLATE NOCASE)"
                                             : "SELECT EXISTS (SELECT 1 FROM customers WHERE name = ?1 COLLATE NOCASE)";
  BEX_ASSIGN(auto found, db::rows::aggregate(conn, sql, text::trim_white_space(name)));
  return found != 0;
}

Status refuse_in_accountant_copy(db::Connection& conn) {
  BEX_ASSIGN(bool copy, accountant::is_copy(conn));
  if (copy) return invalid("Importing from Wave isn't available in an accountant's copy.");
  return {};
}

}  // namespace wave
