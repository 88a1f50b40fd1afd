#pragma once
// Bills and vendor credit notes: their lines, reading them, and saving, posting, changing
// and voiding them. A credit note is stored like a bill, with positive amounts, and posts the
// mirror of a bill's entry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"
#include "ledger/entries.hpp"
#include "payables/allocations.hpp"

namespace payables::bills {

struct BillLineInput {
  std::optional<std::int64_t> account_id;
  std::string description;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> tax_code_id;
  std::optional<std::int64_t> tax_cents;  // none: worked out from the rate
  std::optional<std::int64_t> item_id;
  std::optional<std::int64_t> quantity;  // hundredths
  std::optional<std::int64_t> unit_price_cents;
};

struct BillInput {
  std::optional<std::int64_t> id;  // none for a new bill
  std::int64_t vendor_id = 0;
  bool is_credit = false;
  std::optional<std::string> bill_number;
  std::string bill_date;
  std::string due_date;
  std::string memo;
  std::vector<BillLineInput> lines;
};

// A line once checked, with its amount and tax worked out.
struct CheckedLine {
  std::optional<std::int64_t> account_id;
  std::optional<std::int64_t> tax_code_id;
  std::optional<std::int64_t> tax_account_id;  // the code's paid account
  std::optional<std::int64_t> item_id;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> unit_price_cents;
  std::string description;
  std::int64_t amount_cents = 0;
  std::int64_t tax_cents = 0;
};

struct Bill {
  std::int64_t id = 0;
  std::int64_t vendor_id = 0;
  std::string vendor_name;
  bool is_credit = false;
  bool is_opening = false;
  std::optional<std::string> bill_number;
  std::string bill_date;
  std::string due_date;
  std::string memo;
  std::string status;  // "draft", "posted" or "voided"
  std::int64_t subtotal_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t total_cents = 0;
  std::int64_t applied_cents = 0;
  std::int64_t balance_cents = 0;
  std::optional<std::int64_t> journal_entry_id;
};

struct BillLine {
  std::optional<std::int64_t> account_id;
  std::optional<std::string> account_number;
  std::optional<std::string> account_name;
  std::string description;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> tax_code_id;
  std::optional<std::string> tax_code;
  std::int64_t tax_cents = 0;
  std::optional<std::int64_t> item_id;
  std::optional<std::string> item_name;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> unit_price_cents;
};

struct BillDetail {
  Bill bill;
  std::vector<BillLine> lines;
  std::vector<allocations::Application> applications;
};

// One unpaid bill, or a credit the vendor owes when negative, from before the books started.
struct OpeningBalance {
  std::int64_t vendor_id = 0;
  std::optional<std::string> bill_number;
  std::string bill_date;
  std::string due_date;
  std::int64_t amount_cents = 0;
};

// Reading.
Result<Bill> bill_from_row(const db::Statement& row);
Result<std::vector<Bill>> list(db::Connection& conn, std::optional<std::int64_t> vendor_id);
Result<BillDetail> get(db::Connection& conn, std::int64_t id);

// One line checked and worked out; `number` counts from 1 and only names the line in messages.
Result<CheckedLine> check_line(db::Connection& conn, const BillLineInput& line, std::size_t number,
                               std::string_view bill_date, bool sales_tax_on, bool inventory_on);

// Saving and posting. save_in runs in its caller's transaction; save in one of its own.
Result<std::int64_t> save_in(db::Connection& conn, const BillInput& input, bool post, bool opening);
Result<std::int64_t> save(db::Connection& conn, const BillInput& input, bool post);
// The entry of a bill (sign +1) or credit note (sign −1); reads only the id of account 2000.
Result<ledger::NewJournalEntry> journal_entry(db::Connection& conn, const std::string& bill_date,
                                              const std::string& memo, const std::string& vendor_name,
                                              const std::vector<CheckedLine>& lines, std::int64_t total_cents,
                                              int sign);
// Opening bills and credit notes against one account, posted; the ids in row order. _in runs
// in its caller's transaction (the imports), create_opening in one of its own, all or nothing.
Result<std::vector<std::int64_t>> create_opening_in(db::Connection& conn, std::int64_t account_id,
                                                    const std::vector<OpeningBalance>& rows);
Result<std::vector<std::int64_t>> create_opening(db::Connection& conn, std::int64_t account_id,
                                                 const std::vector<OpeningBalance>& rows);
// Whether a posted bill may be changed: unlocked, not reconciled, and staying with its vendor
// while anything is applied to it.
Status check_changeable(db::Connection& conn, std::int64_t bill_id, std::int64_t entry_id,
                        std::int64_t stored_vendor_id, std::int64_t new_vendor_id, std::string_view kind_word);
// Reverses a posted bill's entry and marks the bill voided, in a transaction of its own.
Status void_bill(db::Connection& conn, std::int64_t id);

}  // namespace payables::bills
