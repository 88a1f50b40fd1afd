// Opening payables, payments, applications, the aging and the owner's account through the
// command table, with exact answers.
#include <gtest/gtest.h>

#include "host.hpp"
#include "support/table_rows.hpp"

using namespace payables_tests;
using ledger_tests::credit;
using ledger_tests::debit;

namespace {

// A null amount leaves the total to be worked out from the allocations, so 6000 and 4000 make a
// payment of 10000. A deposit with no allocations has to pass its amount.
Json payment(std::int64_t vendor, std::int64_t account, Json allocations, Json amount = nullptr,
             const std::string& date = "2025-03-10") {
  return {{"vendorId", vendor},
          {"date", date},
          {"accountId", account},
          {"amountCents", amount},
          {"allocations", std::move(allocations)}};
}

// Fits only a refusal where the lock date and the refused date are both 2025-03-31; other dates
// need the text written out.
const std::string locked =
    "The books are locked through 2025-03-31, so nothing dated 2025-03-31 can be posted, "
    "changed or voided. To change that period, move the lock date in Settings.";

}  // namespace

TEST(PaymentCommands, OpeningBatchIsAllOrNothing) {
  Host host;
  auto acme = host.vendor("Acme");
  // Builds one opening entry. A positive amount is owed to the vendor, a negative one is a credit,
  // and a null number is allowed.
  auto row = [&](Json amount, Json number = nullptr) {
    return Json{{"vendorId", acme},
                {"billNumber", number},
                {"billDate", "2024-12-31"},
                {"dueDate", "2025-01-30"},
                {"amountCents", amount}};
  };
  auto before = testing_support::all_rows(host.books.conn);
  // Row 1 is valid by itself and only row 2 repeats its number, so the unchanged tables show that
  // row 1 was rolled back too.
  EXPECT_EQ(host.call("create_opening_payables",
                      {{"accountId", host.books.account("3900")}, {"entries", {row(100, "A"), row(200, "A")}}}),
            error("Row 2: Bill A from Acme has already been entered (dated 2024-12-31)."));
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);
  // Number A is free again after the refused batch. The credit for -250 may share it with the
  // bill.
  Json ids = host.call("create_opening_payables", {{"accountId", host.books.account("3900")},
                                                   {"entries", {row(100, "A"), row(-250, "A"), row(300)}}});
  ASSERT_TRUE(ids.is_array() && ids.size() == 3) << ids;
  // The sign of the entry comes back as the isCredit flag.
  EXPECT_EQ(host.call("get_bill", {{"id", ids[1]}})["bill"]["isCredit"], true);
  EXPECT_EQ(host.call("vendor_open_items", {{"vendorId", acme}}).size(), 3u);
  host.books.lock("2025-03-31");
  // A fresh number, with both dates moved onto the lock date, leaves the lock as the reason for
  // refusal.
  auto late = row(100, "B");
  late["billDate"] = late["dueDate"] = "2025-03-31";
  EXPECT_EQ(host.call("create_opening_payables", {{"accountId", host.books.account("3900")}, {"entries", {late}}}),
            error("Row 1: " + locked));
}

TEST(PaymentCommands, ChequePaymentAnswersWithItsDetailAndVoidReadsItBack) {
  Host host;
  auto acme = host.vendor("Acme");
  auto bank = host.books.account("1010");
  // The first bill has a number and the second has none, which gives the two forms of label
  // expected in the payment's detail.
  auto first = host.call("save_bill", {{"bill", host.bill(acme, {host.line("5000", 6000)}, "INV-7")}, {"post", true}});
  auto second = host.call("save_bill", {{"bill", host.bill(acme, {host.line("5000", 4000)})}, {"post", true}});
  // No amount is passed, so the expected 10000 is the sum of 6000 and 4000.
  auto input =
      payment(acme, bank, {{{"billId", first}, {"amountCents", 6000}}, {{"billId", second}, {"amountCents", 4000}}});
  input["chequeNumber"] = 104;
  input["memo"] = "March";
  Json id = host.call("create_bill_payment", {{"payment", input}});
  ASSERT_TRUE(id.is_number_integer()) << id;
  Json detail = host.call("get_bill_payment", {{"id", id}});
  // Ids given out by the database are spliced into the expected text below.
  const std::string entry = detail["payment"]["journalEntryId"].dump();
  // Comparing dumped text fixes the field order as well as the values. The bill without a number
  // is labelled by its date instead.
  EXPECT_EQ(
      detail.dump(),
      R"({"payment":{"id":)" + id.dump() + R"(,"vendorId":)" + std::to_string(acme) +
          R"(,"vendorName":"Acme","isRefund":false,"date":"2025-03-10","accountId":)" + std::to_string(bank) +
          R"(,"accountName":"Chequing Account","chequeNumber":104,"reference":"","memo":"March","amountCents":10000,)"
          R"("unappliedCents":0,"status":"posted","journalEntryId":)" +
          entry + R"(},"applications":[{"id":1,"date":"2025-03-10","kind":"bill","docId":)" + first.dump() +
          R"(,"label":"Bill #INV-7","amountCents":6000,"effective":true},{"id":2,"date":"2025-03-10","kind":"bill",)"
          R"("docId":)" +
          second.dump() + R"(,"label":"Bill dated 2025-03-01","amountCents":4000,"effective":true}]})");
  // The payment's memo goes on the bank line only; the payables line keeps the vendor's name.
  EXPECT_EQ(host.books.entry_lines(std::stoll(entry)), (EntryLines{"2000|Acme|10000|0", "1010|March|0|10000"}));
  // One more than the highest cheque number used on this account, 104 + 1.
  EXPECT_EQ(host.call("next_cheque_number", {{"accountId", bank}}), 105);
  EXPECT_EQ(host.call("get_bill", {{"id", first}})["applications"][0]["label"], "Payment 2025-03-10 · cheque 104");
  EXPECT_EQ(host.call("list_bill_payments", {{"vendorId", nullptr}}).size(), 1u);

  // The void answers with the payment's detail. Its applications are still listed but marked as no
  // longer effective, which is what reopens the bill for its full 6000.
  Json voided = host.call("void_bill_payment", {{"id", id}});
  EXPECT_EQ(voided["payment"]["status"], "voided");
  EXPECT_EQ(voided["applications"][0]["effective"], false);
  EXPECT_EQ(host.call("get_bill", {{"id", first}})["bill"]["balanceCents"], 6000);
  EXPECT_EQ(host.call("void_bill_payment", {{"id", id}}), error("This has already been voided."));
  // The number of a voided cheque stays used, so the next one doesn't fall back to 104. An account
  // with no cheques answers null.
  EXPECT_EQ(host.call("next_cheque_number", {{"accountId", bank}}), 105);
  EXPECT_EQ(host.call("next_cheque_number", {{"accountId", host.books.account("1000")}}), nullptr);
}

TEST(PaymentCommands, DepositAppliedLaterAndRemovedWithTheAgingOnBothSidesOfItsDate) {
  Host host;
  auto acme = host.vendor("Acme");
  auto bill = host.call("save_bill", {{"bill", host.bill(acme, {host.line("5000", 6000)}, "INV-7")}, {"post", true}});
  // With no allocations the whole 8000 stays unapplied, as a deposit with the vendor.
  Json deposit = host.call("create_bill_payment",
                           {{"payment", payment(acme, host.books.account("1010"), Json::array(), 8000, "2025-03-05")}});
  ASSERT_TRUE(deposit.is_number_integer()) << deposit;
  // Taken after the deposit, so it isolates what the refused application might write.
  auto before = testing_support::all_rows(host.books.conn);
  // One cent over the 6000 still open on the bill, though the deposit itself would cover it.
  Json refused = {
      {"date", "2025-03-20"}, {"paymentId", deposit}, {"bills", {{{"billId", bill}, {"amountCents", 6001}}}}};
  EXPECT_EQ(host.call("apply_vendor_credit", {{"input", refused}}),
            error("That's more than the $60.00 still open on the bill."));
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);
  Json input = {{"date", "2025-03-20"}, {"paymentId", deposit}, {"bills", {{{"billId", bill}, {"amountCents", 6000}}}}};
  EXPECT_EQ(host.call("apply_vendor_credit", {{"input", input}}), nullptr);

  // The day before the application the deposit and the bill are both still open: -8000 + 6000 =
  // -2000.
  Json early = host.call("payables_aging", {{"asOf", "2025-03-19"}});
  EXPECT_EQ(early["vendors"][0]["items"].size(), 2u);
  EXPECT_EQ(early["vendors"][0]["items"][0]["kind"], "payment");  // due on its own date
  EXPECT_EQ(early["vendors"][0]["items"][0]["number"], nullptr);
  EXPECT_EQ(early["vendors"][0]["items"][0]["balanceCents"], -8000);
  // The deposit is dated two weeks before the report, yet it counts as 0 days overdue: its date
  // places it in the list but doesn't age it.
  EXPECT_EQ(early["vendors"][0]["items"][0]["daysOverdue"], 0);
  EXPECT_EQ(early["vendors"][0]["items"][1]["number"], "INV-7");
  EXPECT_EQ(early["totalCents"], -2000);
  // From the application's own date the bill is fully paid and drops out, leaving -2000 of the
  // deposit. The total stays the same because applying only matches amounts already in the ledger.
  Json late = host.call("payables_aging", {{"asOf", "2025-03-20"}});
  EXPECT_EQ(late["vendors"][0]["items"].size(), 1u);
  EXPECT_EQ(late["totalCents"], -2000);
  EXPECT_EQ(late["ledgerBalanceCents"], -2000);

  // The allocation's id comes from the payment's detail. Once removed it is gone, so a second
  // removal finds nothing and the deposit has its full 8000 back.
  Json applied = host.call("get_bill_payment", {{"id", deposit}})["applications"];
  EXPECT_EQ(host.call("remove_ap_allocation", {{"id", applied[0]["id"]}}), nullptr);
  EXPECT_EQ(host.call("remove_ap_allocation", {{"id", applied[0]["id"]}}), error("That application wasn't found."));
  EXPECT_EQ(host.call("get_bill_payment", {{"id", deposit}})["payment"]["unappliedCents"], 8000);
}

TEST(PaymentCommands, AgingBucketLimitsAndTheLedgerDifference) {
  Host host;
  auto acme = host.vendor("Acme");
  // Due dates on both sides of each limit, counted back from 2025-06-30: 2025-05-31 is 30 days
  // before it and 2025-05-30 is 31. They are out of date order so that the report has to sort
  // them.
  const std::pair<std::string, unsigned> dues[] = {{"2025-06-30", 0}, {"2025-07-15", 0}, {"2025-06-29", 1},
                                                   {"2025-05-31", 1}, {"2025-05-30", 2}, {"2025-05-01", 2},
                                                   {"2025-04-30", 3}, {"2025-04-01", 3}, {"2025-03-31", 4}};
  int n = 0;
  // The bills are all dated 2025-01-01, well before the report, and get their own numbers B1 to B9
  // so that none is refused as a duplicate.
  for (const auto& [due, bucket] : dues)
    host.books.post(
        host.books.bill(acme, {host.books.line("5000", 100)}, "B" + std::to_string(++n), "2025-01-01", due));
  // A credit to payables without a bill puts the ledger 700 above the open items: 900 + 700 =
  // 1600.
  ASSERT_TRUE(host.books.ledger_tests::Books::post(
      {"2025-06-30", "Hand entry", {debit(host.books.account("5000"), 700), credit(host.books.account("2000"), 700)}}));
  Json report = host.call("payables_aging", {{"asOf", "2025-06-30"}});
  EXPECT_EQ(report["bucketLabels"].dump(),
            "[\"Current\",\"1\u201330 days\",\"31\u201360 days\",\"61\u201390 days\",\"Over 90 days\"]");
  Json items = report["vendors"][0]["items"];
  // The bill due in July counts as well, since it was already billed by the report date.
  ASSERT_EQ(items.size(), 9u);
  // Flattening each item to due date, days and bucket lets one comparison check the sort order and
  // both derived values.
  std::vector<std::string> seen;
  for (const auto& i : items)
    seen.push_back(i["dueDate"].get<std::string>() + ":" + i["daysOverdue"].dump() + ":" + i["bucket"].dump());
  // Oldest due date first. The bill not yet due shows negative days, -15, and stays in bucket 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"2025-03-31:91:4", "2025-04-01:90:3", "2025-04-30:61:3", "2025-05-01:60:2",
                                            "2025-05-30:31:2", "2025-05-31:30:1", "2025-06-29:1:1", "2025-06-30:0:0",
                                            "2025-07-15:-15:0"}));
  // Two bills of 100 fall in each of the first four buckets and one in the last, so they add up to
  // 900. With a single vendor, its buckets equal the report's.
  EXPECT_EQ(report["buckets"].dump(), "[200,200,200,200,100]");
  EXPECT_EQ(report["vendors"][0]["buckets"].dump(), "[200,200,200,200,100]");
  EXPECT_EQ(report["totalCents"], 900);
  EXPECT_EQ(report["ledgerBalanceCents"], 1600);
  // The format is right but the day doesn't exist, so the calendar is checked too.
  EXPECT_EQ(host.call("payables_aging", {{"asOf", "2025-02-30"}}), error("Enter a valid date (YYYY-MM-DD)."));
}

TEST(PaymentCommands, OwnerPaidABillAndWasPaidBack) {
  Host host;
  auto acme = host.vendor("Acme");
  auto owner = host.books.account("2500");
  // Before any activity the account still answers with its id, a zero balance and an empty list
  // instead of an error.
  Json empty = host.call("owner_account");
  EXPECT_EQ(empty.dump(), R"({"accountId":)" + std::to_string(owner) + R"(,"balanceCents":0,"activity":[]})");
  auto bill = host.call("save_bill", {{"bill", host.bill(acme, {host.line("5000", 8000)})}, {"post", true}});
  // Paying from the owner's account moves the 8000 debt from the vendor to the owner.
  Json paid = host.call(
      "create_bill_payment",
      {{"payment", payment(acme, owner, {{{"billId", bill}, {"amountCents", 8000}}}, nullptr, "2025-03-10")}});
  ASSERT_TRUE(paid.is_number_integer()) << paid;
  // No memo is sent, so the lines fall back to "Owner reimbursement". The padded reference is
  // trimmed to ET-9 and appears in the entry's memo.
  Json back = host.call("reimburse_owner", {{"input",
                                             {{"date", "2025-03-20"},
                                              {"accountId", host.books.account("1010")},
                                              {"amountCents", 5000},
                                              {"reference", "  ET-9 "}}}});
  ASSERT_TRUE(back.is_number_integer()) << back;
  EXPECT_EQ(host.books.entry_lines(back.get<std::int64_t>()),
            (EntryLines{"2500|Owner reimbursement|5000|0", "1010|Owner reimbursement|0|5000"}));
  Json account = host.call("owner_account");
  // 8000 paid by the owner less 5000 paid back.
  EXPECT_EQ(account["balanceCents"], 3000);
  ASSERT_EQ(account["activity"].size(), 2u);
  // The middle piece needs the x delimiter because its text contains a closing bracket followed by
  // a quote, which would end a plain raw string early.
  EXPECT_EQ(account["activity"][0].dump(),
            R"({"entryId":)" + back.dump() +
                R"x(,"date":"2025-03-20","memo":"Reimbursement to owner (ET-9)",)x"
                R"("source":"owner_reimbursement","sourceId":null,"amountCents":-5000})");
  // An entry made by a bill payment points back to that payment, while the reimbursement's
  // sourceId is null.
  EXPECT_EQ(account["activity"][1]["sourceId"], paid);
  EXPECT_EQ(account["activity"][1]["amountCents"], 8000);

  // Switched off directly in the table, and before the snapshot below so that this change doesn't
  // count as a difference.
  auto inactive = host.books.account("1000");
  ASSERT_TRUE(host.books.conn.execute("UPDATE accounts SET is_active = 0 WHERE id = ?1", inactive));
  auto reimburse = [&](Json date, std::int64_t account, std::int64_t cents) {
    return host.call("reimburse_owner", {{"input", {{"date", date}, {"accountId", account}, {"amountCents", cents}}}});
  };
  const std::string choose = "Choose the bank or cash account you paid yourself from.";
  auto untouched = testing_support::all_rows(host.books.conn);
  // Date, account and amount are all wrong here, and the date is reported. With a good date the
  // amount comes next, and only then the account.
  EXPECT_EQ(reimburse("2025-02-30", 999, 0), error("Enter the date you paid yourself back."));
  // A leading space is enough to refuse a date; unlike the reference, it isn't trimmed.
  EXPECT_EQ(reimburse(" 2025-03-20", host.books.account("1010"), 100), error("Enter the date you paid yourself back."));
  EXPECT_EQ(reimburse("2025-03-20", 999, 0), error("Enter the amount you paid yourself back."));
  EXPECT_EQ(reimburse("2025-03-20", 999, 100), error(choose));
  // The owner's account exists but can't be the source of its own repayment. Account 5000, used
  // for bill lines, is no bank or cash account either.
  EXPECT_EQ(reimburse("2025-03-20", owner, 100), error(choose));
  EXPECT_EQ(reimburse("2025-03-20", host.books.account("5000"), 100), error(choose));
  EXPECT_EQ(reimburse("2025-03-20", inactive, 100), error("That account is inactive."));
  EXPECT_EQ(testing_support::all_rows(host.books.conn), untouched);
  host.books.lock("2025-03-31");
  // Taken again after the lock so that only the three refused commands are measured.
  auto before = testing_support::all_rows(host.books.conn);
  EXPECT_EQ(reimburse("2025-03-31", host.books.account("1010"), 100), error(locked));
  // A void is judged by the payment's own date, 2025-03-10, so the message names a different day
  // from the lock date.
  EXPECT_EQ(host.call("void_bill_payment", {{"id", paid}}),
            error("The books are locked through 2025-03-31, so nothing dated 2025-03-10 can be posted, changed or "
                  "voided. To change that period, move the lock date in Settings."));
  EXPECT_EQ(host.call("create_bill_payment", {{"payment", payment(acme, owner, Json::array(), 100, "2025-03-31")}}),
            error(locked));
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);
}

TEST(PaymentCommands, MalformedArgumentsFailBeforeAnyWorkAndTheModuleIsRequired) {
  Host host;
  auto acme = host.vendor("Acme");
  auto before = testing_support::all_rows(host.books.conn);
  // A payment with every field well formed, so that each variation below is wrong in one place
  // only.
  Json good = payment(acme, host.books.account("1010"), Json::array(), 100);
  // Works on a copy, so changes don't build up from call to call.
  auto with = [&](const std::string& key, const Json& value) {
    auto p = good;
    p[key] = value;
    return p;
  };
  // Wrong types, missing fields and nulls are refused while the arguments are read. 1.0 isn't
  // accepted as an integer id, and 9223372036854775808 is one more than a signed 64-bit integer
  // can hold. The isRefund flag and the reimbursement memo may be left out, as other tests here
  // do, but may not be null.
  const std::vector<std::pair<std::string, Json>> calls = {
      {"create_bill_payment", Json::object()},
      {"create_bill_payment", {{"payment", with("vendorId", "1")}}},
      {"create_bill_payment", {{"payment", with("allocations", nullptr)}}},
      {"create_bill_payment", {{"payment", with("allocations", {{{"billId", 1}}})}}},
      {"create_bill_payment", {{"payment", with("chequeNumber", 1.5)}}},
      {"create_bill_payment", {{"payment", with("isRefund", nullptr)}}},
      {"create_bill_payment", {{"payment", with("amountCents", Json::parse("9223372036854775808"))}}},
      {"get_bill_payment", {{"id", "1"}}},
      {"list_bill_payments", {{"vendorId", true}}},
      {"void_bill_payment", Json::object()},
      {"next_cheque_number", {{"accountId", nullptr}}},
      {"vendor_open_items", {{"vendorId", nullptr}}},
      {"apply_vendor_credit", {{"input", {{"date", "2025-03-10"}, {"paymentId", 1}}}}},
      {"apply_vendor_credit", {{"input", {{"date", "2025-03-10"}, {"creditId", "1"}, {"bills", Json::array()}}}}},
      {"remove_ap_allocation", {{"id", 1.0}}},
      {"create_opening_payables", {{"accountId", 1}}},
      {"create_opening_payables",
       {{"accountId", 1}, {"entries", {{{"vendorId", acme}, {"billDate", "2025-01-01"}, {"dueDate", "2025-01-01"}}}}}},
      {"create_opening_payables",
       {{"accountId", 1},
        {"entries", {{{"vendorId", acme}, {"billDate", "2025-01-01"}, {"dueDate", nullptr}, {"amountCents", 1}}}}}},
      {"reimburse_owner", {{"input", {{"date", "2025-03-10"}, {"accountId", 1}}}}},
      {"reimburse_owner",
       {{"input", {{"date", "2025-03-10"}, {"accountId", 1}, {"amountCents", 1}, {"memo", nullptr}}}}},
      {"payables_aging", {{"asOf", 20250310}}},
  };
  for (const auto& [name, args] : calls) {
    Json answer = host.call(name, args);
    ASSERT_TRUE(answer.is_string()) << name << " " << args << " -> " << answer;
    // Finding the prefix at position 0 is a starts-with test, so the rest of the message is left
    // open.
    EXPECT_EQ(answer.get<std::string>().rfind("error: invalid args", 0), 0u) << name << " " << args << " -> " << answer;
  }
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);

  // Leaves only sales_tax switched on, which turns payables off.
  host.books.modules({"sales_tax"});
  // One argument object carries what each of the four commands needs, so it is the module check
  // that refuses them and not a missing field.
  for (const char* name : {"create_bill_payment", "owner_account", "payables_aging", "vendor_open_items"})
    EXPECT_EQ(host.call(name, {{"payment", good}, {"asOf", "2025-03-10"}, {"vendorId", acme}}),
              error("Purchases & Payables is turned off for this company. Turn it on in Settings."))
        << name;
}
