// The instructions, the answer schema and the strict reading of an answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "scanning/extraction.hpp"

namespace extract = scanning::extract;

namespace {

const char* const refused = "Claude's answer couldn't be understood. Try scanning the invoice again.";

// A whole answer with every field; tests change one piece of it.
Json answer() {
  // The line says -10.00 and the subtotal 10.00, and the answer still reads: parse_extraction
  // checks the shape of an answer and does no sums.
  return Json::parse(R"({
    "vendor": {"matched_vendor_id": 4, "name": "Acme Supply", "address_line1": null, "address_line2": null,
               "city": "Halifax", "province": "NS", "postal_code": null, "phone": null, "email": null,
               "tax_number": "123456789RT0001", "terms_days": 30},
    "is_credit_note": false, "invoice_number": "INV-7", "invoice_date": "2025-03-01", "due_date": null,
    "currency": "CAD",
    "lines": [{"description": "Paper", "product_code": "P-1", "quantity": "2", "amount": "-10.00",
               "gst_hst_applies": true, "is_inventory": true, "matched_item_id": null, "account_id": -3}],
    "subtotal": "10.00", "gst_hst_total": "1.30", "other_tax_total": null, "total": "11.30", "notes": ""})");
}

Result<extract::Extraction> read(const std::string& text) { return extract::parse_extraction(text, "Claude"); }

// Returns the word read for an accepted text, so a case that should be refused fails with a plain
// mismatch and not by asking a good result for its error.
std::string failure_of(const std::string& text) {
  auto r = read(text);
  return r ? std::string("read") : r.error().message();
}

}  // namespace

TEST(Instructions, AreTheFixedTextOf23Lines) {
  EXPECT_EQ(extract::INSTRUCTIONS.size(), 2822u);
  // 23 lines have 22 line breaks because the text doesn't end with one.
  EXPECT_EQ(std::count(extract::INSTRUCTIONS.begin(), extract::INSTRUCTIONS.end(), '\n'), 22);
  EXPECT_TRUE(extract::INSTRUCTIONS.starts_with("You read supplier invoices for a Canadian small business's"));
  EXPECT_TRUE(extract::INSTRUCTIONS.ends_with("nothing to check."));
  EXPECT_NE(extract::INSTRUCTIONS.find("\n\nVendor:\n- If the vendor"), std::string_view::npos);
  // The cast matters where char is signed: the byte 0xC3 would be negative there and pass the test
  // below 0x80.
  EXPECT_TRUE(std::all_of(extract::INSTRUCTIONS.begin(), extract::INSTRUCTIONS.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; }));
}

TEST(Schema, IsWrittenWithSortedKeysAndTheRequiredListInTableOrder) {
  EXPECT_EQ(extract::nullable(Json{{"type", "string"}}).dump(), R"({"anyOf":[{"type":"string"},{"type":"null"}]})");
  std::string written = extract::schema().dump();
  // Object keys come out sorted, so currency is first whatever order the table has. The required
  // list is an array and keeps the order it was built in, vendor first and notes last.
  EXPECT_TRUE(written.starts_with(R"({"additionalProperties":false,"properties":{"currency":)")) << written;
  EXPECT_TRUE(written.ends_with(
      R"("required":["vendor","is_credit_note","invoice_number","invoice_date","due_date","currency","lines",)"
      R"("subtotal","gst_hst_total","other_tax_total","total","notes"],"type":"object"})"));
  Json schema = extract::schema();
  EXPECT_EQ(schema["properties"].begin().key(), "currency");
  EXPECT_EQ((--schema["properties"].end()).key(), "vendor");
  EXPECT_EQ(schema["properties"]["invoice_date"].dump(),
            R"({"anyOf":[{"description":"YYYY-MM-DD","type":"string"},{"type":"null"}]})");
  EXPECT_EQ(schema["properties"]["lines"].begin().key(), "items");
  EXPECT_EQ(schema["properties"]["vendor"]["properties"]["province"].dump(),
            R"({"anyOf":[{"description":"Two-letter province or territory code","type":"string"},{"type":"null"}]})");
  EXPECT_EQ(
      schema["properties"]["lines"]["items"]["required"].dump(),
      R"(["description","product_code","quantity","amount","gst_hst_applies","is_inventory","matched_item_id","account_id"])");
  // Two calls build the same bytes.
  EXPECT_EQ(written, extract::schema().dump());
}

TEST(ParseExtraction, ReadsAWholeAnswerAsItStands) {
  // Blanks around the answer and the indentation of dump(2) are allowed; other text around it is
  // refused further down.
  auto r = read("  \n" + answer().dump(2) + "\n\t ");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->vendor.matched_vendor_id, 4);
  EXPECT_EQ(r->vendor.name, "Acme Supply");
  EXPECT_EQ(r->vendor.address_line1, std::nullopt);
  EXPECT_EQ(r->vendor.terms_days, 30);
  EXPECT_EQ(r->invoice_number, "INV-7");
  ASSERT_EQ(r->lines.size(), 1u);
  EXPECT_EQ(r->lines[0].amount, "-10.00");
  // An id is passed on as it was sent, even a negative one. Whether it exists in the books is a
  // matter for propose(), which passes over unknown vendor and item ids.
  EXPECT_EQ(r->lines[0].account_id, -3);
  EXPECT_TRUE(r->lines[0].is_inventory);
  EXPECT_EQ(r->notes, "");
}

TEST(ParseExtraction, OptionalFieldsMayBeMissingAndUnknownKeysAreSkipped) {
  // Leaves just the fields an answer can't do without: the vendor's name, is_credit_note, lines
  // and notes. An empty list of lines is accepted here; propose() answers it with a warning.
  Json a = {{"vendor", {{"name", " Spaced "}, {"extra", {1, 2}}}},
            {"is_credit_note", true},
            {"lines", Json::array()},
            {"notes", "check"},
            {"whatever", {{"deep", nullptr}}}};
  std::string text = a.dump();
  // An unknown key may come twice, at any level.
  text.insert(text.size() - 1, R"(,"whatever":7,"whatever":"x")");
  auto r = read(text);
  ASSERT_TRUE(r) << text;
  // The blanks stay: trimming is done by propose(), not by the parser.
  EXPECT_EQ(r->vendor.name, " Spaced ");
  EXPECT_TRUE(r->is_credit_note);
  EXPECT_TRUE(r->lines.empty());
  EXPECT_FALSE(r->invoice_date);
  EXPECT_FALSE(r->total);
}

TEST(ParseExtraction, RefusesEverythingElseWithOneMessage) {
  // Each change works on a fresh copy of the whole answer, so a case differs from an accepted
  // answer in one place.
  auto with = [](auto change) {
    Json a = answer();
    change(a);
    return a.dump();
  };
  const std::string whole = answer().dump();
  std::string twice = whole;
  twice.insert(1, R"("notes":null,)");  // a field given twice, even when both are null
  std::string twice_in_line = whole;
  // dump() writes no blanks between tokens, so this search text matches, and the second amount
  // lands inside the line object. Repeats of known fields are refused in the answer, a line and
  // the vendor, unlike unknown keys.
  twice_in_line.insert(twice_in_line.find(R"("description":"Paper")"), R"("amount":"1",)");
  std::string twice_in_vendor = whole;
  twice_in_vendor.insert(twice_in_vendor.find(R"("name":"Acme)"), R"("city":null,)");
  for (const std::string& text : std::vector<std::string>{
           "",
           "   ",
           "not json",
           "```json\n" + whole + "\n```",
           "Here it is: " + whole,
           whole + " Thanks",
           whole + whole,
           "\xEF\xBB\xBF" + whole,
           "[" + whole + "]",
           twice,
           twice_in_line,
           twice_in_vendor,
           with([](Json& a) { a.erase("notes"); }),
           with([](Json& a) { a["notes"] = nullptr; }),
           with([](Json& a) { a["vendor"]["name"] = nullptr; }),
           with([](Json& a) { a["lines"][0]["description"] = nullptr; }),
           with([](Json& a) { a["lines"][0]["amount"] = 12.5; }),
           with([](Json& a) { a["is_credit_note"] = nullptr; }),
           with([](Json& a) { a["lines"][0]["gst_hst_applies"] = nullptr; }),
           with([](Json& a) { a["lines"][0]["is_inventory"] = "true"; }),
           with([](Json& a) { a["vendor"]["matched_vendor_id"] = "17"; }),
           with([](Json& a) { a["vendor"]["terms_days"] = 18446744073709551615u; }),
           with([](Json& a) { a["lines"] = Json::object(); }),
           with([](Json& a) { a["lines"][0] = "line"; }),
           with([](Json& a) { a["vendor"] = "Acme"; }),
           with([](Json& a) { a.erase("lines"); }),
       })
    EXPECT_EQ(failure_of(text), refused) << text;
  // Numbers with a fraction or an exponent are no integers.
  for (const char* number : {"17.0", "1e3", "-0.5"}) {
    std::string text = whole;
    // 21 is the length of "matched_vendor_id":4 with its quotes, so the whole field is replaced.
    // 17.0 has a whole value, yet it is refused for how it is written.
    text.replace(text.find(R"("matched_vendor_id":4)"), 21, std::string(R"("matched_vendor_id":)") + number);
    EXPECT_EQ(failure_of(text), refused) << text;
  }
  EXPECT_EQ(extract::parse_extraction("", "Gemini").error().message(),
            "Gemini's answer couldn't be understood. Try scanning the invoice again.");
}

TEST(ParseExtraction, HostileAnswersEndInTheMessage) {
  // 200000 open brackets under an unknown key: skipping a value must not recurse without a limit,
  // or the stack would run out before the error is found.
  std::string deep(200000, '[');
  EXPECT_EQ(failure_of(R"({"vendor":{"name":"x","x":)" + deep), refused);
  // This text is valid JSON and has the required fields, and unknown keys are normally skipped, so
  // the 100 nested lists are the sole reason for the refusal. The depth limit covers skipped
  // values too.
  std::string nested = R"({"notes":"","is_credit_note":false,"lines":[],"vendor":{"name":"x"},"x":)";
  for (int i = 0; i < 100; ++i) nested += "[";
  for (int i = 0; i < 100; ++i) nested += "]";
  EXPECT_EQ(failure_of(nested + "}"), refused);
  EXPECT_EQ(failure_of("{\"notes\":\"\xff\"}"), refused);  // not UTF-8
}
