/*
 * Fills a new company file with about a hundred days of sample books, dated by offsets from today
 * so that they look current whenever they are made. Seeder::run drives it from top to bottom: the
 * opening investment, vendors and items, bills and their payments, store sales, invoices, then
 * payroll. Later steps use ids and totals that earlier ones returned, so the order matters.
 * Records go in through the ledger, payables, sales, inventory and payroll functions rather than
 * by direct inserts. The first error ends the seed, except when making or posting a pay run or
 * recording the remittance.
 */
#include "demo/seed.hpp"

#include <string>
#include <optional>

#include "db/sources.hpp"
#include "inventory/items.hpp"
#include "ledger/accounts.hpp"
#include "ledger/manual_entries.hpp"
#include "payables/bills.hpp"
#include "payables/owner.hpp"
#include "payables/payments.hpp"
#include "payables/vendors.hpp"
#include "payroll/employees.hpp"
#include "payroll/remittances.hpp"
#include "payroll/runs.hpp"
#include "sales/customers.hpp"
#include "sales/invoices.hpp"
#include "sales/payments.hpp"

namespace demo {
namespace {

// One bill line. The amount is the whole line before tax, not a unit price: 6000 (60 shirts) with
// 111000 cents means $18.50 each, so a changed quantity needs a changed amount.
struct Line {
  std::optional<std::int64_t> item;
  std::int64_t quantity = 0;  // hundredths; only with an item
  std::string_view account;
  std::string_view description;
  std::int64_t amount_cents = 0;
};

// A bill as written in run. bill_day and due_day are offsets from today, negative for the past,
// and become dates only when bill calls day.
struct BillPlan {
  std::int64_t vendor_id = 0;
  std::string number;
  std::int64_t bill_day = 0;
  std::int64_t due_day = 0;
  std::vector<Line> lines;
};

// Carries the connection and the tax code id through all the helpers. It holds conn by reference,
// so the connection must outlive it.
struct Seeder {
  db::Connection& conn;
  // Row id in tax_codes, 0 until run looks it up; vendor, bill, customer and invoice all copy it
  // into what they save.
  std::int64_t hst_ns = 0;

  Result<std::int64_t> account(std::string_view number) { return ledger::account_id_by_number(conn, number); }

  // Saves and posts the bill; answers its id and its total with tax.
  Result<std::pair<std::int64_t, std::int64_t>> bill(const BillPlan& plan) {
    payables::bills::BillInput input;
    input.vendor_id = plan.vendor_id;
    input.bill_number = plan.number;
    BEX_ASSIGN(input.bill_date, day(conn, plan.bill_day));
    BEX_ASSIGN(input.due_date, day(conn, plan.due_day));
    for (const Line& line : plan.lines) {
      payables::bills::BillLineInput out;
      BEX_ASSIGN(out.account_id, account(line.account));
      out.description = std::string(line.description);
      out.amount_cents = line.amount_cents;
      out.tax_code_id = hst_ns;
      out.item_id = line.item;
      // Left unset for lines such as rent, which have no item to count.
      if (line.item) out.quantity = line.quantity;
      input.lines.push_back(std::move(out));
    }
    BEX_ASSIGN(auto id, payables::bills::save(conn, input, true));
    // The plan holds amounts before tax only, so the bill is read back for the total that pay_bill
    // has to settle.
    BEX_ASSIGN(auto detail, payables::bills::get(conn, id));
    return std::pair{id, detail.bill.total_cents};
  }

  // Pays one bill in full. The pair is what bill returned, id first and then total, so the single
  // allocation equals the bill's total. An empty cheque means that none was written.
  Status pay_bill(std::int64_t vendor_id, std::pair<std::int64_t, std::int64_t> bill, std::int64_t paid_day,
                  std::string_view from_account, std::optional<std::int64_t> cheque) {
    payables::payments::PaymentInput payment;
    payment.vendor_id = vendor_id;
    BEX_ASSIGN(payment.date, day(conn, paid_day));
    BEX_ASSIGN(payment.account_id, account(from_account));
    payment.cheque_number = cheque;
    payment.allocations.push_back({.bill_id = bill.first, .payment_id = std::nullopt, .amount_cents = bill.second});
    BEX_TRY(payables::payments::create(conn, payment));
    return {};
  }

  Result<std::int64_t> vendor(std::string_view name, std::string_view city, std::string_view default_account,
                              std::int64_t terms) {
    payables::vendors::Vendor v;
    v.name = std::string(name);
    v.city = std::string(city);
    v.province = "NS";
    BEX_ASSIGN(v.default_account_id, account(default_account));
    v.default_tax_code_id = hst_ns;
    v.terms_days = terms;
    return payables::vendors::save(conn, v);
  }

  Result<std::int64_t> item(std::string_view sku, std::string_view name, std::string_view category) {
    inventory::Item it;
    it.sku = std::string(sku);
    it.name = std::string(name);
    it.category = std::string(category);
    // The same account that the item lines of the bills in run use.
    BEX_ASSIGN(it.account_id, account("5000"));
    return inventory::save_item(conn, it);
  }

  Result<std::int64_t> customer(std::string_view name, std::string_view contact, std::int64_t terms) {
    sales::customers::Customer c;
    c.name = std::string(name);
    c.contact_name = std::string(contact);
    c.city = "Halifax";
    c.province = "NS";
    BEX_ASSIGN(c.default_account_id, account("4000"));
    c.default_tax_code_id = hst_ns;
    c.terms_days = terms;
    return sales::customers::save(conn, std::move(c));
  }

  Result<std::int64_t> invoice(std::int64_t customer_id, std::int64_t invoice_day, std::int64_t due_day,
                               std::string_view description, std::int64_t units, std::int64_t unit_price_cents) {
    sales::invoices::InvoiceInput input;
    input.customer_id = customer_id;
    BEX_ASSIGN(input.invoice_date, day(conn, invoice_day));
    BEX_ASSIGN(input.due_date, day(conn, due_day));
    sales::invoices::InvoiceLineInput line;
    BEX_ASSIGN(line.account_id, account("4000"));
    line.description = std::string(description);
    // Quantities are in hundredths here too: 20 jackets are stored as 2000, while the price stays
    // in cents for one unit.
    line.quantity = units * 100;
    line.unit_price_cents = unit_price_cents;
    line.tax_code_id = hst_ns;
    input.lines.push_back(std::move(line));
    return sales::invoices::save(conn, input, true);
  }

  Result<std::int64_t> employee(std::string_view first, std::string_view last, std::int64_t rate_cents,
                                std::int64_t hours) {
    payroll::Employee e;
    e.first_name = std::string(first);
    e.last_name = std::string(last);
    // Earlier than the first pay period, which starts on day -92; keep it so if the runs are
    // moved.
    BEX_ASSIGN(e.hire_date, day(conn, -110));
    e.city = "Halifax";
    e.address_province = "NS";
    e.province = "NS";
    e.pay_frequency = "biweekly";
    e.pay_type = "hourly";
    e.pay_rate_cents = rate_cents;
    // Hundredths of an hour for one biweekly period: 60 hours are stored as 6000.
    e.default_hours = hours * 100;
    e.vacation_pay_mode = "each_pay";
    e.occupation = "Sales associate";
    e.dental_benefits_code = 1;
    return payroll::employees::save(conn, std::move(e));
  }

  // A run that can't be made or posted is left out; one made but not posted stays a draft.
  Status pay_run(std::int64_t start_day) {
    payroll::runs::NewPayRun run{.pay_frequency = "biweekly"};
    BEX_ASSIGN(run.period_start, day(conn, start_day));
    // Both ends count, so 13 days on makes a 14-day period. A start of -92 gives an end of -79 and
    // a pay date of -74, five days after the period closes.
    BEX_ASSIGN(run.period_end, day(conn, start_day + 13));
    BEX_ASSIGN(run.pay_date, day(conn, start_day + 18));
    if (auto id = payroll::runs::create(conn, run)) (void)payroll::runs::post(conn, *id);
    return {};
  }

  // Last month's source deductions, paid on the 10th once the 10th has come.
  Status remittance() {
    // 'start of month' has to come before '-1 month': from 31 March, going back a month first
    // would give 31 February, which SQLite turns into a day in March. On 15 March this gives
    // February as the month and 10 March as the payment date.
    BEX_ASSIGN(auto stmt, conn.prepare("SELECT strftime('%Y-%m', 'now', 'localtime', 'start of month', '-1 month'), "
                                       "date('now', 'localtime', 'start of month', '+9 days')"));
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) return fail(db::Connection::no_rows());
    std::string month = stmt.text(0);
    std::string paid_on = stmt.text(1);
    BEX_ASSIGN(auto today, day(conn, 0));
    // Both are YYYY-MM-DD text, so comparing the strings compares the dates. Before the 10th
    // nothing is recorded, which avoids a payment dated in the future.
    if (paid_on <= today) (void)payroll::runs::record_remittance(conn, month, paid_on);
    return {};
  }

  Status run();
};

Status Seeder::run() {
  // Must come first among the lookups: the helpers below copy hst_ns, and would otherwise save 0
  // as the tax code.
  BEX_ASSIGN(hst_ns, conn.query_int64("SELECT id FROM tax_codes WHERE code = 'HST-NS'"));
  BEX_ASSIGN(auto start, day(conn, -100));
  // $25,000.00 into 1010 on day -100, ahead of every other transaction; the earliest of the rest
  // is the store deposit on day -91.
  BEX_TRY(je(conn, start, "Owner's investment", {{"1010", 2500000, 0}, {"3000", 0, 2500000}}));

  BEX_ASSIGN(auto clothing, vendor("Alderwick Apparel Wholesale", "Dartmouth", "5000", 30));
  BEX_ASSIGN(auto footwear, vendor("Brightwater Footwear Supply", "Lunenburg", "5000", 30));
  BEX_ASSIGN(auto landlord, vendor("Cobblestone Quay Properties", "Halifax", "6100", 0));
  BEX_ASSIGN(auto utility, vendor("Northpoint Electric Co-operative", "Halifax", "6110", 15));
  BEX_ASSIGN(auto office, vendor("Mistral Office Supply", "Halifax", "6170", 0));

  BEX_ASSIGN(auto flannel, item("FLN-M", "Men's flannel shirt", "Clothing"));
  BEX_ASSIGN(auto jacket, item("RJ-W", "Women's rain jacket", "Clothing"));
  BEX_ASSIGN(auto boots, item("LB-01", "Leather work boots", "Footwear"));
  BEX_ASSIGN(auto socks, item("WS-3", "Wool socks (3-pack)", "Accessories"));

  BEX_ASSIGN(auto bill_a, bill({clothing,
                                "AAW-1041",
                                -85,
                                -55,
                                {{flannel, 6000, "5000", "Flannel shirts, assorted sizes", 111000},
                                 {jacket, 4000, "5000", "Rain jackets, navy and red", 168000}}}));
  // Paid three days before it is due, from 1010 with cheque 1001. Cheque numbers run on by hand
  // through the rent payments, so a payment added between them means renumbering.
  BEX_TRY(pay_bill(clothing, bill_a, -58, "1010", 1001));
  BEX_ASSIGN(auto bill_b, bill({footwear,
                                "BFS-2207",
                                -70,
                                -40,
                                {{boots, 2400, "5000", "Leather work boots", 189600},
                                 {socks, 8000, "5000", "Wool socks, 3-packs", 52000}}}));
  BEX_TRY(pay_bill(footwear, bill_b, -42, "1010", 1002));
  const std::string rent = "Monthly rent, " + std::string(street_number) + " " + std::string(street_name) + " St.";
  for (std::int64_t k = 1; k <= 3; ++k) {
    // Oldest first: k = 1, 2, 3 gives days -90, -60 and -30, each bill due and paid on its own
    // date with cheques 1003 to 1005.
    std::int64_t when = -30 * (4 - k);
    BEX_ASSIGN(auto rent_bill,
               bill({landlord, "RENT-" + std::to_string(k), when, when, {{std::nullopt, 0, "6100", rent, 220000}}}));
    BEX_TRY(pay_bill(landlord, rent_bill, when, "1010", 1002 + k));
  }
  BEX_ASSIGN(auto bill_f, bill({utility, "NP-558812", -50, -35, {{std::nullopt, 0, "6110", "Electricity", 16500}}}));
  // Paid from 2500 instead of 1010, so no cheque number.
  BEX_TRY(pay_bill(utility, bill_f, -48, "2500", std::nullopt));
  BEX_ASSIGN(auto bill_g,
             bill({office, "MOS-7731", -20, -20, {{std::nullopt, 0, "6170", "Receipt paper, bags and labels", 8900}}}));
  BEX_TRY(pay_bill(office, bill_g, -20, "2500", std::nullopt));

  payables::owner::ReimbursementInput reimbursement;
  BEX_ASSIGN(reimbursement.date, day(conn, -30));
  BEX_ASSIGN(reimbursement.account_id, account("1010"));
  // Exactly the electricity bill's total with tax, repaid 18 days after that payment. The office
  // supplies bill, also paid from 2500, is not covered by this amount.
  reimbursement.amount_cents = bill_f.second;
  reimbursement.reference = "e-Transfer";
  BEX_TRY(payables::owner::reimburse(conn, reimbursement));

  // This bill and the next are left unpaid on purpose of variety in their state: this one fell due
  // 20 days ago, the next is due in 5 days.
  BEX_TRY(bill({footwear, "BFS-2290", -50, -20, {{boots, 1000, "5000", "Leather work boots, restock", 79000}}}));
  BEX_TRY(bill({clothing,
                "AAW-1088",
                -25,
                5,
                {{flannel, 4000, "5000", "Flannel shirts, restock", 74000},
                 {jacket, 2000, "5000", "Rain jackets, restock", 84000}}}));

  // Store sales at a fixed 14 %: manual entries, not documents, so no rate is looked up.
  for (std::int64_t w = 1; w <= 13; ++w) {
    // Varies the weeks without random numbers, between 280000 and just under 440000 cents. Week 1
    // gives 317300; week 5 wraps round (186500 % 160000 = 26500) and gives 306500.
    std::int64_t sales = 280000 + (w * 37300) % 160000;
    // Sales are whole dollars, so the division leaves no remainder: 317300 gives 44422. The
    // deposit debited to 1010 is the sum of both, which keeps the entry balanced.
    std::int64_t hst = sales * 14 / 100;
    BEX_ASSIGN(auto date, day(conn, -7 * w));
    BEX_TRY(je(conn, date, "Weekly store sales (POS deposit)",
               {{"1010", sales + hst, 0}, {"4000", 0, sales}, {"2100", 0, hst}}));
  }
  for (auto [when, cents] : {std::pair<std::int64_t, std::int64_t>{-62, 9840}, {-32, 11215}, {-2, 10390}}) {
    BEX_ASSIGN(auto date, day(conn, when));
    BEX_TRY(je(conn, date, "Card processing fees", {{"6160", cents, 0}, {"1010", 0, cents}}));
  }

  BEX_ASSIGN(auto tours, customer("Tidewater Harbour Tours", "Morgan Ellery", 15));
  BEX_ASSIGN(auto rowing, customer("Halyard Rowing Club", "Priya Caulder", 30));
  BEX_ASSIGN(auto first_invoice, invoice(tours, -40, -25, "Staff rain jackets with embroidered logo", 20, 8500));
  // invoice returns only the id, so the total with tax is read from the table; the receipt below
  // then settles the invoice in full.
  BEX_ASSIGN(auto first_total, conn.query_int64("SELECT total_cents FROM invoices WHERE id = ?1", first_invoice));
  sales::payments::PaymentInput received;
  received.customer_id = tours;
  BEX_ASSIGN(received.date, day(conn, -27));
  BEX_ASSIGN(received.account_id, account("1010"));
  received.reference = "Cheque 4471";
  received.allocations.push_back({first_invoice, first_total});
  BEX_TRY(sales::payments::create(conn, received));
  // No receipt is entered for this invoice or the next: this one is 20 days past due, the next has
  // 18 days to run.
  BEX_TRY(invoice(tours, -35, -20, "Flannel shirts for deckhands", 10, 4500));
  BEX_TRY(invoice(rowing, -12, 18, "Club flannel shirts", 30, 4500));

  BEX_TRY(employee("Avery", "Tillbrook", 1850, 60));
  BEX_TRY(employee("Quinn", "Osterhout", 1700, 40));
  // Six periods back to back, starting on days -92, -78, -64, -50, -36 and -22. The last is paid
  // on day -4, so no pay date is in the future. Both employees must be saved before this point.
  for (std::int64_t start_day = -92; start_day <= -22; start_day += 14) BEX_TRY(pay_run(start_day));
  return remittance();
}

}  // namespace

// The local date n days from today as YYYY-MM-DD, worked out by SQLite. Negative numbers bring
// their own sign and others get a "+", so -85 becomes "-85 days" and 0 becomes "+0 days".
Result<std::string> day(db::Connection& conn, std::int64_t n) {
  BEX_ASSIGN(auto date, conn.query_optional_text("SELECT date('now', 'localtime', ?1)",
                                                 (n < 0 ? "" : "+") + std::to_string(n) + " days"));
  if (!date) return fail(db::Connection::no_rows());
  return std::move(*date);
}

// Posts one manual entry from account numbers and cents. All the numbers are turned into ids
// before anything is posted, so a failed lookup leaves no partial entry. Callers pass lines whose
// debits and credits are equal.
Status je(db::Connection& conn, const std::string& date, std::string_view memo, const std::vector<Triple>& lines) {
  ledger::NewJournalEntry entry{.date = date, .memo = std::string(memo), .lines = {}};
  for (const Triple& line : lines) {
    BEX_ASSIGN(auto id, ledger::account_id_by_number(conn, line.account));
    entry.lines.push_back(
        {.account_id = id, .description = {}, .debit_cents = line.debit_cents, .credit_cents = line.credit_cents});
  }
  BEX_TRY(ledger::post_journal_entry(conn, entry, source::manual));
  return {};
}

Status seed(db::Connection& conn) { return Seeder{conn}.run(); }

}  // namespace demo
