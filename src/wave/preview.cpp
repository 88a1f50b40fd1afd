// The first step of a Wave import: read the export, compare it with the books and propose a
// plan. Nothing is written.
#include <algorithm>
#include <unordered_map>

#include "db/rows.hpp"
#include "db/sources.hpp"
#include "modules/modules.hpp"
#include "money.hpp"
#include "quickbooks/norm.hpp"
#include "text/unicode.hpp"
#include "wave/plan.hpp"

namespace wave {
namespace {

using quickbooks::sheet::norm;

// A plain substring test that respects case, so callers pass text already put through norm.
bool contains(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

// Expects normalized text. Only the expense group looks at the type, to separate cost of sales. An
// unknown group gives an empty type, which keeps map_account from matching by name or proposing a
// number and leads to a note asking the user to choose.
std::string proposed_type(const std::string& group, const std::string& type) {
  if (group == "asset" || group == "assets") return "asset";
  if (group == "liability" || group == "liabilities") return "liability";
  if (group == "equity") return "equity";
  if (group == "income") return "revenue";
  if (group == "expense" || group == "expenses")
    return contains(type, "cost of goods sold") ? "cost_of_sales" : "expense";
  return "";
}

// Gives the number of the standard account this line belongs to, or nothing. The first test that
// fits wins, so order matters: an owner's account named for both investment and drawings gets
// 3200, not 3000. The first three tests take the line's own text, the rest the normalized copies.
std::string fixed_number(const Line& l, const std::string& group, const std::string& type, const std::string& name) {
  if (is_payable(l.account_group, l.account_type, l.account_name)) return "2000";
  if (is_receivable(l.account_group, l.account_type, l.account_name)) return "1100";
  if (is_sales_tax(l.account_group, l.account_type)) return "2100";
  if (type.starts_with("retained earnings") || name == "retained earnings") return "3100";
  if (contains(name, "opening balance") && group == "equity") return "3900";
  if (contains(type, "owner") && (contains(name, "drawing") || contains(name, "dividend"))) return "3200";
  if (contains(type, "owner") &&
      (contains(name, "investment") || contains(name, "contribution") || contains(name, "capital")))
    return "3000";
  return "";
}

bool has(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Names on file or new, in the merged list's order.
Status sort_contacts(db::Connection& conn, std::string_view table, const std::vector<Contact>& contacts,
                     std::int64_t& existing, std::vector<std::string>& fresh) {
  for (const auto& c : contacts) {
    BEX_ASSIGN(bool on_file, name_exists(conn, table, c.name));
    if (on_file)
      ++existing;
    else
      fresh.push_back(c.name);
  }
  return {};
}

void add_account_notes(const std::vector<AccountMap>& accounts, std::vector<std::string>& notes) {
  for (const auto& a : accounts) {
    bool card = looks_like_card(a.wave_group, a.wave_type, a.wave_name);
    // A card already matched to an account on file needs no note about its type, since no new
    // account will be made for it.
    if (!(card && a.existing_id)) {
      if (card)
        notes.push_back("Wave has " + a.wave_name +
                        " under Cash and Bank, but it looks like a credit card, so it's set to come in as a "
                        "liability: what you owe on it. Change it back to an asset if it isn't a credit card.");
      if (!a.existing_id && a.account_type.empty())
        notes.push_back("Wave's account group for " + a.wave_name + " (\"" + a.wave_group +
                        "\") wasn't recognized; choose its type.");
    }
    if (a.sales_tax)
      notes.push_back(a.wave_name +
                      " is split three ways: tax charged on sales goes to GST/HST collected, tax paid on purchases "
                      "to input tax credits, and payments to the CRA to GST/HST Payable.");
  }
}

// Names at most five and counts the rest: with 7 left out, five are listed, followed by "and 2
// more".
void add_left_out_note(const std::vector<std::string>& left_out, std::vector<std::string>& notes) {
  if (left_out.empty()) return;
  std::string joined;
  for (std::size_t i = 0; i < left_out.size() && i < 5; ++i) joined += (i ? "; " : "") + left_out[i];
  std::string tail = left_out.size() > 5 ? " and " + std::to_string(left_out.size() - 5) + " more" : "";
  notes.push_back(std::to_string(left_out.size()) + " transaction(s) will be left out: " + joined + tail + ".");
}

}  // namespace

int group_order(std::string_view group) {
  const std::string g = norm(group);
  if (g == "asset" || g == "assets") return 0;
  if (g == "liability" || g == "liabilities") return 1;
  if (g == "equity") return 2;
  if (g == "income") return 3;
  return 4;
}

// Looks for an account on file by fixed number, then by type and name, and only then proposes a
// new one. Because `used` grows with each proposal, accounts seen earlier in the export get first
// pick of the numbers.
AccountMap map_account(const Line& line, const std::vector<quickbooks::Existing>& chart,
                       quickbooks::UsedNumbers& used) {
  const std::string group = norm(line.account_group), type = norm(line.account_type), name = norm(line.account_name);
  const bool card = looks_like_card(line.account_group, line.account_type, line.account_name);
  // A likely card is a liability whatever group Wave keeps it in.
  std::string account_type = card ? "liability" : proposed_type(group, type);
  const std::string fixed = fixed_number(line, group, type, name);

  const quickbooks::Existing* match = nullptr;
  if (!fixed.empty())
    for (const auto& a : chart)
      if (a.number == fixed) match = &a;
  // Reached also when the chart lacks the fixed number. Both type and name must agree, so an
  // expense called Rent doesn't land on a revenue account called Rent.
  if (!match && !account_type.empty())
    for (const auto& a : chart)
      if (a.type == account_type && norm(a.name) == name) {
        match = &a;
        break;
      }

  std::string number;
  if (!match && !account_type.empty()) {
    // Wave's own account id is preferred as the number if it has at most 10 characters and is
    // free.
    if (!line.account_id.empty() && line.account_id.size() <= 10 && !used.contains(line.account_id)) {
      number = line.account_id;
    } else if (card) {
      // Cards try 2410, 2420 and so on to 2490. With 2410 taken the result is 2420; with all nine
      // taken, free_number decides below.
      for (int n = 2410; n <= 2490 && number.empty(); n += 10)
        if (!used.contains(std::to_string(n))) number = std::to_string(n);
    }
    if (number.empty()) number = quickbooks::free_number(account_type, used);
    // Claimed at once, or the next new account could be offered the same number.
    if (!number.empty()) used.insert(number);
  }

  AccountMap out;
  out.wave_name = line.account_name;
  out.wave_group = line.account_group;
  out.wave_type = line.account_type;
  if (match) out.existing_id = match->id;
  out.new_number = number;
  out.new_name = line.account_name;
  // This stays the type proposed from Wave, even when the match was made by number alone, and is
  // empty for an unknown group.
  out.account_type = account_type;
  out.sales_tax = is_sales_tax(line.account_group, line.account_type);
  return out;
}

// One pass over the export gathers the accounts and sorts transactions into imported, new and left
// out. The contacts, balances and notes that follow use the same tests as the import, so the user
// confirms what will really happen.
Result<Preview> preview(db::Connection& conn, const std::string& path) {
  BEX_TRY(refuse_in_accountant_copy(conn));
  BEX_ASSIGN(auto wave_export, read_export(path));
  Preview out;
  out.notes = wave_export.notes;
  BEX_ASSIGN(auto imported, imported_ids(conn));
  BEX_ASSIGN(auto chart, quickbooks::existing_accounts(conn));
  auto used = quickbooks::used_numbers(chart);

  std::vector<AccountMap> accounts;
  std::unordered_map<std::string, std::size_t> account_at;
  std::vector<std::string> left_out;
  Checker checker(conn);
  for (const auto& t : wave_export.transactions) {
    for (const auto& line : t.lines) {
      // The index offered is the position the next push_back fills, so map and vector stay in step
      // only if a new name is pushed right away. The first line seen for a name decides its
      // mapping.
      auto [found, added] = account_at.try_emplace(line.account_name, accounts.size());
      if (added) accounts.push_back(map_account(line, chart, used));
      auto& account = accounts[found->second];
      // Debits raise the balance and credits lower it: a debit of 10000 and then a credit of 2500
      // leave 7500 cents. An account that is mostly credited shows a negative balance.
      BEX_ASSIGN(auto net, money::sub(line.debit_cents, line.credit_cents));
      BEX_ASSIGN(account.balance_cents, money::add(account.balance_cents, net));
      ++account.line_count;
    }
    // The lines were counted above first, so account balances cover the whole export, including
    // transactions that are already imported or will be left out.
    if (imported.contains(t.id)) {
      ++out.already_imported;
      continue;
    }
    auto checked = checker.check(t);
    // A failed call ends the preview, while a transaction that merely doesn't pass is listed with
    // its reason.
    if (!checked) return fail(checked.error());
    if (*checked)
      ++out.new_transactions;
    else
      left_out.push_back(t.date + " \"" + t.description + "\" (" + checked->error() + ")");
  }

  // Sorting pairs of lowercased name and index lowers each name once and leaves the rows in place
  // until the order is known.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(accounts.size());
  for (std::size_t i = 0; i < accounts.size(); ++i) keys.emplace_back(text::lower_full(accounts[i].wave_name), i);
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    // Group comes first, then name; the stable sort keeps equal names in the order they were first
    // seen.
    int ra = group_order(accounts[a.second].wave_group), rb = group_order(accounts[b.second].wave_group);
    return ra != rb ? ra < rb : a.first < b.first;
  });
  for (const auto& [key, i] : keys) out.plan.accounts.push_back(std::move(accounts[i]));

  // Called after the sort, so the notes follow the order of the account rows.
  add_account_notes(out.plan.accounts, out.notes);
  add_left_out_note(left_out, out.notes);

  BEX_ASSIGN(auto enabled, modules::enabled(conn));
  const bool purchases = has(enabled, "purchases"), sales = has(enabled, "sales");
  // Contacts are sorted even with the feature off, because the notes below must know whether there
  // is something to bring in.
  BEX_TRY(sort_contacts(conn, "vendors", all_contacts(wave_export.vendors, line_vendors(wave_export.transactions)),
                        out.existing_vendors, out.new_vendors));
  BEX_TRY(sort_contacts(conn, "customers",
                        all_contacts(wave_export.customers, line_customers(wave_export.transactions)),
                        out.existing_customers, out.new_customers));

  // Same condition as in apply_in: after a first import no openings are made, so no balances are
  // shown.
  if (imported.empty()) {
    BEX_ASSIGN(auto balances, open_balances(conn, wave_export.transactions));
    out.vendor_balances = std::move(balances.vendors);
    out.customer_balances = std::move(balances.customers);
  }
  if (!purchases && (!out.new_vendors.empty() || !out.vendor_balances.empty())) {
    out.notes.push_back(
        "Turn on Purchases & Payables under Settings → Features to bring in vendors and unpaid bills too.");
    // The lists are emptied so the preview doesn't promise records the import will skip.
    out.new_vendors.clear();
    out.vendor_balances.clear();
  }
  if (sales) {
    // Only the first customer with a credit is named. A balance of -2500 is shown as a credit of
    // 2500 cents.
    auto credit = std::find_if(out.customer_balances.begin(), out.customer_balances.end(),
                               [](const OpenBalance& b) { return b.amount_cents < 0; });
    if (credit != out.customer_balances.end()) {
      BEX_ASSIGN(auto owed, money::neg(credit->amount_cents));
      out.notes.push_back(
          credit->name + " has a credit of " + quickbooks::money(owed) +
          " in Wave. Credits aren't brought in as invoices; record it as a payment received from them.");
    }
  } else if (!out.new_customers.empty() || !out.customer_balances.empty()) {
    out.notes.push_back(
        "Turn on Sales & Invoicing under Settings → Features to bring in customers and unpaid invoices too.");
    out.new_customers.clear();
    out.customer_balances.clear();
  }

  // Leaves out both what Wave imports posted and their correcting entry, so only entries from
  // elsewhere are counted.
  BEX_ASSIGN(out.other_entries,
             db::rows::aggregate(conn,
                                 "SELECT count(*) FROM journal_entries WHERE id NOT IN (SELECT journal_entry_id FROM "
                                 "wave_imports) AND source <> ?1",
                                 source::wave_opening));
  BEX_ASSIGN(auto all_entries, db::rows::aggregate(conn, "SELECT count(*) FROM journal_entries"));
  out.plan.path = path;
  // Proposed only for books without a single entry. Earlier Wave entries count too, so a repeat
  // import over posted history doesn't suggest it.
  out.plan.deactivate_unused = all_entries == 0;
  out.plan.include_transactions = true;
  out.first_date = wave_export.transactions.front().date;
  out.last_date = wave_export.transactions.back().date;
  return out;
}

}  // namespace wave
