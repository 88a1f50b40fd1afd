// The sales commands through the command table: arguments are read before the company and the
// module are looked at, and every command answers the no-company and module refusals.
#include <gtest/gtest.h>

#include "books.hpp"
#include "commands/dispatch.hpp"
#include "support/command_runner.hpp"

using namespace sales_tests;

namespace {

// The company is open from construction on; a test calls close() to get to the state without one.
struct Host : testing_support::OpenBooks<Books> {
  Host() { open(); }
  void close() {
    // Empties the slot that the commands look in for the open company, which is what makes them
    // answer "No company is open".
    state.with_slot([](std::optional<commands::OpenCompany>& slot) {
      slot.reset();
      return 0;
    });
  }
};

// One well-formed call of each command.
const std::vector<std::pair<std::string, std::string>> calls = {
    {"save_customer", R"({"customer": {"name": "Acme", "termsDays": 30, "isActive": true}})"},
    {"get_customer", R"({"id": 1})"},
    {"list_customers", R"({"today": "2025-01-01"})"},
    {"customer_open_items", R"({"customerId": 1})"},
    {"invoice_settings", "{}"},
    {"save_invoice_settings",
     R"({"settings": {"numberPrefix": "INV-", "nextNumber": 5, "footer": "", "stripeAutoLink": true}})"},
    {"save_invoice",
     R"({"invoice": {"customerId": 1, "invoiceDate": "2025-01-01", "dueDate": "2025-01-01", "lines": []},
                        "post": false})"},
    {"get_invoice", R"({"id": 1})"},
    {"list_invoices", "{}"},
    {"void_invoice", R"({"id": 1})"},
    {"delete_invoice", R"({"id": 1})"},
    {"apply_customer_credit", R"({"input": {"date": "2025-01-01", "creditId": 1, "invoices": []}})"},
    {"remove_ar_allocation", R"({"id": 1})"},
    {"create_customer_payment",
     R"({"payment": {"customerId": 1, "date": "2025-01-01", "accountId": 1, "allocations": []}})"},
    {"get_customer_payment", R"({"id": 1})"},
    {"list_customer_payments", "{}"},
    {"void_customer_payment", R"({"id": 1})"},
    {"create_customer_refund",
     R"({"refund": {"date": "2025-01-01", "accountId": 1, "amountCents": 1, "paymentId": 1}})"},
    {"receivables_aging", R"({"asOf": "2025-01-01"})"},
    {"customer_statement", R"({"customerId": 1, "from": "2025-01-01", "to": "2025-01-31"})"},
    {"create_opening_receivables", R"({"accountId": 1, "entries": []})"},
};

// Errors come back as a string, taken as it is because dump() would add quotes. Other answers are
// dumped, so a command that succeeds where a refusal was expected shows its result in the failure
// message instead of throwing.
std::string message(const Json& answer) { return answer.is_string() ? answer.get<std::string>() : answer.dump(); }

}  // namespace

// Runs the table of calls twice, first with the company open but sales off, then with no company.
// Many of the calls name ids that aren't stored, so the first pass also shows that the module is
// checked before a record is looked up.
TEST(SalesCommands, EachAnswersTheModuleMessageThenNoCompany) {
  Host host;
  // Naming just sales_tax switches off sales, which Books had switched on.
  ASSERT_TRUE(modules::set_enabled(host.books.conn, {"sales_tax"}));
  for (const auto& [name, args] : calls)
    EXPECT_EQ(host.call(name, args), "error: Sales & Invoicing is turned off for this company. Turn it on in Settings.")
        << name;
  // The table has a save_customer call and a save_invoice_settings call with nextNumber 5. No
  // customer and a counter still at 1001 show that neither wrote anything before it was refused.
  EXPECT_EQ(host.books.count("SELECT COUNT(*) FROM customers"), 0);
  EXPECT_EQ(host.books.count("SELECT next_number FROM invoice_settings"), 1001);
  host.close();
  // Sales is still off in the file, but with no company open there is no module setting to read,
  // so the other message is given.
  for (const auto& [name, args] : calls) EXPECT_EQ(host.call(name, args), "error: No company is open") << name;
}

TEST(SalesCommands, ArgumentErrorsComeBeforeTheCompanyAndTheModule) {
  // The company is closed first so that the order shows: a command that looked for the company
  // before reading its arguments would answer "No company is open" to these calls.
  Host host;
  host.close();
  // A row holds the command, its arguments and a part of the reason expected. A missing top-level
  // argument reads "missing required key", a missing field inside an object "missing field". Types
  // aren't converted: "30", 1.5 and true are refused where a whole number is wanted. memo,
  // isCredit and a line's description may be left out but may not be null, unlike fields such as
  // email or taxCodeId, which the next test passes as null.
  const std::vector<std::tuple<std::string, std::string, std::string>> bad = {
      {"save_customer", R"({"customer": {"name": "Acme", "isActive": true}})", "missing field `termsDays`"},
      {"save_customer", R"({"customer": {"name": "Acme", "termsDays": "30", "isActive": true}})", "invalid type"},
      {"get_customer", "{}", "missing required key id"},
      {"list_customers", R"({"today": 20250101})", "invalid type"},
      {"customer_open_items", R"({"customerId": null})", "invalid type"},
      {"save_invoice_settings", R"({"settings": {"numberPrefix": "INV-", "nextNumber": 5, "footer": ""}})",
       "missing field `stripeAutoLink`"},
      {"save_invoice",
       R"({"invoice": {"customerId": 1, "invoiceDate": "2025-01-01", "dueDate": "2025-01-01", "lines": []}})",
       "missing required key post"},
      {"save_invoice", R"({"invoice": {"customerId": 1, "invoiceDate": "2025-01-01", "dueDate": "2025-01-01",
                                       "memo": null, "lines": []}, "post": false})",
       "invalid type: null"},
      {"save_invoice", R"({"invoice": {"customerId": 1, "invoiceDate": "2025-01-01", "dueDate": "2025-01-01",
                                       "isCredit": null, "lines": []}, "post": false})",
       "invalid type: null"},
      {"save_invoice", R"({"invoice": {"customerId": 1, "invoiceDate": "2025-01-01", "dueDate": "2025-01-01",
                                       "lines": [{"quantity": 100, "unitPriceCents": 5, "description": null}]}, "post": false})",
       "invalid type: null"},
      {"save_invoice", R"({"invoice": {"customerId": 1, "invoiceDate": "2025-01-01", "dueDate": "2025-01-01",
                                       "lines": [{"quantity": 100}]}, "post": false})",
       "missing field `unitPriceCents`"},
      {"save_invoice", R"({"invoice": {"customerId": 1, "invoiceDate": "2025-01-01", "lines": []}, "post": false})",
       "missing field `dueDate`"},
      {"list_invoices", R"({"customerId": "1"})", "invalid type"},
      {"void_invoice", R"({"id": 1.5})", "invalid type"},
      {"delete_invoice", "{}", "missing required key id"},
      {"apply_customer_credit", R"({"input": {"date": "2025-01-01", "invoices": [{"invoiceId": 1}]}})",
       "missing field `amountCents`"},
      {"remove_ar_allocation", R"({"id": true})", "invalid type"},
  };
  for (const auto& [name, args, reason] : bad) {
    auto answer = message(host.call(name, args));
    // Looks for both parts anywhere in the answer, so the wording around them may change without
    // breaking the test.
    EXPECT_NE(answer.find("invalid args"), std::string::npos) << name << ": " << answer;
    EXPECT_NE(answer.find(reason), std::string::npos) << name << ": " << answer;
  }
}

TEST(SalesCommands, OptionalFieldsMayBeNullOrLeftOut) {
  Host host;
  // The key "unknown" is ignored, not refused, so a caller may send fields that the command
  // doesn't read.
  Json customer =
      host.call("save_customer", R"({"customer": {"id": null, "name": "Acme", "email": null, "termsDays": 30,
                                                               "isActive": true, "unknown": 1}})");
  // A refusal would be a string. Stopping here keeps it from being spliced into the JSON below as
  // if it were an id.
  ASSERT_TRUE(customer.is_number_integer()) << customer;
  // Saved as a draft because its line has no account, which a draft may lack but a posted invoice
  // may not. memo, isCredit and description are left out to show their defaults.
  Json id = host.call("save_invoice", R"({"invoice": {"id": null, "customerId": )" + customer.dump() +
                                          R"(, "invoiceDate": "2025-01-01", "dueDate": "2025-01-31",
                                          "lines": [{"accountId": null, "quantity": 100, "unitPriceCents": 5,
                                                     "taxCodeId": null}]}, "post": false})");
  ASSERT_TRUE(id.is_number_integer()) << id;
  Json detail = host.call("get_invoice", R"({"id": )" + id.dump() + "}");
  EXPECT_EQ(detail["invoice"]["memo"], "");
  EXPECT_EQ(detail["invoice"]["isCredit"], false);
  // Comparing the dumped text also fixes the order of the keys, and that a missing value is sent
  // as null instead of being dropped. The amount is 100 x 5 / 100 = 5 cents.
  EXPECT_EQ(detail["lines"][0].dump(),
            R"({"accountId":null,"accountNumber":null,"accountName":null,"description":"","quantity":100,)"
            R"("unitPriceCents":5,"amountCents":5,"taxCodeId":null,"taxCode":null,"taxCents":0})");
  // A null customerId means no filter, so the draft is listed.
  EXPECT_EQ(host.call("list_invoices", R"({"customerId": null})").size(), 1u);
  // nextNumber is still 1001, since saving a draft takes no number.
  EXPECT_EQ(host.call("invoice_settings").dump(),
            R"({"numberPrefix":"INV-","nextNumber":1001,"footer":"","stripeKeyHint":null,"stripeTestMode":false,)"
            R"("stripeAutoLink":true,"stripeAccountId":null,"stripeFeeAccountId":null})");
}
