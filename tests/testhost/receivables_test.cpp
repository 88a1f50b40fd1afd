// Customer payments and refunds, the aging, statements and opening receivables driven through
// the built test host on books entered through the commands.
#include <gtest/gtest.h>

#include "sales_company.hpp"

using sales_host::err;

namespace {

// Adds payment and refund helpers to the company fixture. Each test builds its own instance, so
// the company, Acme and the number series start fresh and a test can name INV-1001 outright.
// amount and payment only build JSON, while pay and refund return the host's raw answer so that a
// refusal can be compared whole. paid and invoice_due are for steps that must succeed, and hand
// back the new id.
struct Receivables : sales_host::SalesCompany {
  // The base class is constructed before this member, so the company is already open when the
  // command that adds Acme runs.
  std::int64_t acme = customer("Acme");

  static Json amount(std::int64_t invoice, std::int64_t cents) {
    return {{"invoiceId", invoice}, {"amountCents", cents}};
  }
  // The defaults give a payment from Acme into account 1010. Leaving cents out is not the same as
  // passing 0: without an amount the host takes the sum of the allocations, while an explicit 0 is
  // refused.
  Json payment(const std::string& date, Json allocations, std::optional<std::int64_t> cents = std::nullopt,
               std::int64_t customer_id = 0, const std::string& account = "1010") {
    // A customer id of 0 stands for Acme. The account is looked up by its number and sent as the
    // id the host gave it.
    Json p = {{"customerId", customer_id ? customer_id : acme},
              {"date", date},
              {"accountId", accounts[account]},
              {"allocations", allocations}};
    if (cents) p["amountCents"] = *cents;
    return p;
  }
  Json pay(const Json& payment) { return host.invoke("create_customer_payment", {{"payment", payment}}); }
  // A refusal is recorded as a failure with the answer printed, and the test then goes on with id
  // 0 instead of throwing on the missing key.
  std::int64_t paid(const Json& payment) {
    auto answer = pay(payment);
    EXPECT_TRUE(answer.contains("ok")) << answer;
    return answer.value("ok", Json(0)).get<std::int64_t>();
  }
  Json refund(Json refund) { return host.invoke("create_customer_refund", {{"refund", refund}}); }
  // invoice() sets the due date to the invoice date, so it is overwritten before posting. The
  // quantity of 100 means one unit and there is no tax code, so the balance equals cents exactly.
  std::int64_t invoice_due(std::int64_t cents, const std::string& date, const std::string& due) {
    auto in = invoice(acme, date, {line(100, cents)});
    in["dueDate"] = due;
    return posted(in);
  }
  Json payment_detail(std::int64_t id) { return host.ok("get_customer_payment", {{"id", id}}); }
  // Everything a refusal must leave as it was.
  Json books() {
    // The parts are compared by value, so a refusal that left behind an entry, a payment, an
    // invoice or a changed balance would show. Open items are read for Acme alone; other customers
    // are covered by the payment and invoice lists.
    return Json::array({journal(), host.ok("list_customer_payments", Json::object()),
                        host.ok("list_invoices", Json::object()),
                        host.ok("customer_open_items", {{"customerId", acme}})});
  }
};

}  // namespace

// Every refusal starts from one payment of $1.00 against INV-1001 and spoils it in a single field,
// so the message can be tied to that field. The snapshot is taken after the setup and compared
// once at the end, covering all the refusals together.
TEST(TestHostReceivables, PaymentRefusalsComeInOrderAndLeaveTheBooksAlone) {
  Receivables co;
  auto other = co.customer("Other");
  auto invoice = co.posted(co.invoice(co.acme, "2025-03-10", {co.line(100, 10000)}));
  auto foreign = co.posted(co.invoice(other, "2025-03-10", {co.line(100, 100)}));
  // A credit note of Acme's own, to show that belonging to the right customer is not enough: a
  // payment can be allocated to invoices only.
  auto credit = co.posted(co.invoice(co.acme, "2025-03-10", {co.line(100, 100)}, true));
  // This has to come after the fixture has read its account ids and before the refusals, one of
  // which needs an account that exists but is inactive.
  co.host.ok("set_account_active", {{"accountId", co.accounts["1000"]}, {"active", false}});
  const auto before = co.books();

  auto p = co.payment("2025-03-15", {co.amount(invoice, 100)});
  // Works on a copy of p, so changes don't pile up from one case to the next.
  auto with = [&](const char* key, Json value) {
    auto changed = p;
    changed[key] = value;
    return co.pay(changed);
  };
  EXPECT_EQ(with("customerId", 99999), err("Customer not found."));
  // The text has the right shape but February has no 30th, so the date is checked against the
  // calendar and not just for its format.
  EXPECT_EQ(with("date", "2025-02-30"), err("Enter the date of the payment."));
  EXPECT_EQ(with("accountId", 99999), err("Choose the bank or cash account the money went into."));
  EXPECT_EQ(with("accountId", co.accounts["1000"]), err("That account is inactive."));
  // 1100 is the receivables account and 4000 the one invoice lines are booked to. Both exist and
  // are active, yet they get the same answer as an unknown id.
  EXPECT_EQ(with("accountId", co.accounts["1100"]), err("Choose the bank or cash account the money went into."));
  EXPECT_EQ(with("accountId", co.accounts["4000"]), err("Choose the bank or cash account the money went into."));
  // The first case has two faults, a repeated invoice and a negative amount, and the repeat is
  // reported. Another customer's invoice, a credit note and an unknown id share one message. The
  // last case asks for 10001 against a balance of 10000, one cent too many.
  const std::vector<std::pair<Json, std::string>> allocation_refusals = {
      {Json::array({co.amount(invoice, 100), co.amount(invoice, -5)}), "The same invoice is listed twice."},
      {Json::array({co.amount(invoice, -5)}), "Amounts can't be negative."},
      {Json::array({co.amount(foreign, 100)}), "Choose posted invoices from Acme."},
      {Json::array({co.amount(credit, 100)}), "Choose posted invoices from Acme."},
      {Json::array({co.amount(99999, 100)}), "Choose posted invoices from Acme."},
      {Json::array({co.amount(invoice, 10001)}), "Invoice INV-1001 only has $100.00 left to pay."},
  };
  // The allocations are printed on failure, since the line number alone would not tell which case
  // of the table broke.
  for (const auto& [allocations, message] : allocation_refusals)
    EXPECT_EQ(with("allocations", allocations), err(message)) << allocations;
  // One day before the invoice date of 2025-03-10 is already too early.
  EXPECT_EQ(with("date", "2025-03-09"), err("The payment date is before invoice INV-1001 (2025-03-10)."));
  // The allocation of 100 is still there, so an explicit 0 is not replaced by the sum of the
  // allocations, and this message wins over the one about applying too much.
  EXPECT_EQ(with("amountCents", 0),
            err("Enter how much was received, or how much is being paid on at least one invoice."));
  // With neither an amount nor an allocation the payment would be worth nothing, which gets the
  // same answer as an explicit 0.
  EXPECT_EQ(with("allocations", Json::array()),
            err("Enter how much was received, or how much is being paid on at least one invoice."));
  // The allocation is 100 cents, so 99 is short by a single cent.
  EXPECT_EQ(with("amountCents", 99), err("The amounts applied add up to $1.00, more than the payment of $0.99."));
  // The lock is set last because p falls inside the locked period: from here on even the unchanged
  // payment is refused. books() doesn't read the lock date, so the final comparison still holds.
  co.host.ok("set_locked_through", {{"date", "2025-03-31"}});
  EXPECT_EQ(co.pay(p),
            err("The books are locked through 2025-03-31, so nothing dated 2025-03-15 can be posted, changed or "
                "voided. To change that period, move the lock date in Settings."));
  EXPECT_EQ(co.books(), before);
}

// Invoices of 10000 and 4000 are met by a payment of 15000 that applies 6000 and 4000. That leaves
// 5000 unapplied on the payment and 4000 open on the first invoice, which the second payment then
// clears exactly.
TEST(TestHostReceivables, APaymentPostsItsEntryAndAppliesAcrossTwoInvoices) {
  Receivables co;
  auto first = co.posted(co.invoice(co.acme, "2025-03-01", {co.line(100, 10000)}));
  auto second = co.posted(co.invoice(co.acme, "2025-03-02", {co.line(100, 4000)}));
  // The later invoice is named first on purpose. The detail's invoices come back with the earlier
  // one first, while its applications keep the order entered, so the two orders can be told apart.
  auto p = co.payment("2025-03-15", {co.amount(second, 4000), co.amount(first, 6000)}, 15000);
  // The reference is stored without its outer blanks, and a memo made of blanks alone is stored as
  // an empty string.
  p["reference"] = "  cheque 118 ";
  p["memo"] = "   ";
  auto id = co.paid(p);

  auto detail = co.payment_detail(id);
  // A reference into detail, which must stay alive as long as payment is used.
  const auto& payment = detail["payment"];
  EXPECT_EQ(payment["reference"], "cheque 118");
  EXPECT_EQ(payment["memo"], "");
  EXPECT_EQ(payment["amountCents"], 15000);
  EXPECT_EQ(payment["unappliedCents"], 5000);
  EXPECT_EQ(payment["status"], "posted");
  EXPECT_EQ(payment["accountName"], "Chequing Account");
  EXPECT_EQ(
      detail["invoices"],
      Json::array(
          {{{"invoiceId", first}, {"invoiceNumber", "INV-1001"}, {"invoiceDate", "2025-03-01"}, {"amountCents", 6000}},
           {{"invoiceId", second},
            {"invoiceNumber", "INV-1002"},
            {"invoiceDate", "2025-03-02"},
            {"amountCents", 4000}}}));
  ASSERT_EQ(detail["applications"].size(), 2u);
  EXPECT_EQ(detail["applications"][0]["label"], "Invoice INV-1002");
  auto invoice_side = co.detail(first);
  EXPECT_EQ(invoice_side["invoice"]["balanceCents"], 4000);
  // Seen from the invoice, the application is labelled with the payment's date and reference; seen
  // from the payment, with the invoice's number.
  EXPECT_EQ(invoice_side["applications"][0]["label"], "Payment 2025-03-15 \u00B7 cheque 118");
  EXPECT_EQ(co.detail(second)["invoice"]["balanceCents"], 0);

  auto entry = co.host.ok("get_journal_entry", {{"id", payment["journalEntryId"]}});
  EXPECT_EQ(entry["memo"], "Payment from Acme (cheque 118)");
  EXPECT_EQ(entry["source"], "customer_payment");
  EXPECT_EQ(entry["date"], "2025-03-15");
  // The whole 15000 goes to receivables, including the 5000 not yet applied, so what is applied
  // has no effect on the entry's lines. With a blank memo the bank line is described by the
  // customer's name.
  EXPECT_EQ(co.lines_of(entry), Json::array({co.jline("1010", "Acme", 15000, 0), co.jline("1100", "Acme", 0, 15000)}));

  // Without an amount the payment is what it applies; a blank reference adds nothing to the memo.
  auto exact = co.payment("2025-03-16", {co.amount(first, 4000)});
  // The payment's memo ends up as the description of the bank line only. The receivables line
  // keeps the customer's name, and the entry's own memo is built from the customer and the
  // reference.
  exact["memo"] = " e-transfer ";
  auto exact_id = co.paid(exact);
  auto exact_payment = co.payment_detail(exact_id)["payment"];
  EXPECT_EQ(exact_payment["amountCents"], 4000);
  EXPECT_EQ(exact_payment["unappliedCents"], 0);
  auto exact_entry = co.host.ok("get_journal_entry", {{"id", exact_payment["journalEntryId"]}});
  EXPECT_EQ(exact_entry["memo"], "Payment from Acme");
  EXPECT_EQ(co.lines_of(exact_entry),
            Json::array({co.jline("1010", "e-transfer", 4000, 0), co.jline("1100", "Acme", 0, 4000)}));

  auto listed = co.host.ok("list_customer_payments", {{"customerId", co.acme}});
  ASSERT_EQ(listed.size(), 2u);
  // The newer payment is listed first. It is later both by date and by order of entry, so this
  // doesn't say which of the two decides.
  EXPECT_EQ(listed[0]["id"], exact_id);
}

// The allocations hold an unknown invoice and a repeated one, both with 0 cents. With an amount
// other than zero either would be refused, so zero rows must be passed over before those checks.
TEST(TestHostReceivables, AZeroAllocationNamingNoInvoiceStillAnswersThePaymentsId) {
  Receivables co;
  auto invoice = co.posted(co.invoice(co.acme, "2025-03-01", {co.line(100, 10000)}));
  auto answer =
      co.pay(co.payment("2025-03-15", {co.amount(invoice, 10000), co.amount(99999, 0), co.amount(invoice, 0)}));
  ASSERT_TRUE(answer.contains("ok")) << answer;
  auto payments = co.host.ok("list_customer_payments", Json::object());
  ASSERT_EQ(payments.size(), 1u);
  // The answer is checked against the id in the payment list, so returning the id of some other
  // row would fail here.
  EXPECT_EQ(payments[0]["id"], answer["ok"]);
  // Only the allocation with money in it is kept, so the invoice appears once.
  EXPECT_EQ(co.payment_detail(answer["ok"])["invoices"].size(), 1u);
  EXPECT_EQ(co.detail(invoice)["invoice"]["balanceCents"], 0);
}

// Voiding keeps the payment and its application on record but takes away their effect. The invoice
// goes from 0 back to 10000, and a reversing entry joins the journal.
TEST(TestHostReceivables, AVoidReopensWhatThePaymentPaidAndIsRefusedTheSecondTime) {
  Receivables co;
  auto invoice = co.posted(co.invoice(co.acme, "2025-03-01", {co.line(100, 10000)}));
  auto id = co.paid(co.payment("2025-03-15", {co.amount(invoice, 10000)}));
  EXPECT_EQ(co.detail(invoice)["invoice"]["balanceCents"], 0);

  auto voided = co.host.ok("void_customer_payment", {{"id", id}});
  EXPECT_EQ(voided["payment"]["status"], "voided");
  // Nothing becomes available on a voided payment: its unapplied amount is 0, not the 10000 that
  // was released.
  EXPECT_EQ(voided["payment"]["unappliedCents"], 0);
  EXPECT_EQ(voided["invoices"], Json::array());
  ASSERT_EQ(voided["applications"].size(), 1u);
  // The application is still listed but marked as no longer effective, which is why the invoices
  // list above is empty while this one is not.
  EXPECT_EQ(voided["applications"][0]["effective"], false);
  auto reopened = co.detail(invoice);
  EXPECT_EQ(reopened["invoice"]["balanceCents"], 10000);
  ASSERT_EQ(reopened["payments"].size(), 1u);
  // The invoice also goes on showing the payment, flagged as voided.
  EXPECT_EQ(reopened["payments"][0]["voided"], true);

  auto entries = co.journal();
  // The reversal was posted last, so it sits at one end of the journal. Looking at both ends keeps
  // the test independent of whether entries are listed oldest or newest first.
  auto reversal = entries[0]["source"] == "customer_payment_void" ? entries[0] : entries[entries.size() - 1];
  EXPECT_EQ(reversal["source"], "customer_payment_void");
  EXPECT_EQ(reversal["memo"], "Void: Payment from Acme");

  // Taken after the successful void, so it covers only the two refusals that follow.
  const auto before = co.books();
  EXPECT_EQ(co.host.invoke("void_customer_payment", {{"id", id}}), err("This has already been voided."));
  EXPECT_EQ(co.host.invoke("void_customer_payment", {{"id", 99999}}), err("Payment not found."));
  EXPECT_EQ(co.books(), before);
}

// Two sources can be refunded here: a credit note with 5000 open and a payment of 12500 of which
// 10000 is applied, leaving 2500. A third payment is voided first, to show that nothing can be
// refunded from it.
TEST(TestHostReceivables, RefundsReturnMoneyFromACreditNoteOrAnOverpayment) {
  Receivables co;
  auto credit = co.posted(co.invoice(co.acme, "2025-03-01", {co.line(100, 5000)}, true));
  auto invoice = co.posted(co.invoice(co.acme, "2025-03-01", {co.line(100, 10000)}));
  auto over = co.paid(co.payment("2025-03-10", {co.amount(invoice, 10000)}, 12500));
  auto voided = co.paid(co.payment("2025-03-10", Json::array(), 700));
  co.host.ok("void_customer_payment", {{"id", voided}});
  const auto before = co.books();

  // Asks for exactly the 2500 left over, so it is valid as it stands. Each refusal changes one
  // field of a copy, and the same request is posted for real afterwards.
  Json r = {{"date", "2025-03-20"}, {"accountId", co.accounts["1010"]}, {"amountCents", 2500}, {"paymentId", over}};
  // A null value removes the key, which lets a case leave a field out altogether instead of
  // sending null.
  auto with = [&](const char* key, Json value) {
    auto changed = r;
    if (value.is_null())
      changed.erase(key);
    else
      changed[key] = value;
    return co.refund(changed);
  };
  // r already names a payment, so adding a credit note gives two sources, and the next case leaves
  // none. Exactly one is required, and both mistakes get the same message.
  EXPECT_EQ(with("creditId", credit), err("Choose the credit note or payment being refunded."));
  EXPECT_EQ(with("paymentId", nullptr), err("Choose the credit note or payment being refunded."));
  EXPECT_EQ(with("paymentId", 99999), err("That credit note or payment wasn't found."));
  EXPECT_EQ(with("date", "2025-13-01"), err("Enter the date of the refund."));
  EXPECT_EQ(with("accountId", co.accounts["1100"]), err("Choose the bank or cash account the money went into."));
  EXPECT_EQ(with("amountCents", 0), err("Enter the amount refunded."));
  // One cent more than the 2500 left unapplied.
  EXPECT_EQ(with("amountCents", 2501), err("Only $25.00 is left to refund."));
  EXPECT_EQ(with("paymentId", voided), err("Only $0.00 is left to refund."));
  // The refund is dated before the payment of 2025-03-10 it would draw on, and an application
  // can't be earlier than either of the two.
  EXPECT_EQ(with("date", "2025-03-05"), err("It can't be applied before 2025-03-10, the later of the two dates."));
  EXPECT_EQ(co.books(), before);

  r["reference"] = "EFT 9";
  auto from_payment = co.refund(r);
  ASSERT_TRUE(from_payment.contains("ok")) << from_payment;
  EXPECT_EQ(co.payment_detail(over)["payment"]["unappliedCents"], 0);
  // A refund is read back with the payment command and told apart by isRefund. It is applied in
  // full to its source, so it has nothing unapplied and its application names the payment.
  auto refund = co.payment_detail(from_payment["ok"]);
  EXPECT_EQ(refund["payment"]["isRefund"], true);
  EXPECT_EQ(refund["payment"]["unappliedCents"], 0);
  EXPECT_EQ(refund["applications"][0]["label"], "Payment 2025-03-10");
  auto entry = co.host.ok("get_journal_entry", {{"id", refund["payment"]["journalEntryId"]}});
  EXPECT_EQ(entry["memo"], "Refund to Acme (EFT 9)");
  EXPECT_EQ(entry["source"], "customer_refund");
  // The mirror image of a payment's entry: receivables are debited and the bank account is
  // credited.
  EXPECT_EQ(co.lines_of(entry), Json::array({co.jline("1100", "Acme", 2500, 0), co.jline("1010", "Acme", 0, 2500)}));

  Json from_credit = {
      {"date", "2025-03-20"}, {"accountId", co.accounts["1010"]}, {"amountCents", 5000}, {"creditId", credit}};
  // Refunding the full 5000 brings the credit note to 0, so sending the very same request again
  // finds nothing left.
  EXPECT_EQ(co.refund(from_credit).contains("ok"), true);
  EXPECT_EQ(co.detail(credit)["invoice"]["balanceCents"], 0);
  EXPECT_EQ(co.refund(from_credit), err("Only $0.00 is left to refund."));
  // An invoice is not a credit note: nothing to refund from it.
  from_credit["creditId"] = invoice;
  EXPECT_EQ(co.refund(from_credit), err("Only $0.00 is left to refund."));
}

// Eight invoices sit on either side of each bucket limit, and three more items test what counts as
// of the date: an invoice dated later, one paid only later, and a payment never applied. The total
// is then compared with the balance of the receivables account.
TEST(TestHostReceivables, AgingBucketsStopAtTheirLimitsAndSitBesideTheLedger) {
  Receivables co;
  const std::string as_of = "2025-06-30";
  // Due dates 0, 1, 30, 31, 60, 61, 90 and 91 days before the as-of date.
  const std::vector<std::pair<std::string, unsigned>> due = {{"2025-06-30", 0}, {"2025-06-29", 1}, {"2025-05-31", 1},
                                                             {"2025-05-30", 2}, {"2025-05-01", 2}, {"2025-04-30", 3},
                                                             {"2025-04-01", 3}, {"2025-03-31", 4}};
  // The amounts run from 100 to 107, different for each due date, so that an item in the report
  // can be recognised by its balance.
  for (std::size_t i = 0; i < due.size(); ++i)
    co.invoice_due(100 + static_cast<std::int64_t>(i), "2025-01-01", due[i].first);
  auto later = co.invoice_due(5000, "2025-07-01", "2025-07-01");
  auto paid_late = co.invoice_due(9000, "2025-01-01", "2025-01-31");
  // Paid two days after the as-of date, so the report must still show the full 9000. It was due on
  // 2025-01-31, 150 days before, which puts it in the last bucket.
  co.paid(co.payment("2025-07-02", {co.amount(paid_late, 9000)}));
  co.paid(co.payment("2025-01-01", Json::array(), 300));  // unapplied, however old: Current

  auto report = co.host.ok("receivables_aging", {{"asOf", as_of}});
  EXPECT_EQ(report["bucketLabels"],
            Json::array({"Current", "1\u201330 days", "31\u201360 days", "61\u201390 days", "Over 90 days"}));
  ASSERT_EQ(report["customers"].size(), 1u);
  const auto& items = report["customers"][0]["items"];
  // Maps each balance to its days overdue and bucket. This works only as long as no two open items
  // have the same balance.
  std::map<std::int64_t, std::pair<std::int64_t, unsigned>> by_amount;
  for (const auto& item : items) by_amount[item["balanceCents"]] = {item["daysOverdue"], item["bucket"]};
  const std::vector<std::int64_t> days = {0, 1, 30, 31, 60, 61, 90, 91};
  for (std::size_t i = 0; i < due.size(); ++i)
    EXPECT_EQ(by_amount[100 + static_cast<std::int64_t>(i)], std::make_pair(days[i], due[i].second)) << due[i].first;
  EXPECT_EQ(by_amount[-300], std::make_pair(std::int64_t{0}, 0u));
  EXPECT_EQ(by_amount[9000].second, 4u);  // paid only after the as-of date
  EXPECT_EQ(by_amount.count(5000), 0u);   // dated after it
  for (const auto& item : items) EXPECT_NE(item["id"], later);
  // The unapplied 300 counts against Current, giving -200, then 203, 207, 211 and 9107. Together
  // they make the total of 9528.
  EXPECT_EQ(report["buckets"], Json::array({100 - 300, 101 + 102, 103 + 104, 105 + 106, 107 + 9000}));
  EXPECT_EQ(report["totalCents"], 100 + 101 + 102 + 103 + 104 + 105 + 106 + 107 + 9000 - 300);
  EXPECT_EQ(report["ledgerBalanceCents"], report["totalCents"]);

  // A manual entry to receivables belongs to no invoice or payment. It moves the ledger balance by
  // 777 to 10305 while the aging total stays at 9528, so the report shows the difference instead
  // of hiding it.
  co.host.ok("post_journal_entry", {{"entry",
                                     {{"date", "2025-06-01"},
                                      {"memo", "Old balance"},
                                      {"lines",
                                       {{{"accountId", co.accounts["1100"]}, {"debitCents", 777}},
                                        {{"accountId", co.accounts["3900"]}, {"creditCents", 777}}}}}}});
  auto after = co.host.ok("receivables_aging", {{"asOf", as_of}});
  EXPECT_EQ(after["totalCents"], report["totalCents"]);
  EXPECT_EQ(after["ledgerBalanceCents"], report["totalCents"].get<std::int64_t>() + 777);
  EXPECT_EQ(co.host.invoke("receivables_aging", {{"asOf", "2024-02-30"}}), err("Enter a valid date (YYYY-MM-DD)."));
}

// The February invoice falls before the period and is seen only in the opening balance of 10000.
// The March payment falls inside it, is the one line listed, and brings the closing balance to 0.
TEST(TestHostReceivables, AStatementBringsTheBalanceForwardAndListsThePeriod) {
  Receivables co;
  auto invoice = co.posted(co.invoice(co.acme, "2025-02-15", {co.line(100, 10000)}));
  co.paid(co.payment("2025-03-05", {co.amount(invoice, 10000)}));
  auto statement =
      co.host.ok("customer_statement", {{"customerId", co.acme}, {"from", "2025-03-01"}, {"to", "2025-03-31"}});
  EXPECT_EQ(statement["customer"]["name"], "Acme");
  EXPECT_EQ(statement["openingBalanceCents"], 10000);
  ASSERT_EQ(statement["lines"].size(), 1u);
  // A payment has neither number nor due date, and both come back as null. Its amount is a
  // positive figure in the credit column.
  const auto& line = statement["lines"][0];
  EXPECT_EQ(line["kind"], "payment");
  EXPECT_EQ(line["number"], nullptr);
  EXPECT_EQ(line["dueDate"], nullptr);
  EXPECT_EQ(line["chargeCents"], 0);
  EXPECT_EQ(line["creditCents"], 10000);
  EXPECT_EQ(line["balanceCents"], 0);
  EXPECT_EQ(statement["closingBalanceCents"], 0);
  EXPECT_EQ(statement["open"], Json::array());
  EXPECT_EQ(statement["buckets"], Json::array({0, 0, 0, 0, 0}));

  // On one day the invoice comes before the payment, though the payment was entered first.
  auto early = co.paid(co.payment("2025-04-02", Json::array(), 500));
  auto same_day = co.posted(co.invoice(co.acme, "2025-04-02", {co.line(100, 800)}));
  auto april =
      co.host.ok("customer_statement", {{"customerId", co.acme}, {"from", "2025-04-01"}, {"to", "2025-04-30"}});
  ASSERT_EQ(april["lines"].size(), 2u);
  EXPECT_EQ(april["lines"][0]["id"], same_day);
  EXPECT_EQ(april["lines"][1]["id"], early);
  // March closed at 0, so April ends at 800 less 500. The two buckets that aren't empty, -500 and
  // 800, add up to the same 300.
  EXPECT_EQ(april["closingBalanceCents"], 300);
  EXPECT_EQ(april["buckets"], Json::array({-500, 800, 0, 0, 0}));  // the invoice is 28 days past due

  // The customer is unknown in all three requests, which fixes the order of the checks: first that
  // the dates are real, then that they are in order, and only then the customer.
  EXPECT_EQ(co.host.invoke("customer_statement", {{"customerId", 99999}, {"from", "2025-02-30"}, {"to", "2025-03-31"}}),
            err("Enter valid dates (YYYY-MM-DD)."));
  EXPECT_EQ(co.host.invoke("customer_statement", {{"customerId", 99999}, {"from", "2025-04-01"}, {"to", "2025-03-31"}}),
            err("The start date is after the end date."));
  EXPECT_EQ(co.host.invoke("customer_statement", {{"customerId", 99999}, {"from", "2025-03-01"}, {"to", "2025-03-31"}}),
            err("Customer not found."));
}

// Most refusals here concern one row and name it, counting from 1. Two of them have a valid first
// row, and the comparison with the snapshot proves that row was not kept.
TEST(TestHostReceivables, OpeningReceivablesGoInWholeOrNotAtAll) {
  Receivables co;
  auto other = co.customer("Other");
  const auto before = co.books();
  // Uses one date for both the invoice and due dates. A null number leaves the field out, which is
  // different from sending a blank one.
  auto row = [](std::int64_t customer, Json number, const std::string& date, std::int64_t cents) {
    Json r = {{"customerId", customer}, {"invoiceDate", date}, {"dueDate", date}, {"amountCents", cents}};
    if (!number.is_null()) r["invoiceNumber"] = number;
    return r;
  };
  auto open = [&](std::int64_t account, Json entries) {
    return co.host.invoke("create_opening_receivables", {{"accountId", account}, {"entries", entries}});
  };
  const auto equity = co.accounts["3900"];
  EXPECT_EQ(open(equity, Json::array()), err("Enter at least one opening balance."));
  // The receivables account is already one side of each entry, so it can't be the other side as
  // well.
  EXPECT_EQ(open(co.accounts["1100"], {row(co.acme, "A-1", "2024-12-01", 100)}),
            err("Choose the account for the other side, usually Opening Balance Equity."));
  // The second number equals the first once its blanks are trimmed, so numbers are compared within
  // the request too, not just with invoices already on the books.
  EXPECT_EQ(open(equity, {row(co.acme, "A-1", "2024-12-01", 100), row(other, " A-1 ", "2024-12-02", 200)}),
            err("Row 2: invoice number A-1 is already used."));
  EXPECT_EQ(open(equity, {row(co.acme, "A-1", "2024-12-01", 100), row(99999, nullptr, "2024-12-02", 200)}),
            err("Row 2: choose the customer."));
  EXPECT_EQ(open(equity, {row(co.acme, nullptr, "2024-02-30", 100)}), err("Row 1: enter the invoice and due dates."));
  EXPECT_EQ(open(equity, {row(co.acme, nullptr, "2024-12-01", 0)}),
            err("Row 1: enter the amount owed. Record money you owe a customer as a payment received instead."));
  EXPECT_EQ(co.books(), before);

  // The blank number of the first row counts as none, and it gets OPEN- followed by its own id.
  // The second row's number is trimmed and kept. The ids are answered in the order of the rows.
  auto posted = open(equity, {row(co.acme, "  ", "2024-12-01", 12000), row(other, " INV-1001 ", "2024-11-15", 3000)});
  ASSERT_TRUE(posted.contains("ok")) << posted;
  ASSERT_EQ(posted["ok"].size(), 2u);
  auto first = co.detail(posted["ok"][0]);
  EXPECT_EQ(first["invoice"]["invoiceNumber"], "OPEN-" + std::to_string(posted["ok"][0].get<std::int64_t>()));
  EXPECT_EQ(first["invoice"]["status"], "posted");
  EXPECT_EQ(first["invoice"]["balanceCents"], 12000);
  EXPECT_EQ(co.detail(posted["ok"][1])["invoice"]["invoiceNumber"], "INV-1001");
  auto entry = co.entry_of(posted["ok"][0]);
  EXPECT_EQ(entry["memo"],
            "Opening balance: invoice " + first["invoice"]["invoiceNumber"].get<std::string>() + " to Acme");
  EXPECT_EQ(entry["source"], "invoice");
  // The entry holds only this row's 12000, not the 15000 of both, so each opening invoice has an
  // entry of its own.
  EXPECT_EQ(co.lines_of(entry), Json::array({co.jline("1100", "Acme", 12000, 0), co.jline("3900", "Acme", 0, 12000)}));
  // The counter is untouched, and skips the number an opening invoice took.
  EXPECT_EQ(co.host.ok("invoice_settings", Json::object())["nextNumber"], 1001);
  // The counter still stands at 1001, so the number already taken is stepped over only now, when
  // an ordinary invoice is posted.
  auto next = co.posted(co.invoice(co.acme, "2025-01-02", {co.line(100, 100)}));
  EXPECT_EQ(co.detail(next)["invoice"]["invoiceNumber"], "INV-1002");
}
