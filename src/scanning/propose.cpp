// The bill proposal: the service's reading matched against the books, amounts in cents, and
// warnings for what the user should check. It only reads.
#include <algorithm>
#include <cstdlib>

#include "db/connection.hpp"
#include "db/rows.hpp"
#include "ledger/accounts.hpp"
#include "ledger/format.hpp"
#include "modules/modules.hpp"
#include "money.hpp"
#include "scanning/review.hpp"
#include "tax/tax_codes.hpp"
#include "text/unicode.hpp"

namespace scanning::review {
namespace {

namespace rows = db::rows;
using extract::Extraction;

// Counted in code points, not bytes.
constexpr std::size_t max_item_name = 120;
// Days. The default applies when neither a matched vendor nor the invoice gives terms; dates()
// limits the result to 0 to 365.
constexpr std::int64_t default_terms = 30, max_terms = 365;

// Only what matching needs; match_vendor loads the full record of the vendor it chooses.
struct VendorRow {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> tax_number;
};

struct ItemRow {
  std::int64_t id = 0;
  std::optional<std::string> sku;
  std::string name;
  std::optional<std::int64_t> account_id;
  std::string trimmed_name;  // compared with every line's description
};

// Equal sizes are checked first, so std::equal can't read past the end of b. Only A to Z are
// folded: "AB-1" equals "ab-1", but "É" and "é" differ.
bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The pointer leads into the vector, so it holds only while the vector lives and isn't changed.
// Null when nothing qualifies.
template <class Row, class F>
const Row* first(const std::vector<Row>& rows, F&& qualifies) {
  auto it = std::find_if(rows.begin(), rows.end(), qualifies);
  return it == rows.end() ? nullptr : &*it;
}

// Loads every vendor, because the matching compares keys worked out here by business_number and
// name_key, not stored columns.
Result<std::vector<VendorRow>> vendor_rows(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, rows::bound(conn, "SELECT id, name, tax_number FROM vendors"));
  return rows::read_all<VendorRow>(stmt, [](const db::Statement& row) -> Result<VendorRow> {
    VendorRow v;
    BEX_ASSIGN(v.id, rows::int64(row, 0));
    BEX_ASSIGN(v.name, rows::text(row, 1));
    BEX_ASSIGN(v.tax_number, rows::optional_text(row, 2));
    return v;
  });
}

Result<std::vector<ItemRow>> item_rows(db::Connection& conn) {
  BEX_ASSIGN(auto stmt, rows::bound(conn, "SELECT id, sku, name, account_id FROM inventory_items"));
  return rows::read_all<ItemRow>(stmt, [](const db::Statement& row) -> Result<ItemRow> {
    ItemRow i;
    BEX_ASSIGN(i.id, rows::int64(row, 0));
    BEX_ASSIGN(i.sku, rows::optional_text(row, 1));
    BEX_ASSIGN(i.name, rows::text(row, 2));
    BEX_ASSIGN(i.account_id, rows::optional_int64(row, 3));
    // Trimmed once per item here, rather than again for each invoice line it is compared with.
    i.trimmed_name = text::trim_white_space(i.name);
    return i;
  });
}

// The line with the greatest absolute amount among those that qualify, the later one on a tie.
template <class F>
const ProposedLine* largest(const std::vector<ProposedLine>& lines, F&& qualifies) {
  const ProposedLine* found = nullptr;
  for (const auto& line : lines) {
    if (!qualifies(line)) continue;
    // Compared as unsigned magnitudes, so the most negative amount needs no negation.
    auto magnitude = [](std::int64_t v) {
      // Unsigned subtraction wraps, so -5 gives 5 and the lowest 64-bit value gives 2^63 without
      // overflow.
      return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    if (!found || magnitude(line.amount_cents) >= magnitude(found->amount_cents)) found = &line;
  }
  return found;
}

// Only the largest line is asked: if it has no account, or there are no lines, the answer is
// purchases, even when a smaller line has an account.
std::optional<std::int64_t> account_of_largest(const std::vector<ProposedLine>& lines,
                                               std::optional<std::int64_t> purchases) {
  const ProposedLine* line = largest(lines, [](const ProposedLine&) { return true; });
  if (line && line->account_id) return line->account_id;
  return purchases;
}

// amount × rate ÷ 10000, halves away from zero; 0 without a code or for a code not listed.
Result<std::int64_t> worked_tax(const ProposedLine& line, const std::vector<tax::TaxCode>& codes) {
  if (!line.tax_code_id) return 0;
  auto code =
      std::find_if(codes.begin(), codes.end(), [&](const tax::TaxCode& c) { return c.id == *line.tax_code_id; });
  if (code == codes.end()) return 0;
  // The rate is in hundredths of a percent: 1050 cents at 500 (5%) is 52.5, so 53, and -1050 gives
  // -53.
  return money::mul_div_round(line.amount_cents, code->rate_bp, 10000);
}

// A Result, because the lowest 64-bit value has no positive counterpart.
Result<std::int64_t> absolute(std::int64_t v) { return v < 0 ? money::neg(v) : Result<std::int64_t>(v); }

// Zero has no sign, so a zero on either side gives false.
bool same_sign(std::int64_t a, std::int64_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// Carries the state of one proposal from step to step, so the steps depend on the order in which
// propose calls them. conn and x are references and must outlive it.
struct Proposer {
  db::Connection& conn;
  const Extraction& x;
  ScanProposal out;
  bool sales_tax_on = false, inventory_on = false;
  // Empty when no vendor matched; later steps then fall back to the invoice or the general
  // defaults.
  std::optional<payables::vendors::Vendor> vendor;
  std::int64_t terms = default_terms;
  std::optional<std::int64_t> purchases;
  std::vector<tax::TaxCode> codes;
  // Stays empty while the sales tax module is off, which keeps tax codes off the lines.
  std::optional<std::int64_t> default_code;

  Status modules_on() {
    BEX_ASSIGN(auto enabled, modules::enabled(conn));
    auto on = [&](std::string_view key) { return std::find(enabled.begin(), enabled.end(), key) != enabled.end(); };
    sales_tax_on = on("sales_tax");
    inventory_on = on("inventory");
    return {};
  }

  // Tries the tax number, then the id the service suggested, then the name. Finding no vendor
  // isn't an error: the vendor stays empty.
  Status match_vendor() {
    BEX_ASSIGN(auto vendors, vendor_rows(conn));
    const VendorRow* by_number = nullptr;
    if (auto number = trimmed(x.vendor.tax_number)) {
      // Only the nine digits are compared, so "123456789 RT0001" matches a stored "123456789".
      // Since wanted holds a value here, a stored number without nine digits can't match.
      if (auto wanted = business_number(*number))
        by_number = first(vendors,
                          [&](const VendorRow& v) { return v.tax_number && business_number(*v.tax_number) == wanted; });
    }
    const VendorRow* by_id = nullptr;
    // The id comes from the service's answer, so it counts only if a vendor in the books has it.
    if (x.vendor.matched_vendor_id)
      by_id = first(vendors, [&](const VendorRow& v) { return v.id == *x.vendor.matched_vendor_id; });
    std::string wanted_key = name_key(x.vendor.name);
    const VendorRow* by_name = first(vendors, [&](const VendorRow& v) { return name_key(v.name) == wanted_key; });

    const VendorRow* chosen = by_number ? by_number : by_id ? by_id : by_name;
    if (!chosen) return {};
    BEX_ASSIGN(vendor, payables::vendors::get(conn, chosen->id));
    out.vendor.existing_id = vendor->id;
    out.vendor.existing_name = vendor->name;
    // A match by the suggested id is also reported as "name".
    out.vendor.matched_by = by_number ? "GST/HST number" : "name";
    return {};
  }

  // Needs the matched vendor for its terms, and sets the bill date that defaults() uses to list
  // the tax codes.
  Status dates() {
    auto date = trimmed(x.invoice_date);
    bool valid = false;
    if (date) {
      BEX_ASSIGN(valid, db::is_valid_date(conn, *date));
    }
    if (valid) {
      out.bill_date = *date;
    } else {
      out.bill_date = std::string(today);
      out.warnings.push_back("The invoice date couldn't be read, so today's date is filled in.");
    }

    // A matched vendor's own terms win over those on the invoice. new_vendor() uses the limited
    // value too.
    terms = vendor ? vendor->terms_days : x.vendor.terms_days.value_or(default_terms);
    terms = std::clamp<std::int64_t>(terms, 0, max_terms);
    // A credit note is due on its own date, whatever due date was read.
    if (out.is_credit) {
      out.due_date = out.bill_date;
      return {};
    }
    if (auto due = trimmed(x.due_date)) {
      BEX_ASSIGN(bool due_valid, db::is_valid_date(conn, *due));
      // Dates written year first compare correctly as text. A due date before the bill date is
      // ignored, and the terms decide instead.
      if (due_valid && *due >= out.bill_date) {
        out.due_date = *due;
        return {};
      }
    }
    // SQLite does the calendar work: 2024-01-31 and "+30 days" give 2024-03-01.
    BEX_ASSIGN(auto stmt,
               rows::bound(conn, "SELECT date(?1, ?2)", out.bill_date, "+" + std::to_string(terms) + " days"));
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) return fail(db::Connection::no_rows());
    BEX_ASSIGN(out.due_date, rows::text(stmt, 0));
    return {};
  }

  Status defaults() {
    // A failed lookup isn't passed on; purchases stays empty, and a line with no other account is
    // then left without one.
    if (auto id = ledger::account_id_by_number(conn, "5000")) purchases = *id;
    if (!sales_tax_on) return {};
    BEX_ASSIGN(codes, tax::list_codes(conn, out.bill_date));
    // The vendor's own code goes before the one marked as default in the list.
    if (vendor && vendor->default_tax_code_id) {
      default_code = vendor->default_tax_code_id;
    } else if (auto code = std::find_if(codes.begin(), codes.end(), [](const tax::TaxCode& c) { return c.is_default; });
               code != codes.end()) {
      default_code = code->id;
    }
    return {};
  }

  // Turns each readable line into a proposed one. Runs after match_vendor() and defaults(), whose
  // vendor, purchases account and tax code fill the gaps.
  Status lines() {
    std::vector<ItemRow> items;
    if (inventory_on) {
      BEX_ASSIGN(items, item_rows(conn));
    }
    out.lines.reserve(x.lines.size());
    std::size_t number = 0;
    for (const auto& extracted : x.lines) {
      // Counts skipped lines too, so the number in a warning is the line's place in the reading.
      ++number;
      auto amount = parse_hundredths(extracted.amount);
      if (!amount) {
        out.warnings.push_back("Line " + std::to_string(number) + ": the amount \"" + extracted.amount +
                               "\" couldn't be read.");
        continue;
      }
      ProposedLine line;
      line.description = text::trim_white_space(extracted.description);
      line.amount_cents = *amount;
      line.is_inventory = extracted.is_inventory;
      auto code = trimmed(extracted.product_code);

      const ItemRow* item = nullptr;
      if (inventory_on && extracted.is_inventory) {
        const ItemRow* by_code =
            code ? first(items, [&](const ItemRow& i) { return i.sku && ascii_iequal(*i.sku, *code); }) : nullptr;
        const ItemRow* by_id = extracted.matched_item_id
                                   ? first(items, [&](const ItemRow& i) { return i.id == *extracted.matched_item_id; })
                                   : nullptr;
        const ItemRow* by_name =
            first(items, [&](const ItemRow& i) { return ascii_iequal(i.trimmed_name, line.description); });
        // The product code is the strongest evidence, then the service's suggestion, then an equal
        // name. As with vendors, a match by id is reported as "name".
        item = by_code ? by_code : by_id ? by_id : by_name;
        if (item) {
          line.existing_item_id = item->id;
          line.existing_item_name = item->name;
          line.item_matched_by = by_code ? "product code" : "name";
        }
      }

      std::optional<std::int64_t> service_account;
      // The account suggested by the service is used only if it passes the check for bill lines;
      // otherwise it is dropped without a warning.
      if (extracted.account_id && payables::vendors::check_line_account(conn, *extracted.account_id))
        service_account = extracted.account_id;
      // The most specific account wins: the matched item's, the service's, the vendor's default,
      // then purchases, which may be empty.
      if (item && item->account_id)
        line.account_id = item->account_id;
      else if (service_account)
        line.account_id = service_account;
      else if (vendor && vendor->default_account_id)
        line.account_id = vendor->default_account_id;
      else
        line.account_id = purchases;

      if (extracted.gst_hst_applies && default_code) line.tax_code_id = default_code;
      // Kept in hundredths, so "2.5" becomes 250. An unreadable or negative quantity is left out,
      // but the line stays.
      if (extracted.quantity)
        if (auto quantity = parse_hundredths(*extracted.quantity); quantity && *quantity >= 0) line.quantity = quantity;

      if (inventory_on && extracted.is_inventory && !item) {
        inventory::Item made;
        bool taken = code && std::any_of(items.begin(), items.end(),
                                         [&](const ItemRow& i) { return i.sku && ascii_iequal(*i.sku, *code); });
        if (!taken) made.sku = code;
        // Cutting by code points keeps a character of several bytes whole.
        made.name = text::first_code_points(line.description, max_item_name);
        made.account_id = line.account_id;
        made.is_active = true;
        line.new_item = std::move(made);
      }
      out.lines.push_back(std::move(line));
    }
    if (out.lines.empty()) out.warnings.push_back("No line items could be read. Add them on the bill.");
    return {};
  }

  // Compares the tax shown on the invoice with what the codes give. A small difference goes onto
  // one line as its exact tax; a larger one becomes a warning.
  Status gst_hst_check() {
    if (!sales_tax_on || !out.invoice_tax_cents) return {};
    money::Sum codes_total;
    std::size_t taxed = 0;
    for (const auto& line : out.lines) {
      BEX_ASSIGN(auto tax, worked_tax(line, codes));
      BEX_TRY(codes_total.add(tax));
      if (line.tax_code_id) ++taxed;
    }
    std::int64_t invoice_tax = *out.invoice_tax_cents;
    if (invoice_tax == codes_total.total()) return {};
    BEX_ASSIGN(auto difference, money::sub(invoice_tax, codes_total.total()));
    BEX_ASSIGN(auto size, absolute(difference));
    // Rounding each line can shift the sum by up to half a cent per line, so one cent per taxed
    // line is allowed and never less than 2: three taxed lines allow 3 cents, one allows 2.
    auto tolerance = std::max<std::int64_t>(2, static_cast<std::int64_t>(taxed));
    // The cast only undoes the const that largest adds; the lines belong to out and may be
    // changed.
    auto* line =
        const_cast<ProposedLine*>(largest(out.lines, [](const ProposedLine& l) { return l.tax_code_id.has_value(); }));
    if (line && size <= tolerance) {
      BEX_ASSIGN(auto tax, worked_tax(*line, codes));
      // If the codes give 390 in all and the invoice shows 391, a largest line with 130 of tax
      // gets 131, and the sum agrees with the invoice.
      BEX_ASSIGN(auto adjusted, money::add(tax, difference));
      // Tax must not run against its line: for a 10-cent line with 1 cent of tax and a difference
      // of -2, the result would be -1, so the line keeps its worked tax.
      if (adjusted != 0 && !same_sign(adjusted, line->amount_cents)) return {};
      line->tax_cents = adjusted;
      return {};
    }
    out.warnings.push_back("The invoice shows " + ledger::format_cents(invoice_tax) +
                           " of GST/HST, but the tax codes work out to " + ledger::format_cents(codes_total.total()) +
                           ". Check the tax code on each line.");
    return {};
  }

  // Adds taxes that become part of the cost as lines of their own. Runs before total_check(),
  // which would otherwise find them missing from the sum.
  void tax_lines() {
    // With the module off no line carries a tax code, so the GST/HST is charged to the account of
    // the largest line.
    if (!sales_tax_on && out.invoice_tax_cents && *out.invoice_tax_cents != 0)
      out.lines.push_back(
          extra_line("GST/HST (not claimable)", account_of_largest(out.lines, purchases), *out.invoice_tax_cents));
    auto other = x.other_tax_total ? parse_hundredths(*x.other_tax_total) : std::nullopt;
    if (other && *other != 0)
      out.lines.push_back(extra_line("Provincial sales tax", account_of_largest(out.lines, purchases), *other));
  }

  // Adds up the finished lines with their tax and compares the sum with the printed total. Without
  // a readable total there is nothing to check.
  Status total_check() {
    if (!out.invoice_total_cents) return {};
    money::Sum sum;
    for (const auto& line : out.lines) {
      std::int64_t tax = 0;
      // An amount set by gst_hst_check() replaces the worked tax, so the same tax isn't counted
      // twice.
      if (line.tax_cents) {
        tax = *line.tax_cents;
      } else if (sales_tax_on) {
        BEX_ASSIGN(tax, worked_tax(line, codes));
      }
      BEX_TRY(sum.add(line.amount_cents));
      BEX_TRY(sum.add(tax));
    }
    BEX_ASSIGN(auto difference, money::sub(sum.total(), *out.invoice_total_cents));
    BEX_ASSIGN(auto size, absolute(difference));
    // One cent either way passes as rounding: 10001 against 10000 is accepted, 10002 gives a
    // warning.
    if (size >= 2)
      out.warnings.push_back("The lines add up to " + ledger::format_cents(sum.total()) +
                             " with tax, but the invoice total is " + ledger::format_cents(*out.invoice_total_cents) +
                             ". Check for a missed or misread line.");
    return {};
  }

  // Amounts aren't converted, only warned about. A missing currency gives no warning, and "cad"
  // counts as CAD.
  void currency() {
    auto code = trimmed(x.currency);
    if (code && !ascii_iequal(*code, "CAD"))
      out.warnings.push_back("The invoice is in " + *code +
                             ". Convert the amounts to Canadian dollars before posting.");
  }

  // Needs both a matched vendor and a bill number. A credit and a bill may share a number, and
  // voided entries don't count. A find only adds a warning.
  Status duplicate() {
    if (!vendor || !out.bill_number) return {};
    BEX_ASSIGN(auto found, rows::lookup(
                               conn,
                               "SELECT bill_date FROM bills WHERE vendor_id = ?1 AND bill_number = ?2 COLLATE NOCASE\n"
                               "AND is_credit = ?3 AND voided_at IS NULL",
                               [](const db::Statement& row) { return rows::text(row, 0); }, *vendor->id,
                               *out.bill_number, out.is_credit));
    if (found)
      out.warnings.push_back(*out.bill_number + " from " + vendor->name + " has already been entered (dated " + *found +
                             ").");
    return {};
  }

  // Runs after the lines and taxes are complete, since the default account comes from the largest
  // line, and after dates() has settled the terms.
  void new_vendor() {
    auto& v = out.vendor.new_vendor;
    v = payables::vendors::Vendor{};
    v.name = text::trim_white_space(x.vendor.name);
    v.email = trimmed(x.vendor.email);
    v.phone = trimmed(x.vendor.phone);
    v.address_line1 = trimmed(x.vendor.address_line1);
    v.address_line2 = trimmed(x.vendor.address_line2);
    v.city = trimmed(x.vendor.city);
    v.postal_code = trimmed(x.vendor.postal_code);
    if (auto province = trimmed(x.vendor.province)) {
      std::string upper = text::upper_full(*province);
      // Only a two-letter code is kept: "on" becomes "ON", while "Ontario" leaves the province
      // empty.
      if (upper.size() == 2) v.province = std::move(upper);
    }
    v.tax_number = trimmed(x.vendor.tax_number);
    v.default_account_id = account_of_largest(out.lines, purchases);
    if (sales_tax_on) v.default_tax_code_id = default_code;
    v.terms_days = terms;
    v.is_active = true;
  }

  // A view of the caller's text, which must stay valid until propose returns; used as the bill
  // date when none could be read.
  std::string_view today;
};

}  // namespace

Result<ScanProposal> propose(db::Connection& conn, const Extraction& extraction, Usage usage, std::string_view today) {
  Proposer p{conn, extraction};
  p.today = today;
  p.out.is_credit = extraction.is_credit_note;
  p.out.bill_number = trimmed(extraction.invoice_number);
  // An absent amount and an unreadable one both end up empty, which turns off the checks that need
  // it.
  p.out.invoice_subtotal_cents = extraction.subtotal ? parse_hundredths(*extraction.subtotal) : std::nullopt;
  p.out.invoice_tax_cents = extraction.gst_hst_total ? parse_hundredths(*extraction.gst_hst_total) : std::nullopt;
  p.out.invoice_total_cents = extraction.total ? parse_hundredths(*extraction.total) : std::nullopt;
  p.out.notes = text::trim_white_space(extraction.notes);

  // The order matters: the modules decide what is loaded, the vendor sets terms and defaults, the
  // bill date selects the tax codes, and the checks need finished lines. The first error ends the
  // proposal.
  BEX_TRY(p.modules_on());
  BEX_TRY(p.match_vendor());
  BEX_TRY(p.dates());
  BEX_TRY(p.defaults());
  BEX_TRY(p.lines());
  BEX_TRY(p.gst_hst_check());
  p.tax_lines();
  BEX_TRY(p.total_check());
  p.currency();
  BEX_TRY(p.duplicate());
  p.new_vendor();
  p.out.usage = std::move(usage);
  // A member of a local isn't moved on return by itself, so std::move avoids copying the lines and
  // warnings.
  return std::move(p.out);
}

}  // namespace scanning::review
