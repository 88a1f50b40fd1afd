#include "inventory/counts.hpp"

#include "db/connection.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/document_void.hpp"
#include "ledger/posting.hpp"
#include "money.hpp"
#include "db/rows.hpp"
#include "text/unicode.hpp"

namespace inventory {
namespace {

namespace rows = db::rows;

constexpr std::string_view count_columns =
    "id, date, memo, CASE WHEN voided_at IS NOT NULL THEN 'voided' ELSE status END, value_cents, "
    "ledger_before_cents, journal_entry_id";

std::string prefix(std::size_t number) { return "Line " + std::to_string(number) + ": "; }

struct CheckedLine {
  std::optional<std::int64_t> item_id;
  std::string description;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> unit_cost_cents;
  std::int64_t value_cents = 0;
};

Result<CheckedLine> check_line(db::Connection& conn, const CountLineInput& line, std::size_t number) {
  auto refuse = [&](std::string_view message) { return invalid(prefix(number) + std::string(message)); };
  CheckedLine out{line.item_id, text::trim_white_space(line.description), line.quantity, line.unit_cost_cents};
  if (line.item_id) {
    BEX_ASSIGN(auto name, rows::lookup(
                              conn, "SELECT name FROM inventory_items WHERE id = ?1",
                              [](const db::Statement& row) { return rows::text(row, 0); }, *line.item_id));
    if (!name) return refuse("choose an item.");
    if (out.description.empty()) out.description = *name;
  }
  if (out.description.empty()) return refuse("choose an item or describe what was counted.");
  for (auto amount : {line.quantity, line.unit_cost_cents, line.value_cents})
    if (amount && *amount < 0) return refuse("amounts can't be negative.");
  if (line.quantity && line.unit_cost_cents) {
    // The product is exact in 128 bits; a value beyond the stored 64 bits is refused.
    auto value = money::mul_div_round(*line.quantity, *line.unit_cost_cents, 100);
    if (!value) return refuse(money::too_large_message);
    out.value_cents = *value;
  } else if (line.value_cents) {
    out.value_cents = *line.value_cents;
  } else {
    return refuse("enter the quantity and unit cost, or the total value.");
  }
  return out;
}

Result<std::optional<std::string>> stored_status(db::Connection& conn, std::int64_t id) {
  return rows::lookup(
      conn, "SELECT status FROM inventory_counts WHERE id = ?1",
      [](const db::Statement& row) { return rows::text(row, 0); }, id);
}

// Sets the ledger's Inventory to the counted value; a count that matches the books posts nothing.
Result<std::optional<std::int64_t>> post_adjustment(db::Connection& conn, std::int64_t id, const std::string& date,
                                                    std::int64_t total, std::int64_t before) {
  BEX_ASSIGN(auto adjustment, money::sub(total, before));
  if (adjustment == 0) return std::optional<std::int64_t>();
  BEX_ASSIGN(auto inventory_account, ledger::account_id_by_number(conn, "1200"));
  BEX_ASSIGN(auto adjustment_account, ledger::account_id_by_number(conn, "5100"));
  BEX_ASSIGN(auto magnitude, adjustment > 0 ? Result<std::int64_t>(adjustment) : money::neg(adjustment));
  const std::string description = "Stock count adjustment";
  const auto debited = adjustment > 0 ? inventory_account : adjustment_account;
  const auto credited = adjustment > 0 ? adjustment_account : inventory_account;
  ledger::NewJournalEntry entry{date,
                                "Inventory count on " + date,
                                {{debited, description, magnitude, 0}, {credited, description, 0, magnitude}}};
  BEX_ASSIGN(auto entry_id, ledger::insert_journal_entry(conn, entry, source::inventory_count, id));
  return std::optional<std::int64_t>(entry_id);
}

Result<std::int64_t> save_in(db::Connection& conn, const CountInput& input, bool post) {
  if (input.id) {
    BEX_ASSIGN(auto status, stored_status(conn, *input.id));
    if (!status) return invalid("Count not found.");
    if (*status != "draft") return invalid("This count has been posted and can't be changed. Void it and count again.");
  }
  BEX_ASSIGN(bool date_ok, db::is_valid_date(conn, input.date));
  if (!date_ok) return invalid("Enter the date of the count.");
  std::vector<CheckedLine> lines;
  lines.reserve(input.lines.size());
  money::Sum total;
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    BEX_ASSIGN(auto line, check_line(conn, input.lines[i], i + 1));
    BEX_TRY(total.add(line.value_cents));
    lines.push_back(std::move(line));
  }
  const std::string memo = text::trim_white_space(input.memo);

  std::int64_t id;
  if (input.id) {
    id = *input.id;
    BEX_TRY(conn.execute("UPDATE inventory_counts SET date = ?2, memo = ?3, value_cents = ?4 WHERE id = ?1", id,
                         input.date, memo, total.total()));
    BEX_TRY(conn.execute("DELETE FROM inventory_count_lines WHERE count_id = ?1", id));
  } else {
    BEX_TRY(conn.execute("INSERT INTO inventory_counts (date, memo, value_cents) VALUES (?1, ?2, ?3)", input.date, memo,
                         total.total()));
    id = conn.last_insert_rowid();
  }
  BEX_ASSIGN(auto insert, conn.prepare("INSERT INTO inventory_count_lines (count_id, item_id, description, quantity, "
                                       "unit_cost_cents, value_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
  for (const auto& line : lines) {
    BEX_TRY(insert.reset());
    BEX_TRY(insert.bind_all(id, line.item_id, line.description, line.quantity, line.unit_cost_cents, line.value_cents));
    BEX_TRY(insert.run());
  }
  if (!post) return id;

  if (lines.empty()) return invalid("Add what was counted before posting.");
  BEX_ASSIGN(auto later, conn.query_optional_text(
                             "SELECT MAX(date) FROM inventory_counts WHERE status = 'posted' AND voided_at IS NULL "
                             "AND date > ?1",
                             input.date));
  if (later) return invalid("A later count, on " + *later + ", has already been posted. Void it first.");
  BEX_ASSIGN(auto before, inventory_balance(conn, input.date));
  BEX_ASSIGN(auto entry_id, post_adjustment(conn, id, input.date, total.total(), before));
  BEX_TRY(
      conn.execute("UPDATE inventory_counts SET status = 'posted', ledger_before_cents = ?2, "
                   "journal_entry_id = ?3 WHERE id = ?1",
                   id, before, entry_id));
  return id;
}

}  // namespace

Result<std::int64_t> save_count(db::Connection& conn, const CountInput& input, bool post) {
  return db::in_transaction(conn, [&](db::Connection& c) { return save_in(c, input, post); });
}

Status void_count(db::Connection& conn, std::int64_t id) {
  static constexpr ledger::PostedDocument kind{"inventory_counts", source::inventory_count_void, "Count not found.",
                                               "Only a posted count can be voided."};
  return db::in_transaction(conn, [&](db::Connection& c) -> Status {
    BEX_ASSIGN(auto found, rows::lookup(
                               c, "SELECT status, date FROM inventory_counts WHERE id = ?1",
                               [](const db::Statement& row) -> Result<std::pair<std::string, std::string>> {
                                 BEX_ASSIGN(auto status, rows::text(row, 0));
                                 BEX_ASSIGN(auto date, rows::text(row, 1));
                                 return std::pair{std::move(status), std::move(date)};
                               },
                               id));
    if (!found) return invalid(kind.not_found);
    if (found->first != "posted") return invalid(kind.already_voided);
    return ledger::void_document_in(c, kind, id, [&]() -> Status {
      BEX_ASSIGN(auto later, rows::aggregate(c,
                                             "SELECT EXISTS (SELECT 1 FROM inventory_counts WHERE id <> ?1 "
                                             "AND status = 'posted' AND voided_at IS NULL "
                                             "AND (date > ?2 OR (date = ?2 AND id > ?1)))",
                                             id, found->second));
      if (later) return invalid("A later count has been posted. Void that one first.");
      return {};
    });
  });
}

Status delete_draft(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(int deleted, conn.execute("DELETE FROM inventory_counts WHERE id = ?1 AND status = 'draft'", id));
  if (deleted == 0) return invalid("Only a draft count can be deleted. Void a posted count instead.");
  return {};
}

Result<std::int64_t> inventory_balance(db::Connection& conn, std::string_view date) {
  return rows::aggregate(conn,
                         "SELECT COALESCE(SUM(l.debit_cents - l.credit_cents), 0) FROM journal_lines l "
                         "JOIN journal_entries e ON e.id = l.entry_id JOIN accounts a ON a.id = l.account_id "
                         "WHERE a.number = '1200' AND e.date <= ?1",
                         date);
}

Result<std::int64_t> book_value(db::Connection& conn, std::string_view date) {
  BEX_TRY(db::require_date(conn, date));
  return inventory_balance(conn, date);
}

Result<Count> count_from_row(db::Connection& conn, const db::Statement& row) {
  Count c;
  BEX_ASSIGN(c.id, rows::int64(row, 0));
  BEX_ASSIGN(c.date, rows::text(row, 1));
  BEX_ASSIGN(c.memo, rows::text(row, 2));
  BEX_ASSIGN(c.status, rows::text(row, 3));
  BEX_ASSIGN(c.value_cents, rows::int64(row, 4));
  BEX_ASSIGN(auto before, rows::optional_int64(row, 5));
  BEX_ASSIGN(c.journal_entry_id, rows::optional_int64(row, 6));
  if (before) {
    c.ledger_before_cents = *before;
  } else {
    BEX_ASSIGN(c.ledger_before_cents, inventory_balance(conn, c.date));
  }
  BEX_ASSIGN(c.adjustment_cents, money::sub(c.value_cents, c.ledger_before_cents));
  return c;
}

Result<std::vector<Count>> list_counts(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, rows::bound(conn, "SELECT " + std::string(count_columns) +
                                              " FROM inventory_counts ORDER BY date DESC, id DESC"));
  return rows::read_all<Count>(stmt, [&](const db::Statement& row) { return count_from_row(conn, row); });
}

Result<CountDetail> get_count(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto count, rows::lookup(
                             conn, "SELECT " + std::string(count_columns) + " FROM inventory_counts WHERE id = ?1",
                             [&](const db::Statement& row) { return count_from_row(conn, row); }, id));
  if (!count) return invalid("Count not found.");
  CountDetail detail{std::move(*count), {}};
  BEX_ASSIGN(auto stmt,
             rows::bound(conn,
                         "SELECT l.item_id, i.sku, i.name, l.description, l.quantity, l.unit_cost_cents, "
                         "l.value_cents FROM inventory_count_lines l "
                         "LEFT JOIN inventory_items i ON i.id = l.item_id WHERE l.count_id = ?1 ORDER BY l.id",
                         id));
  BEX_ASSIGN(detail.lines, rows::read_all<CountLine>(stmt, [](const db::Statement& row) -> Result<CountLine> {
               CountLine l;
               BEX_ASSIGN(l.item_id, rows::optional_int64(row, 0));
               BEX_ASSIGN(l.sku, rows::optional_text(row, 1));
               BEX_ASSIGN(l.item_name, rows::optional_text(row, 2));
               BEX_ASSIGN(l.description, rows::text(row, 3));
               BEX_ASSIGN(l.quantity, rows::optional_int64(row, 4));
               BEX_ASSIGN(l.unit_cost_cents, rows::optional_int64(row, 5));
               BEX_ASSIGN(l.value_cents, rows::int64(row, 6));
               return l;
             }));
  return detail;
}

}  // namespace inventory
