// Vendors, bills and credit notes driven through the built test host, as the pages drive them.
#include <gtest/gtest.h>

#include <map>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

// The complete answer of a refused command, for exact comparison with what invoke() returns.
Json err(const std::string& message) { return Json{{"err", message}}; }

// A company with the sales tax and purchases modules on, set up in the constructor so that a test
// starts with the books open. The host is built from home's path, so home has to stay declared
// above it.
struct PayablesCompany {
  testing_support::TempDir home;
  testing_support::TestHost host{home.path()};
  std::map<std::string, std::int64_t> accounts;
  std::int64_t hst = 0;

  PayablesCompany() {
    auto created =
        host.ok("create_company",
                {{"name", "Harbour Supply"}, {"fiscalYearStartMonth", 1}, {"modules", {"sales_tax", "purchases"}}});
    host.ok("open_company", {{"file", created["file"]}});
    for (const auto& a : host.ok("list_accounts", Json::object())) accounts[a["number"]] = a["id"];
    // Codes are asked for as of the bill date the tests use. If HST-ON isn't listed, hst stays 0
    // and a taxed line would go out with that id.
    for (const auto& c : host.ok("list_tax_codes", {{"date", "2025-03-01"}}))
      if (c["code"] == "HST-ON") hst = c["id"];
  }
  Json line(const std::string& number, std::int64_t cents, const std::string& description = "") {
    return {{"accountId", accounts[number]}, {"amountCents", cents}, {"description", description}};
  }
  // The entry's lines as "number|description|debit|credit".
  std::vector<std::string> lines_of(const Json& entry_id) {
    std::vector<std::string> out;
    // Reads the entry afresh on each call, so a test can compare the same entry id before and
    // after a change. Amounts are dumped as bare integers, as in "5000|Paper|10000|0", and a line
    // whose description is null would throw in get.
    const Json entry = host.ok("get_journal_entry", {{"id", entry_id}});
    for (const auto& l : entry["lines"])
      out.push_back(l["accountNumber"].get<std::string>() + "|" + l["description"].get<std::string>() + "|" +
                    l["debitCents"].dump() + "|" + l["creditCents"].dump());
    return out;
  }
};

}  // namespace

TEST(TestHostPayables, VendorBillCreditChangeAndVoid) {
  PayablesCompany co;
  ASSERT_GT(co.host.port(), 0);
  // The padded name, the lower-case postal code and the blank email are deliberate: they read back
  // trimmed, in capitals and as null.
  auto acme = co.host.ok("save_vendor", {{"vendor",
                                          {{"name", "  Acme Paper "},
                                           {"postalCode", " b3h 1a1 "},
                                           {"email", " "},
                                           {"termsDays", 30},
                                           {"isActive", true}}}});
  auto birch = co.host.ok("save_vendor", {{"vendor", {{"name", "Birch Co"}, {"termsDays", 0}, {"isActive", true}}}});
  auto vendor = co.host.ok("get_vendor", {{"id", acme}});
  EXPECT_EQ(vendor["name"], "Acme Paper");
  EXPECT_EQ(vendor["postalCode"], "B3H 1A1");
  EXPECT_EQ(vendor["email"], nullptr);
  // No id is sent, so this asks for a second vendor. Names are matched without regard to case, and
  // the message repeats the name as typed now, not as stored.
  EXPECT_EQ(
      co.host.invoke("save_vendor", {{"vendor", {{"name", "acme paper"}, {"termsDays", 30}, {"isActive", true}}}}),
      err("There's already a vendor named acme paper."));
  // 366 is the first value past the upper limit of 365.
  EXPECT_EQ(co.host.invoke("save_vendor", {{"vendor", {{"name", "New"}, {"termsDays", 366}, {"isActive", true}}}}),
            err("Payment terms must be between 0 and 365 days."));

  // A bill of two taxed lines, one of them on the credit card, posted at once.
  Json taxed = co.line("5000", 10000, "Paper");
  // The two lines carry the same tax code, so their tax can be gathered into one journal line. The
  // card line below has no description, which shows what the entry puts in its place.
  taxed["taxCodeId"] = co.hst;
  Json card = co.line("2400", 2000);
  card["taxCodeId"] = co.hst;
  Json bill = {{"vendorId", acme},        {"billNumber", "INV-7"}, {"billDate", "2025-03-01"},
               {"dueDate", "2025-03-31"}, {"memo", "March"},       {"lines", {taxed, card}}};
  auto id = co.host.ok("save_bill", {{"bill", bill}, {"post", true}});
  auto detail = co.host.ok("get_bill", {{"id", id}});
  // 10000 + 2000 = 12000 before tax, and 13% of that is 1560, giving 13560.
  EXPECT_EQ(detail["bill"]["totalCents"], 13560);
  auto entry = detail["bill"]["journalEntryId"];
  EXPECT_EQ(co.host.ok("get_journal_entry", {{"id", entry}})["memo"], "Bill INV-7 from Acme Paper");
  EXPECT_EQ(co.host.ok("get_journal_entry", {{"id", entry}})["source"], "bill");
  // A line keeps its own description, and an empty one takes the vendor's name. The tax of both
  // lines is one debit of 1560, and the payable closes the entry with the full 13560: 10000 + 2000
  // + 1560 on the debit side.
  EXPECT_EQ(co.lines_of(entry), (std::vector<std::string>{"5000|Paper|10000|0", "2400|Acme Paper|2000|0",
                                                          "2110|GST/HST paid|1560|0", "2000|Acme Paper|0|13560"}));
  // Sent again without an id, the bill counts as a new one with the same vendor and number. Saving
  // it unposted doesn't get it past the duplicate check.
  EXPECT_EQ(co.host.invoke("save_bill", {{"bill", bill}, {"post", false}}),
            err("Bill INV-7 from Acme Paper has already been entered (dated 2025-03-01)."));

  // Changed in place: same entry, the new vendor on the Accounts Payable line.
  bill["id"] = id;
  // With the id set, the save is a change, so the bill's own number INV-7 isn't reported as a
  // duplicate. The single untaxed line also has to drop the old tax line and bring the payable
  // down from 13560 to 9000.
  bill["vendorId"] = birch;
  bill["lines"] = {co.line("5000", 9000)};
  EXPECT_EQ(co.host.ok("save_bill", {{"bill", bill}, {"post", true}}), id);
  EXPECT_EQ(co.host.ok("get_bill", {{"id", id}})["bill"]["journalEntryId"], entry);
  EXPECT_EQ(co.lines_of(entry), (std::vector<std::string>{"5000|Birch Co|9000|0", "2000|Birch Co|0|9000"}));
  // The lock includes its own date: a bill dated 2025-03-01 is refused when the books are locked
  // through 2025-03-01.
  co.host.ok("set_locked_through", {{"date", "2025-03-01"}});
  EXPECT_EQ(co.host.invoke("save_bill", {{"bill", bill}, {"post", true}}),
            err("The books are locked through 2025-03-01, so nothing dated 2025-03-01 can be posted, changed or "
                "voided. To change that period, move the lock date in Settings."));
  // Lifted again because the void further down posts a reversal dated 2025-03-01, which the lock
  // would cover.
  co.host.ok("set_locked_through", {{"date", nullptr}});

  // A credit note mirrors a bill.
  Json credit = {{"vendorId", birch},
                 {"isCredit", true},
                 {"billDate", "2025-03-05"},
                 {"dueDate", "2025-03-05"},
                 {"lines", {co.line("5000", 1500, "Returned paper")}}};
  auto credit_id = co.host.ok("save_bill", {{"bill", credit}, {"post", true}});
  auto credit_entry = co.host.ok("get_bill", {{"id", credit_id}})["bill"]["journalEntryId"];
  // The credit note has no number, so the memo goes straight from the kind of document to the
  // vendor.
  EXPECT_EQ(co.host.ok("get_journal_entry", {{"id", credit_entry}})["memo"], "Credit note from Birch Co");
  // The same two accounts as a bill, with the sides swapped: the expense is credited and the
  // payable debited.
  EXPECT_EQ(co.lines_of(credit_entry),
            (std::vector<std::string>{"5000|Returned paper|0|1500", "2000|Birch Co|1500|0"}));
  // By April 15 the bill due on March 31 is overdue. The credit brings the balance to 7500, but it
  // isn't set against the overdue figure, which stays at 9000.
  auto vendors = co.host.ok("list_vendors", {{"today", "2025-04-15"}});
  ASSERT_EQ(vendors.size(), 2u);
  EXPECT_EQ(vendors[1]["name"], "Birch Co");
  EXPECT_EQ(vendors[1]["balanceCents"], 9000 - 1500);
  EXPECT_EQ(vendors[1]["overdueCents"], 9000);

  // Voided: a "Void: " reversal, and the bill reads back voided.
  auto voided = co.host.ok("void_bill", {{"id", id}});
  EXPECT_EQ(voided["bill"]["status"], "voided");
  // The one-day range picks up the bill's entry and its reversal, both dated March 1, and leaves
  // out the credit note of March 5. The original entry is kept and the reversal is listed after
  // it.
  auto reversals = co.host.ok("list_journal_entries", {{"from", "2025-03-01"}, {"to", "2025-03-01"}});
  ASSERT_EQ(reversals.size(), 2u);
  EXPECT_EQ(reversals[1]["memo"], "Void: Bill INV-7 from Birch Co");
  EXPECT_EQ(reversals[1]["source"], "bill_void");
  // With the bill voided, the unused credit note of 1500 is all that remains, and a balance in the
  // company's favour is negative.
  EXPECT_EQ(co.host.ok("list_vendors", {{"today", "2025-04-15"}})[1]["balanceCents"], -1500);
}

TEST(TestHostPayables, ATickedLineHoldsThePostedBill) {
  PayablesCompany co;
  auto acme = co.host.ok("save_vendor", {{"vendor", {{"name", "Acme"}, {"termsDays", 30}, {"isActive", true}}}});
  // The expense line uses account 2400, which can be reconciled, so posting the bill puts a line
  // there that can be ticked.
  Json bill = {
      {"vendorId", acme}, {"billDate", "2025-03-01"}, {"dueDate", "2025-03-31"}, {"lines", {co.line("2400", 2500)}}};
  // Keeping the new id in the record makes the save at the end a change to this bill and not a
  // second bill.
  bill["id"] = co.host.ok("save_bill", {{"bill", bill}, {"post", true}});
  auto rec = co.host.ok("start_reconciliation",
                        {{"accountId", co.accounts["2400"]},
                         {"statement", {{"statementDate", "2025-03-31"}, {"statementBalanceCents", 0}}}});
  auto lines = co.host.ok("get_reconciliation", {{"id", rec}})["lines"];
  ASSERT_EQ(lines.size(), 1u);
  co.host.ok("set_reconciliation_cleared", {{"id", rec}, {"lineIds", {lines[0]["lineId"]}}, {"cleared", true}});
  // The bill goes back exactly as it was saved, so the refusal comes from the ticked line and not
  // from what a change would do to it.
  EXPECT_EQ(co.host.invoke("save_bill", {{"bill", bill}, {"post", true}}),
            err("This bill is ticked in a bank reconciliation, so it can't be changed. Untick it there first."));
}

TEST(TestHostPayables, MalformedArgumentsAreRefusedAndTheHostCarriesOn) {
  PayablesCompany co;
  // Arguments are raw text because some of the numbers fit no integer type: 18446744073709551616
  // is one past the largest unsigned 64-bit value, and -9223372036854775809 is one below the
  // smallest signed one. The other rows put a wrong type where an object, an id or the argument
  // object belongs.
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"save_bill",
       R"({"bill": {"vendorId": 1.5e300, "billDate": "2025-01-01", "dueDate": "2025-01-01", "lines": []}, "post": true})"},
      {"save_bill",
       R"({"bill": {"vendorId": 18446744073709551616, "billDate": "x", "dueDate": "x", "lines": []}, "post": true})"},
      {"save_bill", R"({"bill": {"vendorId": 1, "billDate": "x", "dueDate": "x", "lines": [[]]}, "post": false})"},
      {"save_vendor", R"({"vendor": {"name": "A", "termsDays": -9223372036854775809, "isActive": true}})"},
      {"get_bill", R"({"id": [1]})"},
      {"list_bills", R"({"vendorId": {"id": 1}})"},
      {"void_bill", R"([1])"},
  };
  for (const auto& [name, args] : calls) {
    auto answer = co.host.invoke_text(name, args);
    // Just the common part of the message is checked, since the rest differs with the argument and
    // the kind of mistake. The streamed text shows which call failed.
    EXPECT_NE(answer.find("invalid args"), std::string::npos) << name << " " << args << " -> " << answer;
  }
  // An ordinary call after the malformed ones shows that the host still answers and that none of
  // the save_bill calls left a bill behind.
  EXPECT_EQ(co.host.ok("list_bills", {{"vendorId", nullptr}}), Json::array());
}
