#pragma once
// Stock counts: what was on the shelves on one date, valued at cost. Posting a count sets
// Inventory (1200) to the counted value with one entry against 5100; a voided count's entry is
// reversed, latest count first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"

namespace inventory {

struct CountLineInput {
  std::optional<std::int64_t> item_id;  // none for a lump-sum line
  std::string description;
  std::optional<std::int64_t> quantity;  // hundredths
  std::optional<std::int64_t> unit_cost_cents;
  std::optional<std::int64_t> value_cents;  // used unless quantity and unit cost are both given
};

struct CountInput {
  std::optional<std::int64_t> id;  // the draft to save again
  std::string date;
  std::string memo;
  std::vector<CountLineInput> lines;
};

struct Count {
  std::int64_t id = 0;
  std::string date;
  std::string memo;
  std::string status;  // "draft", "posted" or "voided"
  std::int64_t value_cents = 0;
  std::int64_t ledger_before_cents = 0;  // a draft's is the ledger's figure when read
  std::int64_t adjustment_cents = 0;
  std::optional<std::int64_t> journal_entry_id;
};

struct CountLine {
  std::optional<std::int64_t> item_id;
  std::optional<std::string> sku;        // the item's present code
  std::optional<std::string> item_name;  // the item's present name
  std::string description;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> unit_cost_cents;
  std::int64_t value_cents = 0;
};

struct CountDetail {
  Count count;
  std::vector<CountLine> lines;
};

// Saves a new count or a draft again, and posts it when asked, in one transaction.
Result<std::int64_t> save_count(db::Connection& conn, const CountInput& input, bool post);
// Voids a posted count that no later posted count follows, reversing its entry if it had one.
Status void_count(db::Connection& conn, std::int64_t id);
// Deletes a draft and its lines.
Status delete_draft(db::Connection& conn, std::int64_t id);
// Every count, newest date first, then highest id first.
Result<std::vector<Count>> list_counts(db::Connection& conn);
Result<CountDetail> get_count(db::Connection& conn, std::int64_t id);
// A row of id, date, memo, status, value, ledger before and entry id, in that order.
Result<Count> count_from_row(db::Connection& conn, const db::Statement& row);
// The ledger balance of account 1200 on the date, every entry on or before it counting.
Result<std::int64_t> inventory_balance(db::Connection& conn, std::string_view date);
// The same balance for a date typed by the user, refused unless it is a real calendar date.
Result<std::int64_t> book_value(db::Connection& conn, std::string_view date);

}  // namespace inventory
