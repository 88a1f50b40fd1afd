#include "accountant/package_csv.hpp"

#include <initializer_list>

namespace accountant {

std::string money_text(std::int64_t cents) {
  // The magnitude in unsigned arithmetic, so the smallest 64-bit value has one too.
  std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string remainder = std::to_string(magnitude % 100);
  if (remainder.size() < 2) remainder.insert(0, "0");
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + remainder;
}

namespace {

void append_field(std::string& out, const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string amount_or_empty(std::int64_t cents) { return cents == 0 ? std::string() : money_text(cents); }

// Appends one row at a time, so a large ledger never stands as rows and bytes at once.
struct CsvText {
  std::string bytes = "\xEF\xBB\xBF";
  void row(std::initializer_list<std::string> cells) { append(cells.begin(), cells.end()); }
  template <class It>
  void append(It first, It last) {
    for (It it = first; it != last; ++it) {
      if (it != first) bytes += ',';
      append_field(bytes, *it);
    }
    bytes += "\r\n";
  }
};

}  // namespace

Result<std::string> csv_bytes(std::vector<CsvRow> rows) {
  CsvText out;
  for (const auto& row : rows) out.append(row.begin(), row.end());
  return std::move(out.bytes);
}

Result<std::string> trial_balance_csv(const reports::TrialBalance& balance) {
  std::vector<CsvRow> rows;
  rows.reserve(balance.lines.size() + 4);
  rows.push_back({"Trial balance as of " + balance.as_of});
  rows.push_back({"Account", "Name", "GIFI", "Debit", "Credit"});
  for (const auto& line : balance.lines)
    rows.push_back({line.number, line.name, line.gifi_code.value_or(""), amount_or_empty(line.debit_cents),
                    amount_or_empty(line.credit_cents)});
  if (std::int64_t earlier = balance.prior_years_earnings_cents; earlier != 0) {
    // A loss sits on the debit side, as a positive amount; money_text takes the magnitude.
    std::string magnitude = money_text(earlier);
    if (earlier < 0) magnitude.erase(0, 1);
    rows.push_back(
        {"", "Earnings of earlier years", "3600", earlier < 0 ? magnitude : "", earlier > 0 ? magnitude : ""});
  }
  rows.push_back({"", "Total", "", money_text(balance.total_debit_cents), money_text(balance.total_credit_cents)});
  return csv_bytes(std::move(rows));
}

Result<std::string> ledger_csv(const std::vector<reports::LedgerAccount>& accounts) {
  CsvText out;
  out.row({"Account", "Name", "Date", "Entry", "Memo", "Description", "Debit", "Credit", "Balance"});
  for (const auto& account : accounts) {
    out.row({account.number, account.name, "", "", "Opening balance", "", "", "", money_text(account.opening_cents)});
    for (const auto& line : account.lines)
      out.row({account.number, account.name, line.date, std::to_string(line.entry_id), line.memo, line.description,
               amount_or_empty(line.debit_cents), amount_or_empty(line.credit_cents), money_text(line.balance_cents)});
    out.row({account.number, account.name, "", "", "Closing balance", "", "", "", money_text(account.closing_cents)});
  }
  return std::move(out.bytes);
}

}  // namespace accountant
