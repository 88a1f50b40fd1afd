// The payables commands through the real command table, as the pages call them.
#include <gtest/gtest.h>

#include "books.hpp"
#include "host.hpp"
#include "payables/payables_json.hpp"
#include "payables/attachments.hpp"
#include "support/command_runner.hpp"
#include "support/table_rows.hpp"

using namespace payables_tests;

// Comparing the dumped text checks the order of the keys as well as their values. Optional fields
// that were not sent come back as null, not left out, and the unknown key is ignored.
TEST(PayablesCommands, VendorRoundTripWritesEveryKeyInOrder) {
  Host host;
  // The name is trimmed and the province put in capitals on the way in, so " Acme " and "ns" read
  // back as "Acme" and "NS".
  Json id = host.call(
      "save_vendor",
      {{"vendor", {{"name", " Acme "}, {"province", "ns"}, {"termsDays", 15}, {"isActive", true}, {"unknown", 1}}}});
  ASSERT_TRUE(id.is_number_integer()) << id;
  EXPECT_EQ(
      host.call("get_vendor", {{"id", id}}).dump(),
      R"({"id":)" + id.dump() +
          R"(,"name":"Acme","contactName":null,"email":null,"phone":null,"addressLine1":null,)"
          R"("addressLine2":null,"city":null,"province":"NS","postalCode":null,"accountNumber":null,"taxNumber":null,)"
          R"("defaultAccountId":null,"defaultTaxCodeId":null,"termsDays":15,"notes":null,"isActive":true})");
  // Vendor names clash without regard to case, and the message quotes the name as just typed.
  EXPECT_EQ(host.call("save_vendor", {{"vendor", {{"name", "ACME"}, {"termsDays", 15}, {"isActive", true}}}}),
            error("There's already a vendor named ACME."));
  EXPECT_EQ(host.call("list_vendors", {{"today", "2025-03-10"}}).dump(),
            R"([{"id":)" + id.dump() +
                R"(,"name":"Acme","contactName":null,"phone":null,"email":null,"isActive":true,)"
                R"("balanceCents":0,"overdueCents":0}])");
  EXPECT_EQ(host.call("get_vendor", {{"id", 99}}), error("Vendor not found."));
}

// Follows one bill from draft to posted to voided, then deletes another draft, checking at each
// stage which commands still accept it.
TEST(PayablesCommands, BillLifecycleThroughTheTable) {
  Host host;
  auto acme = host.vendor("Acme");
  Json id = host.call(
      "save_bill",
      {{"bill", host.bill(acme, {host.line("5000", 10000), host.line("6900", 500)}, "INV-1")}, {"post", false}});
  ASSERT_TRUE(id.is_number_integer()) << id;
  Json draft = host.call("get_bill", {{"id", id}});
  // The total is 10500 but balanceCents is 0 and journalEntryId is null, because a draft is not
  // yet owed and has no entry.
  EXPECT_EQ(
      draft["bill"].dump(),
      R"({"id":)" + id.dump() + R"(,"vendorId":)" + std::to_string(acme) +
          R"(,"vendorName":"Acme","isCredit":false,"isOpening":false,"billNumber":"INV-1","billDate":"2025-03-01",)"
          R"("dueDate":"2025-03-31","memo":"","status":"draft","subtotalCents":10500,"taxCents":0,"totalCents":10500,)"
          R"("appliedCents":0,"balanceCents":0,"journalEntryId":null})");
  EXPECT_EQ(
      draft["lines"][1].dump(),
      R"({"accountId":)" + std::to_string(host.books.account("6900")) +
          R"(,"accountNumber":"6900","accountName":"Miscellaneous Expense","description":"","amountCents":500,)"
          R"("taxCodeId":null,"taxCode":null,"taxCents":0,"itemId":null,"itemName":null,"quantity":null,"unitPriceCents":null})");
  EXPECT_EQ(draft["applications"], Json::array());

  // Sending the id turns this into an update of the draft, so the number INV-1 does not clash with
  // itself. The single new line replaces both old ones and brings the total to 10000.
  auto posted_input = host.bill(acme, {host.line("5000", 10000)}, "INV-1");
  posted_input["id"] = id;
  EXPECT_EQ(host.call("save_bill", {{"bill", posted_input}, {"post", true}}), id);
  EXPECT_EQ(host.call("save_bill", {{"bill", posted_input}, {"post", false}}),
            error("A posted bill can't go back to being a draft."));
  EXPECT_EQ(host.call("delete_bill", {{"id", id}}), error("Only a draft can be deleted. Void a posted bill instead."));
  // A null vendorId and no arguments at all both mean every vendor.
  EXPECT_EQ(host.call("list_bills", {{"vendorId", nullptr}}).size(), 1u);
  EXPECT_EQ(host.call("list_bills").size(), 1u);
  EXPECT_EQ(host.call("list_bills", {{"vendorId", acme + 1}}).size(), 0u);
  // The bill fell due on 2025-03-31, so on 2025-04-01 its whole 10000 is overdue.
  EXPECT_EQ(host.call("list_vendors", {{"today", "2025-04-01"}})[0]["overdueCents"], 10000);

  // The command answers with the reloaded bill, so the page sees the new status and balance
  // without a second call.
  Json voided = host.call("void_bill", {{"id", id}});
  EXPECT_EQ(voided["bill"]["status"], "voided");
  EXPECT_EQ(voided["bill"]["balanceCents"], 0);
  EXPECT_EQ(host.call("void_bill", {{"id", id}}), error("Only a posted bill or credit note can be voided."));
  EXPECT_EQ(host.call("delete_bill", {{"id", id}}), error("Only a draft can be deleted. Void a posted bill instead."));
  // An id that does not exist gets the same refusal as a posted bill, not a "not found" message.
  EXPECT_EQ(host.call("delete_bill", {{"id", 999}}), error("Only a draft can be deleted. Void a posted bill instead."));

  // A draft with three lines and a stored file goes whole.
  Json other = host.call(
      "save_bill",
      {{"bill", host.bill(acme, {host.line("5000", 1), host.line("5000", 2), host.line("5000", 3)})}, {"post", false}});
  // Stored through the attachments code directly, since the save_bill arguments used here carry no
  // file.
  ASSERT_TRUE(
      payables::attachments::save(host.books.conn, other.get<std::int64_t>(), {"scan.pdf", "application/pdf", "QUJD"}));
  EXPECT_EQ(host.call("get_bill_attachment", {{"billId", other}}).dump(),
            R"({"fileName":"scan.pdf","mediaType":"application/pdf","dataBase64":"QUJD"})");
  // A bill without a file answers null, which is not an error, and an unknown bill id gives the
  // same answer.
  EXPECT_EQ(host.call("get_bill_attachment", {{"billId", 12345}}), Json(nullptr));
  EXPECT_EQ(host.call("delete_bill", {{"id", other}}), Json(nullptr));
  // Deleting a draft takes its lines and its file along, so no rows are left pointing at a bill
  // that is gone.
  EXPECT_EQ(host.books.one("SELECT count(*) FROM bill_lines WHERE bill_id = " + other.dump()), 0);
  EXPECT_EQ(host.books.one("SELECT count(*) FROM bill_attachments"), 0);
  EXPECT_EQ(host.call("get_bill_attachment", {{"billId", other}}), Json(nullptr));
}

// Sets up one draft that can't be posted and one posted bill that can't be voided, then shows that
// a run of refusals leaves the stored rows as they were.
TEST(PayablesCommands, RefusedSavePostingAndVoidChangeNoTable) {
  Host host;
  auto acme = host.vendor("Acme");
  // The line has an amount but no account, which a draft accepts and a posting refuses. Its
  // description is left out, which is allowed, whereas an explicit null is a malformed argument.
  Json draft = host.call("save_bill", {{"bill", host.bill(acme, {{{"amountCents", 100}}}, "D-1")}, {"post", false}});
  Json posted = host.call("save_bill", {{"bill", host.bill(acme, {host.line("5000", 100)}, "P-1")}, {"post", true}});
  ASSERT_TRUE(draft.is_number_integer() && posted.is_number_integer()) << draft << posted;
  // Applying 50 of the 100 is enough to block the void further down.
  host.books.pay(acme, posted.get<std::int64_t>(), 50);
  auto before = testing_support::all_rows(host.books.conn);

  auto post_draft = host.bill(acme, {{{"amountCents", 100}}}, "D-1");
  post_draft["id"] = draft;
  EXPECT_EQ(host.call("save_bill", {{"bill", post_draft}, {"post", true}}), error("Line 1: choose an account."));
  // Line numbers in messages count from 1. The first line is fine, and the second is refused
  // because a bill can't be charged to Accounts Payable itself.
  EXPECT_EQ(
      host.call("save_bill", {{"bill", host.bill(acme, {host.line("5000", 5), host.line("2000", 5)})}, {"post", true}}),
      error("Line 2: Choose what the bill is for, such as Purchases or Rent, not Accounts Payable."));
  EXPECT_EQ(host.call("save_bill", {{"bill", host.bill(acme, {host.line("5000", 5)}, "p-1")}, {"post", false}}),
            error("Bill p-1 from Acme has already been entered (dated 2025-03-01)."));
  EXPECT_EQ(
      host.call("void_bill", {{"id", posted}}),
      error("Payments or credits have been applied to this. Remove those applications, or void the payments, first."));
  EXPECT_EQ(host.call("void_bill", {{"id", draft}}), error("Only a posted bill or credit note can be voided."));
  // One comparison covers all the refusals above, so a failure here means at least one of them
  // left something behind.
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);
}

// Arguments of the wrong shape must be turned away with the "invalid args" error before a command
// touches the database.
TEST(PayablesCommands, MalformedArgumentsFailBeforeAnyWork) {
  Host host;
  auto acme = host.vendor("Acme");
  auto before = testing_support::all_rows(host.books.conn);
  // A well-formed bill that the helpers below copy and spoil in one place, so each failure can be
  // traced to a single key.
  auto good = host.bill(acme, {host.line("5000", 100)});
  auto with = [&](const std::string& key, const Json& value) {
    auto b = good;
    b[key] = value;
    return b;
  };
  auto line_with = [&](const std::string& key, const Json& value) {
    auto b = good;
    b["lines"][0][key] = value;
    return b;
  };
  auto without = [&](const std::string& key) {
    auto b = good;
    b.erase(key);
    return b;
  };
  // Missing keys, nulls and wrong types are mixed with numbers just out of range.
  // 9223372036854775808 is one above the largest signed 64-bit integer and -9223372036854775809
  // one below the smallest. These are parsed from text because they don't fit the std::int64_t
  // used for amounts.
  const std::vector<std::pair<std::string, Json>> calls = {
      {"save_bill", {{"bill", good}}},
      {"save_bill", {{"bill", good}, {"post", "yes"}}},
      {"save_bill", {{"bill", good}, {"post", nullptr}}},
      {"save_bill", {{"bill", without("vendorId")}, {"post", false}}},
      {"save_bill", {{"bill", without("lines")}, {"post", false}}},
      {"save_bill", {{"bill", with("isCredit", nullptr)}, {"post", false}}},
      {"save_bill", {{"bill", with("memo", nullptr)}, {"post", false}}},
      {"save_bill", {{"bill", with("vendorId", "1")}, {"post", false}}},
      {"save_bill", {{"bill", with("lines", Json::object())}, {"post", false}}},
      {"save_bill", {{"bill", line_with("description", nullptr)}, {"post", false}}},
      {"save_bill", {{"bill", line_with("amountCents", 1.5)}, {"post", false}}},
      {"save_bill", {{"bill", line_with("amountCents", nullptr)}, {"post", false}}},
      {"save_bill", {{"bill", line_with("quantity", Json::parse("9223372036854775808"))}, {"post", false}}},
      {"save_bill", {{"bill", line_with("taxCents", Json::parse("-9223372036854775809"))}, {"post", false}}},
      {"save_bill", {{"bill", line_with("unitPriceCents", Json::parse("100000000000000000000"))}, {"post", false}}},
      {"save_bill", {{"bill", "a bill"}, {"post", false}}},
      {"save_vendor", {{"vendor", {{"name", "B"}, {"termsDays", 30}}}}},
      {"save_vendor", {{"vendor", {{"name", nullptr}, {"termsDays", 30}, {"isActive", true}}}}},
      {"save_vendor", {{"vendor", {{"name", "B"}, {"termsDays", "30"}, {"isActive", true}}}}},
      {"get_vendor", Json::object()},
      {"get_vendor", {{"id", "1"}}},
      {"list_vendors", {{"today", 20250301}}},
      {"list_bills", {{"vendorId", "1"}}},
      {"get_bill", {{"id", Json::parse("18446744073709551615")}}},
      {"void_bill", {{"id", true}}},
      {"delete_bill", Json::object()},
      {"get_bill_attachment", {{"billId", nullptr}}},
  };
  for (const auto& [name, args] : calls) {
    Json answer = host.call(name, args);
    // A command that ran could answer with a number, an object or null, so the type is checked
    // before the text is read. ASSERT stops here because get on another type would throw.
    ASSERT_TRUE(answer.is_string()) << name << " " << args << " -> " << answer;
    EXPECT_EQ(answer.get<std::string>().rfind("error: invalid args", 0), 0u) << name << " " << args << " -> " << answer;
  }
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);
  // A text that is not an object at all.
  EXPECT_EQ(host.runner.call("save_bill", "[1, 2]").get<std::string>().rfind("error: invalid args", 0), 0u);
}

// Fixes the order of the checks a command makes: an open company first, then the module, and then
// the operation's own rules.
TEST(PayablesCommands, NoCompanyComesBeforeTheModuleAndTheModuleBeforeTheOperation) {
  const std::vector<std::string> names = {"save_vendor", "get_vendor", "list_vendors", "save_bill",          "get_bill",
                                          "list_bills",  "void_bill",  "delete_bill",  "get_bill_attachment"};
  // One object serves every command, since keys a command does not know are ignored. The values
  // have the right types but bad content, such as an empty name and the date "x", so a command
  // that skipped a check would show a different error.
  const Json args = {{"vendor", {{"name", ""}, {"termsDays", 30}, {"isActive", true}}},
                     {"id", 1},
                     {"today", "2025-01-01"},
                     {"bill", {{"vendorId", 1}, {"billDate", "x"}, {"dueDate", "x"}, {"lines", Json::array()}}},
                     {"post", true},
                     {"vendorId", nullptr},
                     {"billId", 1}};
  // An empty folder gives the runner no company to open, so this part can't reach the module
  // check.
  testing_support::TempDir empty;
  testing_support::CommandRunner closed(empty.path());
  for (const auto& name : names) EXPECT_EQ(closed.call(name, args.dump()), error("No company is open")) << name;

  Host host;
  // Payables is missing from the enabled list and is therefore off, while the company itself stays
  // open.
  host.books.modules({"sales_tax"});
  auto before = testing_support::all_rows(host.books.conn);
  for (const auto& name : names)
    EXPECT_EQ(host.call(name, args),
              error("Purchases & Payables is turned off for this company. Turn it on in Settings."))
        << name;
  EXPECT_EQ(testing_support::all_rows(host.books.conn), before);
}

// The reader takes either named keys or three texts in a fixed order: file name, media type, data.
TEST(PayablesCommands, AttachmentReadsFromAnObjectOrAnArrayOfThreeTexts) {
  using payables::attachments::Attachment;
  auto read = [](const char* text) { return json_read::read<Attachment>(Json::parse(text)); };
  auto object = read(R"({"fileName": "a.pdf", "mediaType": "application/pdf", "dataBase64": "QUJD", "extra": 1})");
  ASSERT_TRUE(object) << object.error();
  EXPECT_EQ(object->file_name, "a.pdf");
  auto array = read(R"(["a.pdf", "application/pdf", "QUJD"])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->data_base64, "QUJD");
  // Writing always uses the object form, even for a value that was read from an array.
  EXPECT_EQ(payables::attachments::to_json(*array).dump(),
            R"({"fileName":"a.pdf","mediaType":"application/pdf","dataBase64":"QUJD"})");
  // The bad inputs are a missing key, a null, an array that is too short, a number in place of
  // text and a bare string. All three texts are required in both forms.
  for (const char* bad : {R"({"fileName": "a.pdf", "mediaType": "application/pdf"})",
                          R"({"fileName": "a.pdf", "mediaType": "application/pdf", "dataBase64": null})",
                          R"(["a.pdf", "application/pdf"])", R"(["a.pdf", "application/pdf", 7])", R"("a.pdf")"})
    EXPECT_FALSE(read(bad)) << bad;
}
