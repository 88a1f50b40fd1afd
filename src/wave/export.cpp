// Reading accounting.csv into transactions and the contact files into contacts.
#include "wave/export.hpp"

#include <algorithm>
#include <unordered_set>

#include "money.hpp"
#include "quickbooks/amount.hpp"
#include "quickbooks/norm.hpp"
#include "text/csv_reader.hpp"
#include "text/unicode.hpp"

namespace wave {
namespace {

using quickbooks::sheet::norm;

// A column that may be missing reads as an empty cell.
struct Cells {
  const std::vector<std::string>& row;
  const std::string& operator()(std::optional<std::size_t> column) const {
    static const std::string empty;
    if (!column || *column >= row.size()) return empty;
    return row[*column];
  }
};

std::optional<std::string> present(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The first n code points of a text, the whole text when it is shorter.
std::string first_characters(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < n; ++count) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

struct AccountingColumns {
  std::optional<std::size_t> id, date, account, debit, credit, description, line_description, notes, group, type,
      account_id, customer, vendor;
};

Result<AccountingColumns> accounting_columns(const Table& table) {
  AccountingColumns c;
  c.id = table.column({"transaction id"});
  c.date = table.column({"transaction date"});
  c.account = table.column({"account name"});
  c.debit = table.column({"debit amount"});
  c.credit = table.column({"credit amount"});
  if (!c.id || !c.date || !c.account || !c.debit || !c.credit)
    return invalid(
        "That doesn't look like Wave's accounting.csv: it needs Transaction ID, Account Name, and Debit and Credit "
        "columns.");
  c.description = table.column({"transaction description"});
  c.line_description = table.column({"transaction line description"});
  c.notes = table.column({"notes / memo", "notes"});
  c.group = table.column({"account group"});
  c.type = table.column({"account type"});
  c.account_id = table.column({"account id"});
  c.customer = table.column({"customer"});
  c.vendor = table.column({"vendor"});
  return c;
}

std::optional<std::int64_t> cents(const std::string& cell) {
  if (cell.empty()) return 0;
  return quickbooks::sheet::amount(cell);
}

}  // namespace

std::string tidy(std::string_view text) {
  // Printable ASCII with single spaces between words is tidy already.
  bool plain = text.empty() || (text.front() != ' ' && text.back() != ' ');
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    auto u = static_cast<unsigned char>(text[i]);
    plain = u >= 0x20 && u <= 0x7E && !(u == ' ' && text[i + 1] == ' ');
  }
  return plain ? std::string(text) : text::collapse_white_space(text);
}

Result<Table> Table::parse(std::string_view bytes) {
  auto records = csv::read_cells(bytes);
  if (!records) return invalid("Couldn't read the Wave export: " + records.error().message());
  Table table;
  if (records->empty()) return table;
  auto& first = records->front();
  for (std::size_t i = 0; i < first.size(); ++i) table.header[norm(first[i])] = i;
  table.rows.assign(std::make_move_iterator(records->begin() + 1), std::make_move_iterator(records->end()));
  return table;
}

std::optional<std::size_t> Table::column(const std::vector<std::string>& aliases) const {
  for (const auto& alias : aliases)
    if (auto found = header.find(alias); found != header.end()) return found->second;
  for (const auto& alias : aliases) {
    std::optional<std::size_t> leftmost;
    for (const auto& [key, index] : header)
      if (key.starts_with(alias) && (!leftmost || index < *leftmost)) leftmost = index;
    if (leftmost) return leftmost;
  }
  return std::nullopt;
}

Result<Export> read_export(const std::filesystem::path& path) {
  BEX_ASSIGN(auto files, read_files(path));
  BEX_ASSIGN(auto table, Table::parse(files.accounting));
  files.accounting = std::string();
  BEX_ASSIGN(auto col, accounting_columns(table));

  Export out;
  std::unordered_map<std::string, std::size_t> by_id;
  std::size_t unreadable = 0;
  for (const auto& row : table.rows) {
    Cells cell{row};
    const std::string& id = cell(col.id);
    std::string account = tidy(cell(col.account));
    if (id.empty() || account.empty()) continue;
    auto debit = cents(cell(col.debit));
    auto credit = cents(cell(col.credit));
    if (!debit || !credit) {
      ++unreadable;
      continue;
    }
    BEX_ASSIGN(std::int64_t net, money::sub(*debit, *credit));
    if (net == INT64_MIN) return fail(money::too_large());
    auto [found, added] = by_id.try_emplace(id, out.transactions.size());
    if (added) {
      Transaction t;
      t.id = id;
      t.date = first_characters(cell(col.date), 10);
      t.description = tidy(cell(col.description));
      if (t.description.empty()) t.description = tidy(cell(col.notes));
      out.transactions.push_back(std::move(t));
    }
    Line line;
    line.account_name = std::move(account);
    line.account_group = tidy(cell(col.group));
    line.account_type = tidy(cell(col.type));
    line.account_id = tidy(cell(col.account_id));
    line.description = tidy(cell(col.line_description));
    line.customer = tidy(cell(col.customer));
    line.vendor = tidy(cell(col.vendor));
    line.debit_cents = net > 0 ? net : 0;
    line.credit_cents = net < 0 ? -net : 0;
    out.transactions[found->second].lines.push_back(std::move(line));
  }
  if (unreadable > 0)
    out.notes.push_back(std::to_string(unreadable) + " line(s) had amounts that couldn't be read and were left out.");
  if (out.transactions.empty()) return invalid("No transactions were found in the Wave export.");
  std::stable_sort(out.transactions.begin(), out.transactions.end(),
                   [](const Transaction& a, const Transaction& b) { return a.date < b.date; });
  if (files.vendors) {
    BEX_ASSIGN(out.vendors, contacts(*files.vendors, "vendor_name"));
  }
  if (files.customers) {
    BEX_ASSIGN(out.customers, contacts(*files.customers, "customer_name"));
  }
  return out;
}

Result<std::vector<Contact>> contacts(std::string_view bytes, const std::string& name_column) {
  BEX_ASSIGN(auto table, Table::parse(bytes));
  std::vector<Contact> out;
  auto name = table.column({name_column, "name"});
  if (!name) return out;
  auto first = table.column({"contact_first_name"}), last = table.column({"contact_last_name"}),
       email = table.column({"email"}), phone = table.column({"phone"}), mobile = table.column({"mobile"}),
       line1 = table.column({"address_line_1"}), line2 = table.column({"address_line_2"}),
       city = table.column({"city"}), province = table.column({"province/state"}),
       postal = table.column({"postal_code/zip_code"}), account = table.column({"account_number"});
  for (const auto& row : table.rows) {
    Cells cell{row};
    Contact c;
    c.name = tidy(cell(name));
    if (c.name.empty()) continue;
    c.contact_name = present(tidy(cell(first) + " " + cell(last)));
    c.email = present(tidy(cell(email)));
    c.phone = present(tidy(cell(phone)));
    if (!c.phone) c.phone = present(tidy(cell(mobile)));
    c.address_line1 = present(tidy(cell(line1)));
    c.address_line2 = present(tidy(cell(line2)));
    c.city = present(tidy(cell(city)));
    c.province = present(tidy(cell(province)));
    c.postal_code = present(tidy(cell(postal)));
    c.account_number = present(tidy(cell(account)));
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Contact> all_contacts(const std::vector<Contact>& from_file, const std::vector<std::string>& names) {
  std::unordered_set<std::string> seen;
  for (const auto& c : from_file) seen.insert(text::lower_full(c.name));
  std::vector<Contact> out = from_file;
  for (const auto& name : names) {
    if (name.empty()) continue;
    if (seen.insert(text::lower_full(name)).second) out.push_back(Contact{.name = name});
  }
  return out;
}

namespace {
template <class Field>
std::vector<std::string> line_names(const std::vector<Transaction>& transactions, Field field) {
  std::vector<std::string> out;
  for (const auto& t : transactions)
    for (const auto& line : t.lines)
      if (!(line.*field).empty()) out.push_back(line.*field);
  return out;
}
}  // namespace

std::vector<std::string> line_vendors(const std::vector<Transaction>& transactions) {
  return line_names(transactions, &Line::vendor);
}

std::vector<std::string> line_customers(const std::vector<Transaction>& transactions) {
  return line_names(transactions, &Line::customer);
}

Result<Transaction::Checked> Transaction::check(bool date_valid) const {
  using Reason = std::unexpected<std::string>;
  if (!date_valid) return Checked(Reason("its date couldn't be read"));
  std::vector<const Line*> out;
  money::Sum debits, credits;
  for (const auto& line : lines) {
    if (line.debit_cents == 0 && line.credit_cents == 0) continue;
    out.push_back(&line);
    debits += line.debit_cents;
    credits += line.credit_cents;
  }
  BEX_TRY(debits.value());
  BEX_TRY(credits.value());
  if (out.empty() || debits.total() == 0) return Checked(Reason("it has no amounts"));
  if (debits.total() != credits.total()) return Checked(Reason("its debits and credits don't match"));
  return Checked(std::move(out));
}

namespace {
bool contains_any(const std::string& text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != std::string::npos; });
}
}  // namespace

bool is_payable(std::string_view group, std::string_view type, std::string_view name) {
  return norm(group) == "liability" && (norm(type) == "system payable bill" || norm(name) == "accounts payable");
}

bool is_receivable(std::string_view group, std::string_view type, std::string_view name) {
  return norm(group) == "asset" && (norm(type) == "system receivable invoice" || norm(name) == "accounts receivable");
}

bool is_sales_tax(std::string_view group, std::string_view type) {
  return norm(group) == "liability" && norm(type).find("sales tax") != std::string::npos;
}

bool looks_like_card(std::string_view group, std::string_view type, std::string_view name) {
  return norm(group) == "asset" && norm(type) == "cash and bank" &&
         contains_any(norm(name), {"visa", "mastercard", "master card", "amex", "american express", "credit card"});
}

}  // namespace wave
