#pragma once
// A Wave export ("Export all transactions as CSV") read into memory: the transactions of
// accounting.csv with their lines, the vendors and customers, and notes for the preview.
// Nothing here touches a company file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "error.hpp"

namespace wave {

// The raw bytes of the three files an export is made of.
struct Files {
  std::string accounting;
  std::optional<std::string> vendors;
  std::optional<std::string> customers;
};

// One CSV file: the header keyed by normalised cell text, and the other records.
struct Table {
  std::unordered_map<std::string, std::size_t> header;
  std::vector<std::vector<std::string>> rows;

  static Result<Table> parse(std::string_view bytes);
  // Exact key first for every alias, then the leftmost column whose key starts with one.
  std::optional<std::size_t> column(const std::vector<std::string>& aliases) const;
};

struct Line {
  std::string account_name;
  std::string account_group;
  std::string account_type;
  std::string account_id;
  std::string description;
  std::string customer;
  std::string vendor;
  std::int64_t debit_cents = 0;
  std::int64_t credit_cents = 0;
};

struct Transaction {
  std::string id;
  std::string date;  // as read, not yet validated
  std::string description;
  std::vector<Line> lines;

  // The lines that carry an amount, or the reason the transaction can't be posted; totals
  // beyond 64 bits fail with "Amounts are too large.".
  using Checked = std::expected<std::vector<const Line*>, std::string>;
  Result<Checked> check(bool date_valid) const;
};

struct Contact {
  std::string name;
  std::optional<std::string> contact_name, email, phone, address_line1, address_line2, city, province, postal_code,
      account_number;
};

struct Export {
  std::vector<Transaction> transactions;  // never empty, in date order
  std::vector<Contact> vendors;
  std::vector<Contact> customers;
  std::vector<std::string> notes;
};

// A whole export entry can't unpack to more than this.
inline constexpr std::size_t max_entry_bytes = std::size_t{256} << 20;

Result<Files> read_files(const std::filesystem::path& path);
Result<Export> read_export(const std::filesystem::path& path);

// The contacts of vendors.csv ("vendor_name") or customers.csv ("customer_name").
Result<std::vector<Contact>> contacts(std::string_view bytes, const std::string& name_column);
// The file's contacts, then each name the file lacks (compared Unicode lower-cased), once.
std::vector<Contact> all_contacts(const std::vector<Contact>& from_file, const std::vector<std::string>& names);
std::vector<std::string> line_vendors(const std::vector<Transaction>& transactions);
std::vector<std::string> line_customers(const std::vector<Transaction>& transactions);

// Runs of white space become single spaces, none at either end.
std::string tidy(std::string_view text);

// Wave's special accounts, told by the group, type and name on their lines.
bool is_payable(std::string_view group, std::string_view type, std::string_view name);
bool is_receivable(std::string_view group, std::string_view type, std::string_view name);
bool is_sales_tax(std::string_view group, std::string_view type);
bool looks_like_card(std::string_view group, std::string_view type, std::string_view name);

}  // namespace wave
