// Customers, invoices, credit notes and applications driven through the built test host, on a
// new company with sales and GST/HST on and the starter chart and tax codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "db/connection.hpp"
#include "sales_company.hpp"

using sales_host::err;
using sales_host::SalesCompany;

// Several of the requests have two faults at once, and the one reported shows which check comes
// first: the name before the terms, and the terms before the default account.
TEST(TestHostSales, CustomersAreRefusedInOrderAndReadBack) {
  SalesCompany co;
  auto acme = co.customer("Acme");
  auto save = [&](Json customer) { return co.host.invoke("save_customer", {{"customer", customer}}); };
  EXPECT_EQ(save({{"name", "  "}, {"termsDays", 999}, {"isActive", true}}), err("Enter the customer's name."));
  // The name is trimmed and compared without regard to case, so it clashes with Acme. The message
  // repeats it as typed, less the blanks.
  EXPECT_EQ(save({{"name", " ACME "}, {"termsDays", 999}, {"isActive", true}}),
            err("There's already a customer named ACME."));
  EXPECT_EQ(save({{"name", "New"}, {"termsDays", 366}, {"isActive", true}, {"defaultAccountId", 99999}}),
            err("Payment terms must be between 0 and 365 days."));
  EXPECT_EQ(save({{"name", "New"}, {"termsDays", 0}, {"isActive", true}, {"defaultAccountId", co.accounts["1100"]}}),
            err("Choose what the invoice is for, such as Sales, not Accounts Receivable."));
  EXPECT_EQ(save({{"name", "New"}, {"termsDays", 0}, {"isActive", true}, {"defaultTaxCodeId", 99999}}),
            err("Choose a tax code."));
  EXPECT_EQ(save({{"id", 99999}, {"name", "New"}, {"termsDays", 0}, {"isActive", true}}), err("Customer not found."));
  auto read = co.host.ok("get_customer", {{"id", acme}});
  // Comparing the text pins the order of the fields, and that unset ones are returned as null and
  // not left out.
  EXPECT_EQ(read.dump(),
            R"({"id":)" + std::to_string(acme) +
                R"(,"name":"Acme","contactName":null,"email":null,"phone":null,"addressLine1":null,)"
                R"("addressLine2":null,"city":null,"province":null,"postalCode":null,"defaultAccountId":null,)"
                R"("defaultTaxCodeId":null,"termsDays":30,"notes":null,"isActive":true})");
}

// Follows numbers, tax and entries for both kinds of document. The first invoice is 10000 plus 14
// % tax of 1400, so receivables are debited 11400 against sales of 10000 and tax of 1400.
TEST(TestHostSales, InvoicesAndCreditNotesPostTheirNumbersAndEntries) {
  SalesCompany co;
  auto acme = co.customer("Acme Roofing");
  auto in = co.invoice(acme, "2025-06-02", {co.line(100, 10000, "HST-NS")});
  in["dueDate"] = "2025-07-02";
  in["memo"] = " Spring job ";
  auto invoice = co.posted(in);
  auto d = co.detail(invoice);
  EXPECT_EQ(d["invoice"]["invoiceNumber"], "INV-1001");
  EXPECT_EQ(d["invoice"]["memo"], "Spring job");
  EXPECT_EQ(d["invoice"]["balanceCents"], 11400);
  auto entry = co.entry_of(invoice);
  EXPECT_EQ(entry["memo"], "Invoice INV-1001 to Acme Roofing");
  EXPECT_EQ(entry["source"], "invoice");
  EXPECT_EQ(entry["date"], "2025-06-02");
  EXPECT_EQ(co.lines_of(entry),
            Json::array({co.jline("1100", "Acme Roofing", 11400, 0), co.jline("4000", "Acme Roofing", 0, 10000),
                         co.jline("2100", "GST/HST charged", 0, 1400)}));

  // The rate in force on the invoice date: HST-NS was 15 % until 2025-03-31.
  auto march = co.posted(co.invoice(acme, "2025-03-31", {co.line(100, 10000, "HST-NS")}));
  EXPECT_EQ(co.detail(march)["invoice"]["taxCents"], 1500);

  // Rounding halves away from zero, on the exact product.
  auto rounded = co.posted(co.invoice(
      acme, "2025-06-03",
      {co.line(150, 333), co.line(1, 50), co.line(1, -50), co.line(100, 125, "HST-NS"), co.line(100, 1000, "HST-NS")}));
  std::vector<std::pair<std::int64_t, std::int64_t>> got;
  // Held in a variable because the loop runs over a reference into it, which must outlive the
  // loop.
  const auto rounded_detail = co.detail(rounded);
  for (const auto& l : rounded_detail["lines"]) got.emplace_back(l["amountCents"], l["taxCents"]);
  // 1.50 times 333 is 499.5 and becomes 500; half a cent becomes 1, and minus half a cent becomes
  // -1. Tax is rounded line by line: 14 % of 125 is 17.5, giving 18.
  EXPECT_EQ(got,
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{500, 0}, {1, 0}, {-1, 0}, {125, 18}, {1000, 140}}));

  // Credit notes count in their own series, so this is CN-1001 although three invoices came before
  // it. Its entry has the invoice's amounts with the sides swapped.
  auto credit = co.posted(co.invoice(acme, "2025-06-04", {co.line(100, 10000, "HST-NS")}, true));
  EXPECT_EQ(co.detail(credit)["invoice"]["invoiceNumber"], "CN-1001");
  auto mirrored = co.entry_of(credit);
  EXPECT_EQ(mirrored["memo"], "Credit note CN-1001 to Acme Roofing");
  EXPECT_EQ(co.lines_of(mirrored),
            Json::array({co.jline("1100", "Acme Roofing", 0, 11400), co.jline("4000", "Acme Roofing", 10000, 0),
                         co.jline("2100", "GST/HST credited", 1400, 0)}));

  // Both series share one space of numbers: an invoice prefix of CN- skips CN-1001.
  auto settings = co.host.ok(
      "save_invoice_settings",
      {{"settings", {{"numberPrefix", "CN-"}, {"nextNumber", 1001}, {"footer", ""}, {"stripeAutoLink", true}}}});
  EXPECT_EQ(settings["numberPrefix"], "CN-");
  // CN-1001 belongs to the credit note above, so the invoice takes CN-1002 and moves the invoice
  // counter to 1003. The next credit note then takes CN-1003, and the counter stays where it was.
  auto clash = co.posted(co.invoice(acme, "2025-06-05", {co.line(100, 100)}));
  EXPECT_EQ(co.detail(clash)["invoice"]["invoiceNumber"], "CN-1002");
  auto next_credit = co.posted(co.invoice(acme, "2025-06-05", {co.line(100, 100)}, true));
  EXPECT_EQ(co.detail(next_credit)["invoice"]["invoiceNumber"], "CN-1003");
  EXPECT_EQ(co.host.ok("invoice_settings", Json::object())["nextNumber"], 1003);
}

// Posting a draft can fail before its entry is made or because of the entry itself. Both ways are
// tried, and the draft, the next number and the journal must come through unchanged.
TEST(TestHostSales, RefusedPostingsLeaveTheDraftTheCounterAndTheJournalAsTheyWere) {
  SalesCompany co;
  auto acme = co.customer("Acme");
  auto draft_in = co.invoice(acme, "2025-01-15", {co.line(100, 2000)});
  auto draft = co.save(draft_in, false)["ok"].get<std::int64_t>();
  {
    // A taxing code without a collected-tax account: its entry can't balance.
    auto conn = db::open(co.file());
    // conn goes out of scope with this block, before the host is asked to do anything more.
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("UPDATE tax_codes SET collected_account_id = NULL WHERE code = 'GST'"));
  }
  co.host.ok("set_locked_through", {{"date", "2025-01-31"}});
  const auto before = Json::array({co.detail(draft), co.host.ok("invoice_settings", Json::object()), co.journal()});

  // Sends new contents under the draft's id, so a refusal must also discard those contents and
  // leave the draft's original line and date.
  auto attempt = [&](Json in) {
    in["id"] = draft;
    return co.save(in, true);
  };
  EXPECT_EQ(
      attempt(co.invoice(acme, "2025-01-20", {co.line(100, 5000)})),
      err("The books are locked through 2025-01-31, so nothing dated 2025-01-20 can be posted, changed or voided. "
          "To change that period, move the lock date in Settings."));
  // This date is past the lock, so the request gets as far as its entry. Tax of 5 % on 5000 is
  // 250: receivables are debited 5250, but the tax has no account to go to and the credits stop at
  // 5000.
  EXPECT_EQ(attempt(co.invoice(acme, "2025-02-20", {co.line(100, 5000, "GST")})),
            err("Debits ($52.50) and credits ($50.00) must be equal."));
  EXPECT_EQ(Json::array({co.detail(draft), co.host.ok("invoice_settings", Json::object()), co.journal()}), before);

  EXPECT_TRUE(attempt(co.invoice(acme, "2025-02-20", {co.line(100, 5000)})).contains("ok"));
  // The first number is still free, so neither refused attempt used one up.
  EXPECT_EQ(co.detail(draft)["invoice"]["invoiceNumber"], "INV-1001");
}

// Follows a credit note of 5000 as it is applied to an invoice, taken off again and left open when
// that invoice is voided. The customer's balance and overdue amount are checked at each stage.
TEST(TestHostSales, ApplicationsOpenItemsVoidsAndDeletes) {
  SalesCompany co;
  auto acme = co.customer("Acme");
  auto other = co.customer("Other");
  auto invoice = co.posted(co.invoice(acme, "2025-03-01", {co.line(100, 15000)}));
  auto second = co.posted(co.invoice(acme, "2025-03-02", {co.line(100, 3000)}));
  auto credit = co.posted(co.invoice(acme, "2025-03-10", {co.line(100, 5000)}, true));
  auto foreign = co.posted(co.invoice(other, "2025-03-01", {co.line(100, 100)}));
  // The balance is 15000 plus 3000 less the credit of 5000. The overdue figure is 18000 because an
  // unapplied credit note doesn't reduce it.
  EXPECT_EQ(co.summary("2025-04-15", acme), Json::array({13000, 18000}));
  EXPECT_EQ(co.host.ok("customer_open_items", {{"customerId", acme}}).size(), 3u);

  auto apply = [&](Json invoices, std::optional<std::int64_t> payment = std::nullopt) {
    Json input = {{"date", "2025-03-10"}, {"invoices", invoices}};
    if (payment)
      input["paymentId"] = *payment;
    else
      input["creditId"] = credit;
    return co.host.invoke("apply_customer_credit", {{"input", input}});
  };
  auto amount = [](std::int64_t id, std::int64_t cents) { return Json{{"invoiceId", id}, {"amountCents", cents}}; };
  EXPECT_EQ(apply({amount(foreign, 100)}), err("The invoice is for a different customer."));
  EXPECT_EQ(apply({amount(invoice, 0)}), err("Enter how much to apply to at least one invoice."));
  // Rows of one request count against each other: the first 2000 for the second invoice leaves
  // 1000 of its 3000 open, so the next 2000 is too much, though the credit note could still cover
  // it.
  EXPECT_EQ(apply({amount(invoice, 2000), amount(second, 2000), amount(second, 2000)}),
            err("That's more than the $10.00 still open on the invoice."));
  // Here the invoices have room, but after 4000 the credit note has only 1000 left.
  EXPECT_EQ(apply({amount(invoice, 4000), amount(second, 2000)}),
            err("That's more than the $10.00 left on the credit note."));
  EXPECT_EQ(co.host.ok("customer_open_items", {{"customerId", acme}}).size(), 3u);  // nothing of those stayed
  EXPECT_EQ(apply({amount(invoice, 4000)}), (Json{{"ok", nullptr}}));

  auto items = co.host.ok("customer_open_items", {{"customerId", acme}});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(
      items[0].dump(),
      R"({"kind":"invoice","id":)" + std::to_string(invoice) + R"(,"customerId":)" + std::to_string(acme) +
          R"(,"customerName":"Acme","number":"INV-1001","date":"2025-03-01","dueDate":"2025-03-01","openCents":11000})");
  // Credit notes are listed with a negative open amount: 5000 less the 4000 applied leaves -1000.
  EXPECT_EQ(items[2]["openCents"], -1000);
  // Applying a credit moves nothing in the balance, which stays at 13000, but it lowers the
  // overdue amount by 4000.
  EXPECT_EQ(co.summary("2025-04-15", acme), Json::array({13000, 14000}));

  // A document named by an application that counts can't be voided, on either side.
  const auto busy = err(
      "Payments or credit notes have been applied. Remove those applications (or void the payments or refunds) first.");
  EXPECT_EQ(co.host.invoke("void_invoice", {{"id", invoice}}), busy);
  EXPECT_EQ(co.host.invoke("void_invoice", {{"id", credit}}), busy);
  auto applications = co.detail(invoice)["applications"];
  ASSERT_EQ(applications.size(), 1u);
  EXPECT_EQ(applications[0]["label"], "Credit note CN-1001");
  // The application is removed by its own id, not the invoice's. Only then can the invoice be
  // voided.
  EXPECT_EQ(co.host.ok("remove_ar_allocation", {{"id", applications[0]["id"]}}), nullptr);
  auto voided = co.host.ok("void_invoice", {{"id", invoice}});
  EXPECT_EQ(voided["invoice"]["status"], "voided");
  EXPECT_EQ(voided["invoice"]["balanceCents"], 0);
  // The credit note is back to its full 5000, against the one remaining invoice of 3000, hence
  // -2000. Only that invoice is overdue.
  EXPECT_EQ(co.summary("2025-04-15", acme), Json::array({-2000, 3000}));
  Json reversal;
  for (const auto& e : co.journal())
    if (e["source"] == "invoice_void") reversal = e;
  EXPECT_EQ(reversal["memo"], "Void: Invoice INV-1001 to Acme");
  // The reversal carries the invoice's own date, not the day it was voided.
  EXPECT_EQ(reversal["date"], "2025-03-01");

  auto draft = co.save(co.invoice(acme, "2025-03-05", {co.line(100, 100), co.line(100, 200)}), false)["ok"];
  EXPECT_EQ(co.host.invoke("delete_invoice", {{"id", second}}),
            err("Only a draft can be deleted. Void a posted invoice instead."));
  EXPECT_EQ(co.host.ok("delete_invoice", {{"id", draft}}), nullptr);
  EXPECT_EQ(co.host.invoke("get_invoice", {{"id", draft}}), err("Invoice not found."));
  // The voided invoice stays in the list with the second invoice and the credit note, while the
  // deleted draft is gone. The list for all customers adds the other customer's invoice.
  EXPECT_EQ(co.host.ok("list_invoices", {{"customerId", acme}}).size(), 3u);
  EXPECT_EQ(co.host.ok("list_invoices", Json::object()).size(), 4u);
}
