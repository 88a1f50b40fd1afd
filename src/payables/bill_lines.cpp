// Checking one bill line and working out its amount and tax.
#include "text/unicode.hpp"
#include "money.hpp"
#include "payables/bills.hpp"
#include "db/rows.hpp"
#include "payables/vendors.hpp"
#include "tax/tax_codes.hpp"

namespace payables::bills {
namespace {

// Turns one typed bill line into a CheckedLine, or into a refusal that starts with the line's
// number. check_line settles the amount first, because the tax is worked out from it and must
// share its sign; the tax code and the item come next, and the remaining fields are copied last.
// Refusals worded here go through refuse, while errors from other modules go through on_line. The
// SQL here only looks up the item, so storing the result is left to the caller.
std::string prefix(std::size_t number) { return "Line " + std::to_string(number) + ": "; }

// Only the user's sentences get the line number; other failures pass as they are.
Error on_line(std::size_t number, Error error) {
  if (error.kind() != Error::Kind::Invalid) return error;
  return Error::invalid(prefix(number) + error.message());
}

int sign_of(std::int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

Result<CheckedLine> check_line(db::Connection& conn, const BillLineInput& line, std::size_t number,
                               std::string_view bill_date, bool sales_tax_on, bool inventory_on) {
  auto refuse = [&](std::string_view message) { return invalid(prefix(number) + std::string(message)); };
  CheckedLine out;
  // A line without an account passes, so a draft can be kept half filled in; journal_entry refuses
  // it on posting.
  if (line.account_id)
    if (auto ok = vendors::check_line_account(conn, *line.account_id); !ok) return fail(on_line(number, ok.error()));
  if (line.quantity && *line.quantity < 0) return refuse("the quantity can't be negative.");

  out.amount_cents = line.amount_cents;
  // A unit price overrides the typed amount. Quantities are in hundredths and a missing one counts
  // as 100, one unit: 250 at 1200 cents gives 250 * 1200 / 100 = 3000.
  if (line.unit_price_cents) {
    auto amount = money::mul_div_round(line.quantity.value_or(100), *line.unit_price_cents, 100);
    if (!amount) return fail(on_line(number, amount.error()));
    out.amount_cents = *amount;
  }

  if (line.tax_code_id) {
    if (!sales_tax_on)
      return refuse(
          "GST/HST is turned off for this company, so bills can't have tax codes. Include the tax in the amount.");
    auto rate = tax::rate_and_account(conn, *line.tax_code_id, bill_date, tax::Side::Paid);
    if (!rate) return fail(on_line(number, rate.error()));
    // A typed tax wins over the rate, even when it is zero. Rates are in ten-thousandths: 500 on
    // 3000 cents gives 150.
    if (line.tax_cents) {
      out.tax_cents = *line.tax_cents;
    } else {
      // A rate beyond any real one could push the tax past 64 bits; refused like the amount.
      auto tax = money::mul_div_round(out.amount_cents, rate->first, 10000);
      if (!tax) return fail(on_line(number, tax.error()));
      out.tax_cents = *tax;
    }
    // journal_entry skips tax that has no account, so letting it through would leave the entry out
    // of balance.
    if (out.tax_cents != 0 && !rate->second) return refuse("that tax code doesn't charge tax.");
    // A zero amount has sign 0, so it can't carry tax either.
    if (out.tax_cents != 0 && sign_of(out.tax_cents) != sign_of(out.amount_cents))
      return refuse("the tax and the amount must both be positive or both negative.");
    out.tax_code_id = line.tax_code_id;
    out.tax_account_id = rate->second;
  } else if (line.tax_cents.value_or(0) != 0) {
    return refuse("choose a tax code for the tax.");
  }

  if (line.item_id) {
    if (!inventory_on) return refuse("Inventory is turned off for this company, so lines can't have items.");
    BEX_ASSIGN(auto item, db::rows::lookup(
                              conn, "SELECT id FROM inventory_items WHERE id = ?1",
                              [](const db::Statement& row) { return db::rows::int64(row, 0); }, *line.item_id));
    if (!item) return refuse("choose an item.");
  }

  out.account_id = line.account_id;
  out.item_id = line.item_id;
  out.unit_price_cents = line.unit_price_cents;
  // With neither an item nor a unit price the quantity played no part in the amount, and it is
  // dropped.
  if (line.item_id || line.unit_price_cents) out.quantity = line.quantity;
  out.description = text::trim_white_space(line.description);
  return out;
}

}  // namespace payables::bills
