// The Account List and Trial Balance readers, and the helpers every reader shares.
#include <algorithm>

#include "money.hpp"
#include "quickbooks/reports.hpp"
#include "text/unicode.hpp"

namespace quickbooks::reports {
namespace {

using sheet::ColumnWanted;

// The order is fixed by account_list, which reads account, type, number and description as col[0]
// to col[3]; put a new column at the end.
const std::vector<ColumnWanted>& account_list_columns() {
  static const std::vector<ColumnWanted> wanted = {
      {{"account", "account name", "name", "full name"}, true},
      {{"type", "account type"}, true},
      {{"account #", "account number", "number", "acct #", "acct. #", "account no."}, false},
      {{"description"}, false},
  };
  return wanted;
}

// trial_balance reads these by position: debit, credit, then the account, which may be absent.
const std::vector<ColumnWanted>& trial_balance_columns() {
  static const std::vector<ColumnWanted> wanted = {
      {{"debit"}, true},
      {{"credit"}, true},
      {{"account", "account name"}, false},
  };
  return wanted;
}

// One to ten characters, starting with a digit, then ASCII letters, digits, hyphens or dots:
// "6420-A" passes, "A100" doesn't.
bool number_shaped(std::string_view candidate) {
  if (candidate.empty() || candidate.size() > 10 || candidate[0] < '0' || candidate[0] > '9') return false;
  return std::all_of(candidate.begin(), candidate.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
  });
}

// Cells are joined with ", " because a date can be spread over two of them: "As of December 31"
// and "2024" leave "December 31, 2024" to be parsed.
std::optional<std::string> as_of_date(const sheet::Row& row) {
  std::string joined;
  for (const auto& cell : row) {
    if (cell.empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += cell;
  }
  // Lowercasing only ASCII letters keeps every byte in place, so the offset found in `lower` is
  // also right in `joined`.
  std::string lower = joined;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto at = lower.find("as of");
  if (at == std::string::npos) return std::nullopt;
  return sheet::date(text::trim_white_space(std::string_view(joined).substr(at + 5)), false);
}

}  // namespace

Error wrong_report(std::string_view report, std::string_view reason) {
  return Error::invalid("That file doesn't look like the " + std::string(report) + " report (" + std::string(reason) +
                        "). Check you picked the right file.");
}

// "Expenses:Office:6420 Printing" gives "6420 Printing"; a name ending in a colon gives an empty
// string.
std::string own_segment(std::string_view qb_name) {
  auto colon = qb_name.rfind(':');
  return text::trim_white_space(colon == std::string_view::npos ? qb_name : qb_name.substr(colon + 1));
}

// Only the first word can be the number, and something must follow it, so "6420" alone stays a
// name.
NumberAndName split_number(std::string_view raw) {
  std::string text = text::trim_white_space(raw);
  auto space = text.find(' ');
  if (space != std::string::npos) {
    std::string candidate = text.substr(0, space);
    std::string name = text::trim_white_space(std::string_view(text).substr(space + 1));
    if (number_shaped(candidate) && !name.empty()) return {std::move(candidate), std::move(name)};
  }
  return {std::nullopt, std::move(text)};
}

bool is_total(std::string_view text) {
  // norm leaves no space at the end, so the prefix "total " matches only when another word
  // follows.
  std::string n = sheet::norm(text);
  return n == "total" || n.starts_with("total ");
}

Result<AccountList> account_list(const sheet::Rows& rows) {
  auto header = sheet::find_header(rows, account_list_columns());
  if (!header) return fail(wrong_report("Account List", "it needs Account and Type columns"));
  const auto& col = header->columns;
  AccountList out;
  for (std::size_t r = header->row + 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    const std::string& account = sheet::at(row, col[0]);
    const std::string& type = sheet::at(row, col[1]);
    // Rows lacking a type or an account name, and total rows, are not accounts.
    if (type.empty() || account.empty() || is_total(account)) continue;
    auto [number, name] = split_number(own_segment(account));
    // A filled number column wins over a number in front of the name, which has been cut from the
    // name either way.
    if (std::string listed = text::trim_white_space(sheet::at(row, col[2])); !listed.empty()) number = listed;
    std::optional<std::string> description;
    if (std::string d = text::trim_white_space(sheet::at(row, col[3])); !d.empty()) description = d;
    out.accounts.push_back({account, std::move(name), type, std::move(number), std::move(description)});
  }
  if (out.accounts.empty()) return fail(wrong_report("Account List", "no accounts were found in it"));
  return out;
}

Result<TrialBalance> trial_balance(const sheet::Rows& rows) {
  auto header = sheet::find_header(rows, trial_balance_columns());
  if (!header) return fail(wrong_report("Trial Balance", "it needs Debit and Credit columns"));
  const auto& col = header->columns;
  // When no heading names the account column, the first column is used.
  const std::size_t account_column = col[2].value_or(0);
  TrialBalance out;
  // Only rows above the header are searched, up to the first that yields a date.
  for (std::size_t r = 0; r < header->row && !out.as_of; ++r) out.as_of = as_of_date(rows[r]);
  for (std::size_t r = header->row + 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    // Guards the direct index below, which a short row would overrun.
    if (row.size() <= account_column) continue;
    const std::string& account = row[account_column];
    if (account.empty() || is_total(account)) continue;
    // A cell that doesn't read as an amount counts as zero.
    std::int64_t debit = sheet::amount(sheet::at(row, col[0])).value_or(0);
    std::int64_t credit = sheet::amount(sheet::at(row, col[1])).value_or(0);
    std::int64_t net;
    // INT64_MIN is refused as well because -net below would overflow.
    if (__builtin_sub_overflow(debit, credit, &net) || net == INT64_MIN) return fail(money::too_large());
    if (net == 0) continue;
    // Each line keeps one side only: a debit of 10000 and a credit of 3000 become a debit of 7000.
    // Lines that net to zero were dropped above.
    out.lines.push_back({account, net > 0 ? net : 0, net < 0 ? -net : 0});
  }
  // A file with a fitting header but no balances is also reported as the wrong report.
  if (out.lines.empty()) return fail(wrong_report("Trial Balance", "no balances were found in it"));
  return out;
}

}  // namespace quickbooks::reports
