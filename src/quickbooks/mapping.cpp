/*
 * Decides whether an imported account goes to one already in the chart or becomes a new one, and
 * finds the plan row a trial-balance line belongs to. map_account asks match for a chart account;
 * when there is none and the type is known, it proposes a number and records it in the caller's
 * UsedNumbers, so the order of calls affects the proposals. RowFinder holds positions, not
 * pointers, so the row vector may grow, but rows must not be moved or removed while a finder is in
 * use.
 */
#include "quickbooks/mapping.hpp"

#include "json/write.hpp"

namespace quickbooks {
namespace {

struct TypeRow {
  std::string_view qb_type, account_type;
};
// Keys are compared with sheet::norm output, so they must be lowercase with single spaces or they
// would never match.
constexpr TypeRow type_table[] = {
    {"bank", "asset"},
    {"accounts receivable (a/r)", "asset"},
    {"accounts receivable", "asset"},
    {"other current assets", "asset"},
    {"other current asset", "asset"},
    {"fixed assets", "asset"},
    {"fixed asset", "asset"},
    {"property, plant and equipment", "asset"},
    {"other assets", "asset"},
    {"other asset", "asset"},
    {"accounts payable (a/p)", "liability"},
    {"accounts payable", "liability"},
    {"credit card", "liability"},
    {"other current liabilities", "liability"},
    {"other current liability", "liability"},
    {"long term liabilities", "liability"},
    {"long-term liabilities", "liability"},
    {"long term liability", "liability"},
    {"non-current liabilities", "liability"},
    {"equity", "equity"},
    {"income", "revenue"},
    {"other income", "revenue"},
    {"cost of goods sold", "cost_of_sales"},
    {"cost of sales", "cost_of_sales"},
    {"expenses", "expense"},
    {"expense", "expense"},
    {"other expense", "expense"},
    {"other expenses", "expense"},
};

struct FixedName {
  std::string_view name, number;
};
// Several names may share a number. A row has effect only when the chart has an account with that
// number; otherwise match goes on to its later steps.
constexpr FixedName fixed_names[] = {
    {"retained earnings", "3100"}, {"opening balance equity", "3900"}, {"inventory asset", "1200"},
    {"inventory", "1200"},         {"gst/hst payable", "2100"},        {"hst payable", "2100"},
    {"gst payable", "2100"},       {"gst/hst collected", "2100"},      {"undeposited funds", "1000"},
};

std::optional<std::string_view> fixed_number(const std::string& normalised) {
  for (const auto& row : fixed_names)
    if (row.name == normalised) return row.number;
  return std::nullopt;
}

// The first hit wins, in this order: payable or receivable type, fixed name, the account's own
// number, own name. The first two ignore `type`: "Inventory" numbered 1310 goes to chart account
// 1200, if there is one, before 1310 is tried. The pointer returned points into `chart`.
const Existing* match(const reports::QbAccount& account, const std::optional<std::string>& type, const Chart& chart) {
  const std::string own = sheet::norm(account.name), full = sheet::norm(account.qb_name);
  const std::string qbtype = sheet::norm(account.qb_type);
  // Payables and receivables by type; with no such account the fixed names are passed over too.
  std::optional<std::string_view> by_type;
  // A prefix test, so that "accounts payable (a/p)" is caught too.
  if (qbtype.starts_with("accounts payable")) by_type = "2000";
  if (qbtype.starts_with("accounts receivable")) by_type = "1100";
  bool skip_fixed = false;
  if (by_type) {
    if (const auto* found = chart.by_number(*by_type)) return found;
    skip_fixed = true;
  }
  if (!skip_fixed) {
    auto fixed = fixed_number(own);
    if (!fixed) fixed = fixed_number(full);
    if (fixed)
      if (const auto* found = chart.by_number(*fixed)) return found;
  }
  // The same number with another type is not a match: an expense numbered 5000 passes over a
  // revenue account 5000 and falls through to the name. With no type given, the number alone
  // decides.
  if (account.number)
    if (const auto* found = chart.by_number(*account.number); found && (!type || found->type == *type)) return found;
  // Accounts can share a name, so the first in chart order with a fitting type is taken.
  if (const auto* positions = chart.by_name(own))
    for (auto position : *positions) {
      const auto& candidate = chart.accounts()[position];
      if (!type || candidate.type == *type) return &candidate;
    }
  return nullptr;
}

struct OwnName {
  std::string normalised;
  std::optional<std::string> number;
};

// "Expenses:6420 Printing" gives "printing" and 6420: the parents are cut off first, then the
// number, then the name is normalised.
OwnName own_name(std::string_view name) {
  auto split = reports::split_number(reports::own_segment(name));
  return {sheet::norm(split.name), std::move(split.number)};
}

}  // namespace

Json to_json(const AccountMap& row) {
  return json_write::Record(7)
      .add("qbName", row.qb_name)
      .add("qbType", row.qb_type)
      .add("existingId", row.existing_id)
      .add("newNumber", row.new_number)
      .add("newName", row.new_name)
      .add("accountType", row.account_type)
      .add("balanceCents", row.balance_cents);
}

// The keys must stay the same as in to_json above, so that a written row can be read back.
json_read::Read<void> read_record(const Json& value, AccountMap& out) {
  return json_read::Fields(value, "struct AccountMap")
      .get("qbName", out.qb_name)
      .get("qbType", out.qb_type)
      .get("existingId", out.existing_id)
      .get("newNumber", out.new_number)
      .get("newName", out.new_name)
      .get("accountType", out.account_type)
      .get("balanceCents", out.balance_cents)
      .done();
}

// The whole text must equal a key after normalising; "Bank" gives asset, while "Bank account"
// gives none.
std::optional<std::string> account_type_for(std::string_view qb_type) {
  const std::string key = sheet::norm(qb_type);
  for (const auto& row : type_table)
    if (row.qb_type == key) return std::string(row.account_type);
  return std::nullopt;
}

Chart::Chart(std::vector<Existing> accounts) : accounts_(std::move(accounts)) {
  for (std::size_t i = 0; i < accounts_.size(); ++i) {
    // emplace keeps the first account when a number occurs twice; the names below keep every
    // position.
    numbers_.emplace(accounts_[i].number, i);
    names_[sheet::norm(accounts_[i].name)].push_back(i);
  }
}

// The pointer stays valid as long as this Chart, whose accounts aren't changed after construction.
const Existing* Chart::by_number(std::string_view number) const {
  auto found = numbers_.find(std::string(number));
  return found == numbers_.end() ? nullptr : &accounts_[found->second];
}

const std::vector<std::size_t>* Chart::by_name(const std::string& normalised) const {
  auto found = names_.find(normalised);
  return found == names_.end() ? nullptr : &found->second;
}

AccountMap map_account(const reports::QbAccount& account, const std::optional<std::string>& account_type,
                       const Chart& chart, UsedNumbers& used) {
  AccountMap row;
  row.qb_name = account.qb_name;
  if (!account.qb_type.empty()) row.qb_type = account.qb_type;
  row.new_name = account.name;
  row.account_type = account_type.value_or("");
  const Existing* found = match(account, account_type, chart);
  if (found) row.existing_id = found->id;
  // Without a type no number can be picked, so new_number stays empty, as it does for a matched
  // account.
  if (account_type && !found) {
    // The account's own number is kept only while free: if two unmatched accounts carry 6420, the
    // second gets one from free_number.
    if (account.number && !used.contains(*account.number))
      row.new_number = *account.number;
    else
      row.new_number = free_number(*account_type, used);
    if (!row.new_number.empty()) used.insert(row.new_number);
  }
  return row;
}

RowFinder::RowFinder(const std::vector<AccountMap>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) add(rows[i], i);
}

// `position` must be the row's index in the caller's vector. For equal whole names the first row
// stays in whole_, while own_ collects them all.
void RowFinder::add(const AccountMap& row, std::size_t position) {
  whole_.emplace(sheet::norm(row.qb_name), position);
  auto own = own_name(row.qb_name);
  own_[own.normalised].push_back({position, std::move(own.number)});
}

// For a row "Expenses:6420 Printing", the line "Printing" matches by own name because it has no
// number to disagree; "6421 Printing" finds nothing.
std::optional<std::size_t> RowFinder::find(std::string_view line_name) const {
  if (auto found = whole_.find(sheet::norm(line_name)); found != whole_.end()) return found->second;
  auto line = own_name(line_name);
  auto candidates = own_.find(line.normalised);
  if (candidates == own_.end()) return std::nullopt;
  for (const auto& candidate : candidates->second)
    if (!line.number || !candidate.number || *line.number == *candidate.number) return candidate.position;
  return std::nullopt;
}

// Builds the whole index for one look-up; for many lines, keep a RowFinder.
std::optional<std::size_t> find_map(const std::vector<AccountMap>& rows, std::string_view line_name) {
  return RowFinder(rows).find(line_name);
}

// The empty type makes map_account leave qb_type unset.
reports::QbAccount account_from_line(std::string_view line_name) {
  auto split = reports::split_number(reports::own_segment(line_name));
  return {std::string(line_name), std::move(split.name), "", std::move(split.number), std::nullopt};
}

}  // namespace quickbooks
