/*
 * Sets up a throwaway company for a test and keeps the JSON of its commands in one place. The
 * constructor creates and opens the company, then stores account and tax code ids under their
 * numbers and codes, which the builders need. An invoice goes from line through invoice to save or
 * posted, and comes back through detail, entry_of and lines_of. Prices and amounts are in whole
 * cents, and quantities in hundredths.
 */
#pragma once
// A new company with sales and GST/HST on and the starter chart and tax codes, driven through
// the built test host, with helpers to enter customers and documents and read back entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace sales_host {

// Callers compare the whole answer with this, so the message must match exactly.
inline Json err(const std::string& message) { return Json{{"err", message}}; }

struct SalesCompany {
  testing_support::TempDir home;
  // Declared after home because it is built from its path; it is also destroyed first, before the
  // directory.
  testing_support::TestHost host{home.path()};
  std::map<std::string, std::int64_t> accounts, tax_codes;

  SalesCompany() {
    auto created =
        host.ok("create_company",
                {{"name", "Harbour Sales"}, {"fiscalYearStartMonth", 1}, {"modules", {"sales", "sales_tax"}}});
    host.ok("open_company", {{"file", created["file"]}});
    for (const auto& a : host.ok("list_accounts", Json::object())) accounts[a["number"]] = a["id"];
    for (const auto& t : host.ok("list_tax_codes", {{"date", "2025-06-01"}})) tax_codes[t["code"]] = t["id"];
  }

  // The company file itself, for the one change no command makes.
  std::filesystem::path file() const {
    // Returns the first match, and an empty path if there is none.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
      if (entry.path().extension() == ".sqlite") return entry.path();
    return {};
  }

  std::int64_t customer(const std::string& name) {
    return host.ok("save_customer", {{"customer", {{"name", name}, {"termsDays", 30}, {"isActive", true}}}});
  }
  // With quantities in hundredths, 150 at 333 cents comes to 500.
  Json line(std::int64_t quantity, std::int64_t price, const char* tax = nullptr, const std::string& account = "4000") {
    Json l = {{"accountId", accounts[account]}, {"quantity", quantity}, {"unitPriceCents", price}};
    if (tax) l["taxCodeId"] = tax_codes[tax];
    return l;
  }
  // Due on the invoice date, whatever the customer's terms; callers overwrite dueDate when it
  // matters.
  Json invoice(std::int64_t customer, const std::string& date, Json lines, bool credit = false) {
    return {{"customerId", customer}, {"invoiceDate", date}, {"dueDate", date}, {"isCredit", credit}, {"lines", lines}};
  }
  Json save(const Json& invoice, bool post) {
    return host.invoke("save_invoice", {{"invoice", invoice}, {"post", post}});
  }
  std::int64_t posted(const Json& invoice) {
    auto saved = save(invoice, true);
    EXPECT_TRUE(saved.contains("ok")) << saved;
    return saved.value("ok", Json(0)).get<std::int64_t>();
  }
  Json detail(std::int64_t id) { return host.ok("get_invoice", {{"id", id}}); }
  Json entry_of(std::int64_t id) {
    return host.ok("get_journal_entry", {{"id", detail(id)["invoice"]["journalEntryId"]}});
  }
  Json journal() { return host.ok("list_journal_entries", {{"from", "2000-01-01"}, {"to", "2099-12-31"}}); }
  Json jline(const std::string& number, const std::string& description, std::int64_t debit, std::int64_t credit) {
    return {{"number", number}, {"description", description}, {"debit", debit}, {"credit", credit}};
  }
  // Keeps the lines' order but only the fields that tests compare.
  Json lines_of(const Json& entry) {
    Json out = Json::array();
    for (const auto& l : entry["lines"])
      out.push_back(jline(l["accountNumber"], l["description"], l["debitCents"], l["creditCents"]));
    return out;
  }
  // Returns the balance and the overdue amount, or null if the customer isn't listed.
  Json summary(const std::string& today, std::int64_t customer) {
    for (const auto& s : host.ok("list_customers", {{"today", today}}))
      if (s["id"] == customer) return Json::array({s["balanceCents"], s["overdueCents"]});
    return nullptr;
  }
};

}  // namespace sales_host
