// Opening payables: the bills and vendor credits already outstanding when the books start.
#include "db/connection.hpp"
#include "money.hpp"
#include "payables/bills.hpp"
#include "payables/vendors.hpp"

namespace payables::bills {
namespace {

// Only the user's sentences get the row number; other failures pass as they are.
Error on_row(std::size_t number, Error error) {
  if (error.kind() != Error::Kind::Invalid) return error;
  return Error::invalid("Row " + std::to_string(number) + ": " + error.message());
}

}  // namespace

// Turns each row into a one-line bill and posts it through save_in, so opening balances meet the
// same date, number and total checks as ordinary bills.
Result<std::vector<std::int64_t>> create_opening_in(db::Connection& conn, std::int64_t account_id,
                                                    const std::vector<OpeningBalance>& rows) {
  if (rows.empty()) return invalid("Enter at least one opening balance.");
  // Checked once up front, so a bad account is refused without blaming a row.
  BEX_TRY(vendors::check_line_account(conn, account_id));
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const std::size_t number = i + 1;
    if (row.amount_cents == 0) return fail(on_row(number, Error::invalid("enter the amount owed.")));
    // The most negative amount has no magnitude in 64 bits.
    auto magnitude = row.amount_cents < 0 ? money::neg(row.amount_cents) : Result<std::int64_t>(row.amount_cents);
    if (!magnitude) return fail(on_row(number, magnitude.error()));
    BillInput input;
    input.vendor_id = row.vendor_id;
    // The sign picks the kind and the magnitude becomes the amount: -2500 is stored as a credit
    // note of 2500.
    input.is_credit = row.amount_cents < 0;
    input.bill_number = row.bill_number;
    input.bill_date = row.bill_date;
    input.due_date = row.due_date;
    input.memo = "Opening balance";
    BillLineInput line;
    line.account_id = account_id;
    line.description = "Opening balance";
    line.amount_cents = *magnitude;
    input.lines.push_back(std::move(line));
    // The id is left unset, so each row adds a bill. Earlier rows are already stored by then, so a
    // number repeated within the batch is refused too.
    auto id = save_in(conn, input, true, true);
    // Rows before the failing one stay written until the caller's transaction rolls back.
    if (!id) return fail(on_row(number, id.error()));
    ids.push_back(*id);
  }
  return ids;
}

Result<std::vector<std::int64_t>> create_opening(db::Connection& conn, std::int64_t account_id,
                                                 const std::vector<OpeningBalance>& rows) {
  return db::in_transaction(conn, [&](db::Connection& c) { return create_opening_in(c, account_id, rows); });
}

}  // namespace payables::bills
