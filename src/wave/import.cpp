// The second step of a Wave import: carry out the confirmed plan in one transaction, reading
// the export again from the plan's path.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "db/rows.hpp"
#include "db/sources.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"
#include "modules/modules.hpp"
#include "money.hpp"
#include "payables/bills.hpp"
#include "payables/vendors.hpp"
#include "sales/customers.hpp"
#include "sales/opening.hpp"
#include "text/unicode.hpp"
#include "wave/plan.hpp"

namespace wave {
namespace {

using AccountsByName = std::unordered_map<std::string, std::int64_t>;
// The vendor or customer each merged contact went to, keyed as the merge compares names.
using ContactIds = std::unordered_map<std::string, std::int64_t>;

// Every row is placed with the same set of used numbers, so the rows are handled as one group, not
// one by one. The returned map is the only route from a Wave account name to a ledger id;
// post_transactions refuses a name that isn't in it.
Result<AccountsByName> place_accounts(db::Connection& conn, const Plan& plan, ImportResult& result) {
  BEX_ASSIGN(auto chart, quickbooks::existing_accounts(conn));
  auto used = quickbooks::used_numbers(chart);
  AccountsByName placed;
  for (const auto& row : plan.accounts) {
    BEX_ASSIGN(auto outcome,
               quickbooks::place_account(
                   conn, {row.wave_name, row.existing_id, row.new_number, row.new_name, row.account_type}, used));
    // A refusal and a database failure alike carry the account's name.
    if (!outcome) return invalid(row.wave_name + ": " + outcome.error().message());
    // The conditional picks which counter to raise, so each placed row counts once, as created or
    // as matched.
    ++(outcome->created ? result.accounts_created : result.accounts_matched);
    placed[row.wave_name] = outcome->id;
  }
  return placed;
}

// Several Wave accounts can be mapped to one ledger account; the set holds its id once.
std::unordered_set<std::int64_t> ids_of(const AccountsByName& placed) {
  std::unordered_set<std::int64_t> out;
  for (const auto& [name, id] : placed) out.insert(id);
  return out;
}

// An empty set of names means no line is redirected, and the ids then go unused.
struct TaxAccounts {
  std::int64_t sales = 0, purchases = 0, payments = 0;
  std::unordered_set<std::string> names;  // Wave accounts whose lines are split among the three
};

// The three lookups run before the plan's rows are looked at, so a failed one stops the import
// even when no row is marked as sales tax.
Result<TaxAccounts> tax_accounts(db::Connection& conn, const Plan& plan) {
  TaxAccounts tax;
  BEX_ASSIGN(tax.sales, ledger::account_id_by_number(conn, "2100"));
  BEX_ASSIGN(tax.purchases, ledger::account_id_by_number(conn, "2110"));
  BEX_ASSIGN(tax.payments, ledger::account_id_by_number(conn, "2120"));
  // The split applies only while the row still points at 2100. If the plan sends the tax account
  // elsewhere, or creates a new account for it, its lines all go to that one account.
  for (const auto& row : plan.accounts)
    if (row.sales_tax && row.existing_id == tax.sales) tax.names.insert(row.wave_name);
  return tax;
}

// One answer serves the whole transaction. A customer on any line settles it as sales, even after
// a vendor was seen: lines naming vendor A, then customer B, give 2100. With neither, the
// transaction counts as a tax payment and gives 2120.
std::int64_t tax_account_for(const Transaction& t, const TaxAccounts& tax) {
  bool vendor = false;
  for (const auto& line : t.lines) {
    if (!line.customer.empty()) return tax.sales;
    vendor = vendor || !line.vendor.empty();
  }
  return vendor ? tax.purchases : tax.payments;
}

// Posts each transaction that is new and passes the check, and records the pair of ids. The first
// refusal ends the loop with an error, and the caller's transaction then undoes the entries
// already posted.
Status post_transactions(db::Connection& conn, const Export& wave_export, const AccountsByName& placed,
                         const TaxAccounts& tax, const std::unordered_set<std::string>& imported,
                         ImportResult& result) {
  Checker checker(conn);
  BEX_ASSIGN(auto record, conn.prepare("INSERT INTO wave_imports (transaction_id, journal_entry_id) VALUES (?1, ?2)"));
  // One entry is reused for the whole loop. Date and memo are overwritten each time, but the lines
  // have to be cleared or they would pile up from one transaction to the next.
  ledger::NewJournalEntry entry;
  for (const auto& t : wave_export.transactions) {
    if (imported.contains(t.id)) {
      ++result.entries_skipped;
      continue;
    }
    BEX_ASSIGN(auto checked, checker.check(t));
    // A transaction that fails the check is left out without an error or a count here; the preview
    // has already listed it in its left-out note.
    if (!checked) continue;
    // The 0 never reaches an entry: with no names in the set, the test further down always takes
    // the placed account.
    const std::int64_t tax_account = tax.names.empty() ? 0 : tax_account_for(t, tax);
    entry.date = t.date;
    entry.memo = t.description.empty() ? "Imported from Wave" : t.description;
    entry.lines.clear();
    for (const Line* line : *checked) {
      auto account = placed.find(line->account_name);
      // The export was read again after the plan was made, so it may name an account that no plan
      // row covers. Guessing would misplace money, so the import stops.
      if (account == placed.end()) return invalid("Choose where " + line->account_name + " goes.");
      // A tax line was placed on 2100 like any other account; here it moves to the account chosen
      // for its transaction, such as 2110 on a purchase.
      std::int64_t id = tax.names.contains(line->account_name) ? tax_account : account->second;
      entry.lines.push_back({id, line->description, line->debit_cents, line->credit_cents});
    }
    auto posted = ledger::insert_journal_entry(conn, entry, source::manual, std::nullopt);
    if (!posted) return invalid("Wave transaction on " + t.date + " (" + entry.memo + "): " + posted.error().message());
    // A statement that has run must be reset before SQLite accepts new values for it.
    BEX_TRY(record.reset());
    BEX_TRY(record.bind_all(t.id, *posted));
    BEX_TRY(record.run());
    ++result.entries_posted;
  }
  return {};
}

// A refusal of a record becomes "{prefix}{message}"; a database failure stays as it is.
Error named(const std::string& prefix, const Error& error) {
  if (error.kind() != Error::Kind::Invalid) return error;
  return Error::invalid(prefix + error.message());
}

// Any table name but "vendors" reads customers, and the name itself is bound, never joined into
// the text. NOCASE folds only A to Z. No match is an empty optional, not an error.
Result<std::optional<std::int64_t>> contact_id(db::Connection& conn, std::string_view table, std::string_view name) {
  const std::string sql = table == "vendors" ? "SELECT id FROM vendors WHERE name = ?1 COLLATE NOCASE"
                                             : "SELECT id FROM customers WHERE name = ?1 COLLATE NOCASE";
  return db::rows::lookup(
      conn, sql, [](const db::Statement& row) { return db::rows::int64(row, 0); }, text::trim_white_space(name));
}

// The details vendors and customers share.
template <class Record>
Record record_of(const Contact& c) {
  Record r;
  r.name = c.name;
  r.contact_name = c.contact_name;
  r.email = c.email;
  r.phone = c.phone;
  r.address_line1 = c.address_line1;
  r.address_line2 = c.address_line2;
  r.city = c.city;
  r.province = c.province;
  r.postal_code = c.postal_code;
  // Terms aren't taken from the Wave contact; each new vendor or customer starts at 30 days.
  r.terms_days = 30;
  return r;
}

Result<std::int64_t> save_vendor(db::Connection& conn, const Contact& c) {
  auto v = record_of<payables::vendors::Vendor>(c);
  v.account_number = c.account_number;
  auto id = payables::vendors::save(conn, v);
  if (!id) return fail(named("Vendor " + c.name + ": ", id.error()));
  return id;
}

// Tries the full details first, then once more with fewer, so that a badly formed detail doesn't
// stop the whole import.
Result<std::int64_t> save_customer(db::Connection& conn, const Contact& c) {
  auto customer = record_of<sales::customers::Customer>(c);
  auto id = sales::customers::save(conn, customer);
  if (id) return id;
  // Only a refusal is worth a second try: after a database failure SQLite may already have
  // rolled the transaction back, and anything further would commit on its own.
  if (id.error().kind() != Error::Kind::Invalid) return id;
  // All three go at once, since the refusal isn't examined for which one caused it. If the cause
  // lies elsewhere, such as the name, the second try is refused too and its message is reported.
  customer.email.reset();
  customer.province.reset();
  customer.postal_code.reset();
  id = sales::customers::save(conn, customer);
  if (!id) return fail(named("Customer " + c.name + ": ", id.error()));
  return id;
}

// A contact already on file keeps its details as they are; only its id is taken. Both kinds end up
// in the map, so id_for can find old and new alike.
template <class Save>
Result<ContactIds> add_contacts(db::Connection& conn, std::string_view table, const std::vector<Contact>& contacts,
                                Save save, std::int64_t& created) {
  ContactIds ids;
  for (const auto& c : contacts) {
    BEX_ASSIGN(auto id, contact_id(conn, table, c.name));
    if (!id) {
      BEX_ASSIGN(id, save(conn, c));
      ++created;
    }
    ids.emplace(text::lower_full(c.name), *id);
  }
  return ids;
}

Result<std::int64_t> id_for(const ContactIds& ids, const std::string& name, const char* kind) {
  auto found = ids.find(text::lower_full(name));
  if (found == ids.end()) return invalid(std::string(kind) + " " + name + " wasn't found.");
  return found->second;
}

// The imported history already carries these unpaid amounts in payables and receivables, and the
// opening documents bring them in again. One correcting entry takes the second copy back out
// against opening equity, 3900.
Status set_up_openings(db::Connection& conn, const Export& wave_export, bool purchases, bool sales,
                       const ContactIds& vendors, const ContactIds& customers, ImportResult& result) {
  BEX_ASSIGN(auto balances, open_balances(conn, wave_export.transactions));
  const std::string& last_date = wave_export.transactions.back().date;
  BEX_ASSIGN(auto opening_equity, ledger::account_id_by_number(conn, "3900"));
  ledger::NewJournalEntry correcting{
      last_date, "Unpaid bills and invoices from Wave, already in the imported history", {}};
  if (purchases && !balances.vendors.empty()) {
    std::vector<payables::bills::OpeningBalance> rows;
    money::Sum total;
    for (const auto& b : balances.vendors) {
      BEX_ASSIGN(auto vendor, id_for(vendors, b.name, "Vendor"));
      rows.push_back({vendor, std::nullopt, last_date, last_date, b.amount_cents});
      BEX_TRY(total.add(b.amount_cents));
    }
    BEX_ASSIGN(auto ids, payables::bills::create_opening_in(conn, opening_equity, rows));
    result.bills_created = static_cast<std::int64_t>(ids.size());
    // Vendor balances may be negative, so the total can have either sign. A total of 50000 debits
    // payables and credits equity by 50000; -2500 swaps the sides with 2500. Balances of 300 and
    // -300 cancel and need no correcting lines, though the bills are still created.
    if (std::int64_t sum = total.total(); sum != 0) {
      BEX_ASSIGN(auto payables, ledger::account_id_by_number(conn, "2000"));
      BEX_ASSIGN(auto amount, sum > 0 ? Result<std::int64_t>(sum) : money::neg(sum));
      const std::string what = "Unpaid bills from Wave";
      correcting.lines.push_back({payables, what, sum > 0 ? amount : 0, sum > 0 ? 0 : amount});
      correcting.lines.push_back({opening_equity, what, sum > 0 ? 0 : amount, sum > 0 ? amount : 0});
    }
  }
  if (sales) {
    std::vector<sales::invoices::OpeningBalance> rows;
    money::Sum total;
    for (const auto& b : balances.customers) {
      // A customer's credit can't become an invoice, so it is passed over here; the preview tells
      // the user to record it as a payment. What remains is positive, which fixes the sides of the
      // two lines below.
      if (b.amount_cents <= 0) continue;
      BEX_ASSIGN(auto customer, id_for(customers, b.name, "Customer"));
      rows.push_back({customer, std::nullopt, last_date, last_date, b.amount_cents});
      BEX_TRY(total.add(b.amount_cents));
    }
    if (!rows.empty()) {
      BEX_ASSIGN(auto ids, sales::invoices::create_opening_in(conn, opening_equity, rows));
      result.invoices_created = static_cast<std::int64_t>(ids.size());
      BEX_ASSIGN(auto receivables, ledger::account_id_by_number(conn, "1100"));
      const std::string what = "Unpaid invoices from Wave";
      correcting.lines.push_back({opening_equity, what, total.total(), 0});
      correcting.lines.push_back({receivables, what, 0, total.total()});
    }
  }
  if (!correcting.lines.empty())
    BEX_TRY(ledger::insert_journal_entry(conn, correcting, source::wave_opening, std::nullopt));
  return {};
}

bool has(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// Opens no transaction itself, so the caller must supply one. Accounts come before entries, which
// need their ids, and contacts before openings for the same reason.
Result<ImportResult> apply_in(db::Connection& conn, const Plan& plan, const Export& wave_export) {
  ImportResult result;
  // Read before anything is posted, because the test for a first import below must see the books
  // as they were, not the rows this run adds.
  BEX_ASSIGN(auto imported, imported_ids(conn));
  BEX_ASSIGN(auto placed, place_accounts(conn, plan, result));
  BEX_ASSIGN(auto tax, tax_accounts(conn, plan));
  if (plan.deactivate_unused) {
    BEX_ASSIGN(result.accounts_deactivated, quickbooks::deactivate_unused(conn, ids_of(placed)));
  }
  if (plan.include_transactions) BEX_TRY(post_transactions(conn, wave_export, placed, tax, imported, result));

  BEX_ASSIGN(auto enabled, modules::enabled(conn));
  const bool purchases = has(enabled, "purchases"), sales = has(enabled, "sales");
  ContactIds vendors, customers;
  if (purchases) {
    // Names found only on transaction lines are merged in too, so a balance owed to a vendor
    // without a contact record still finds an id.
    BEX_ASSIGN(vendors,
               add_contacts(conn, "vendors", all_contacts(wave_export.vendors, line_vendors(wave_export.transactions)),
                            save_vendor, result.vendors_created));
  }
  if (sales) {
    BEX_ASSIGN(customers, add_contacts(conn, "customers",
                                       all_contacts(wave_export.customers, line_customers(wave_export.transactions)),
                                       save_customer, result.customers_created));
  }
  // Openings belong to the first import only, and only when the history was posted: the correcting
  // entry would otherwise remove amounts that were never there twice.
  if (imported.empty() && plan.include_transactions)
    BEX_TRY(set_up_openings(conn, wave_export, purchases, sales, vendors, customers, result));
  result.first_date = wave_export.transactions.front().date;
  result.last_date = wave_export.transactions.back().date;
  return result;
}

// The file is read before the transaction begins, so an unreadable export fails without touching
// the books.
Result<ImportResult> apply(db::Connection& conn, const Plan& plan) {
  BEX_TRY(refuse_in_accountant_copy(conn));
  BEX_ASSIGN(auto wave_export, read_export(plan.path));
  return db::in_transaction(conn, [&](db::Connection& c) { return apply_in(c, plan, wave_export); });
}

}  // namespace wave
