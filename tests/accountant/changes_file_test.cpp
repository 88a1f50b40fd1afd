// The changes file as written and read: the exact layout, and the reader's checks in order.
#include <functional>

#include "accountant/books.hpp"
#include "accountant/changes/changes_file.hpp"

using namespace accountant_tests;

namespace {

const std::string not_changes = "That file isn't changes from an accountant. Ask your accountant to send it again.";
const std::string newer =
    "Your accountant used a newer version of Bexlor Accounting. Update the program, then bring the changes in.";

// Sample data picked for the writer's edge cases: quotes, a slash, a backslash, control
// characters, text beyond ASCII, and optional values both set and missing. The second entry is a
// single line of -500 cents, which doesn't balance; the format carries it all the same, as neither
// writing nor reading the file checks the bookkeeping.
accountant::ChangesFile sample() {
  accountant::ChangesFile file;
  file.books_id = "0123456789abcdef0123456789abcdef";
  file.copy_id = "fedcba9876543210fedcba9876543210";
  file.company = "Café \"Maple\" / Co\\";
  file.from = {"Ada", std::nullopt};
  file.made_at = "2026-03-01 10:00:00";
  file.accounts = {{"10000", "Accrued — 🍁", "liability", std::nullopt}, {"6999", "Adjustments", "expense", "8810"}};
  file.entries = {{file.copy_id + "-3",
                   "2026-02-01",
                   "Tab\there\nbell\x01 del\x7f \b\f\r",
                   {{"6999", "Adjustments", "", 700, 0}, {"10000", "Accrued — 🍁", "x", 0, 700}}},
                  {file.copy_id + "-4", "2026-02-02", "", {{"1000", "Cash", "", -500, 0}}}};
  return file;
}

const std::string sample_text = R"({
  "format": "bexlor-accounting-changes",
  "version": 1,
  "booksId": "0123456789abcdef0123456789abcdef",
  "copyId": "fedcba9876543210fedcba9876543210",
  "company": "Café \"Maple\" / Co\\",
  "from": {
    "name": "Ada",
    "firm": null
  },
  "madeAt": "2026-03-01 10:00:00",
  "accounts": [
    {
      "number": "10000",
      "name": "Accrued — 🍁",
      "type": "liability",
      "gifiCode": null
    },
    {
      "number": "6999",
      "name": "Adjustments",
      "type": "expense",
      "gifiCode": "8810"
    }
  ],
  "entries": [
    {
      "uid": "fedcba9876543210fedcba9876543210-3",
      "date": "2026-02-01",
      "memo": "Tab\there\nbell\u0001 del)"
                                "\x7f"
                                R"( \b\f\r",
      "lines": [
        {
          "accountNumber": "6999",
          "accountName": "Adjustments",
          "description": "",
          "debitCents": 700,
          "creditCents": 0
        },
        {
          "accountNumber": "10000",
          "accountName": "Accrued — 🍁",
          "description": "x",
          "debitCents": 0,
          "creditCents": 700
        }
      ]
    },
    {
      "uid": "fedcba9876543210fedcba9876543210-4",
      "date": "2026-02-02",
      "memo": "",
      "lines": [
        {
          "accountNumber": "1000",
          "accountName": "Cash",
          "description": "",
          "debitCents": -500,
          "creditCents": 0
        }
      ]
    }
  ]
})";

void expect_same(const accountant::ChangesFile& a, const accountant::ChangesFile& b) {
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.books_id, b.books_id);
  EXPECT_EQ(a.copy_id, b.copy_id);
  EXPECT_EQ(a.company, b.company);
  EXPECT_EQ(a.from.name, b.from.name);
  EXPECT_EQ(a.from.firm, b.from.firm);
  EXPECT_EQ(a.made_at, b.made_at);
  // The sizes are asserted, not just expected, because the loop indexes both lists by the length
  // of the first. A mismatch leaves this function but not the test that called it.
  ASSERT_EQ(a.accounts.size(), b.accounts.size());
  for (std::size_t i = 0; i < a.accounts.size(); ++i) {
    EXPECT_EQ(a.accounts[i].number, b.accounts[i].number);
    EXPECT_EQ(a.accounts[i].name, b.accounts[i].name);
    EXPECT_EQ(a.accounts[i].type, b.accounts[i].type);
    EXPECT_EQ(a.accounts[i].gifi_code, b.accounts[i].gifi_code);
  }
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    EXPECT_EQ(a.entries[i].uid, b.entries[i].uid);
    EXPECT_EQ(a.entries[i].date, b.entries[i].date);
    EXPECT_EQ(a.entries[i].memo, b.entries[i].memo);
    ASSERT_EQ(a.entries[i].lines.size(), b.entries[i].lines.size());
    for (std::size_t j = 0; j < a.entries[i].lines.size(); ++j) {
      const auto &x = a.entries[i].lines[j], &y = b.entries[i].lines[j];
      EXPECT_EQ(x.account_number, y.account_number);
      EXPECT_EQ(x.account_name, y.account_name);
      EXPECT_EQ(x.description, y.description);
      EXPECT_EQ(x.debit_cents, y.debit_cents);
      EXPECT_EQ(x.credit_cents, y.credit_cents);
    }
  }
}

// The reader's answer for a file holding these bytes: "ok" or the failure's message.
std::string read_back(const testing_support::TempDir& dir, const std::string& bytes) {
  // The name is the same for every case, so each write replaces the file of the case before.
  auto path = dir / "changes.bexlorchanges";
  testing_support::write_file(path, bytes);
  auto read = accountant::read_changes(path);
  return read ? "ok" : read.error().message();
}

Json document() { return Json::parse(sample_text); }

// Applies one change to a freshly parsed copy of the sample, so no case sees another's damage.
Json with(const std::function<void(Json&)>& change) {
  Json doc = document();
  change(doc);
  return doc;
}

}  // namespace

TEST(ChangesFile, IsWrittenInItsExactLayoutAndReadsBackFieldForField) {
  auto text = accountant::changes_text(sample());
  ASSERT_TRUE(text);
  // Compared as bytes rather than as parsed JSON, so a change of key order, spacing or escaping
  // fails here.
  EXPECT_EQ(*text, sample_text);

  testing_support::TempDir dir;
  testing_support::write_file(dir / "c.bexlorchanges", *text);
  auto read = accountant::read_changes(dir / "c.bexlorchanges");
  ASSERT_TRUE(read) << read.error().message();
  expect_same(*read, sample());

  // With both lists emptied, the arrays must be written as [] on the key's own line, and the firm
  // as a string where the sample has null.
  auto empty = sample();
  empty.accounts.clear();
  empty.entries.clear();
  empty.from.firm = "Lovelace CPA";
  text = accountant::changes_text(empty);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"firm\": \"Lovelace CPA\"\n  },"), std::string::npos) << *text;
  EXPECT_NE(text->find("\"accounts\": [],\n  \"entries\": []\n}"), std::string::npos) << *text;
  EXPECT_EQ(read_back(dir, *text), "ok");

  // Text that isn't UTF-8 can't be written at all.
  auto broken = sample();
  // 0xE9 is é in Latin-1. In UTF-8 it opens a three-byte sequence that never comes, so the text is
  // invalid and the writer answers with an error, not a repaired string.
  broken.company = "Caf\xE9";
  auto refused = accountant::changes_text(broken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), Error::Kind::Json);
}

TEST(ChangesFile, ReaderRefusesInItsStepOrderWithExactMessages) {
  testing_support::TempDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  // The pairs pin down which check comes first. Format precedes version: version 2 with another
  // format is simply not a changes file. Version precedes the other fields: format and version 2
  // alone, with everything else missing, still gets the advice to update. 18446744073709551616 is
  // 2^64, too large for any 64-bit integer, yet counts as newer, while 2.0 and 2e0 aren't integers
  // and are refused. Version 0 is accepted. White space may follow the document, but a byte order
  // mark may not precede it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", not_changes},
      {" \t\r\n ", not_changes},
      {bom + sample_text, not_changes},
      {sample_text + " \n\t", "ok"},
      {sample_text + " x", not_changes},
      {sample_text + "{}", not_changes},
      {"[]", not_changes},
      {"\"bexlor-accounting-changes\"", not_changes},
      {with([](Json& d) { d["format"] = "Bexlor-Accounting-Changes"; }).dump(), not_changes},
      {with([](Json& d) { d["format"] = "bexlor-accounting-changes "; }).dump(), not_changes},
      {with([](Json& d) { d.erase("format"); }).dump(), not_changes},
      {R"({"format": "bexlor-accounting-changes", "version": 2})", newer},
      {R"({"version": 2, "format": "bexlor-accounting-changes", "version": 7})", newer},
      {R"({"format": "bexlor-accounting-changes", "version": 18446744073709551616})", newer},
      {R"({"format": "other", "version": 2})", not_changes},
      {R"({"format": "bexlor-accounting-changes", "version": 2.0})", not_changes},
      {R"({"format": "bexlor-accounting-changes", "version": 2e0})", not_changes},
      {with([](Json& d) { d["version"] = 1.0; }).dump(), not_changes},
      {with([](Json& d) { d["version"] = "1"; }).dump(), not_changes},
      {with([](Json& d) { d["version"] = -1; }).dump(), not_changes},
      {with([](Json& d) { d.erase("version"); }).dump(), not_changes},
      {with([](Json& d) { d["version"] = 0; }).dump(), "ok"},
      {with([](Json& d) { d.erase("madeAt"); }).dump(), not_changes},
      {with([](Json& d) { d["company"] = nullptr; }).dump(), not_changes},
      {with([](Json& d) { d["entries"][0]["lines"][0].erase("description"); }).dump(), not_changes},
      {with([](Json& d) { d["entries"][0]["lines"][0]["debitCents"] = 1250.0; }).dump(), not_changes},
      {with([](Json& d) { d["entries"][0]["lines"][0]["debitCents"] = 9223372036854775808ull; }).dump(), not_changes},
      {with([](Json& d) { d["entries"][0]["lines"][0]["creditCents"] = "700"; }).dump(), not_changes},
      {with([](Json& d) { d["accounts"][0]["gifiCode"] = 8810; }).dump(), not_changes},
      {with([](Json& d) {
         // A record may be given as an array of its fields in order, but this one has three values
         // where an account has four.
         d["accounts"] = Json::array({Json::array({"1", "A", "asset"})});
       }).dump(),
       not_changes},
      {with([](Json& d) {
         // One value too many for the two fields of the sender is refused as well; extra array
         // items aren't skipped the way unknown keys are.
         d["from"] = Json::array({"Ada", nullptr, "extra"});
       }).dump(),
       not_changes},
      {with([](Json& d) { d["from"] = "Ada"; }).dump(), not_changes},
      {with([](Json& d) {
         // Unknown keys are ignored at every depth tried here: the document, the sender, an
         // account and an entry line.
         d["extra"] = 1;
         d["from"]["phone"] = "x";
         d["accounts"][0]["colour"] = Json::array();
         d["entries"][0]["lines"][0]["note"] = nullptr;
       }).dump(),
       "ok"},
      {with([](Json& d) {
         // Having nothing to bring in is no fault to the reader; the export command is where empty
         // work gets refused.
         d["accounts"] = Json::array();
         d["entries"] = Json::array();
       }).dump(),
       "ok"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(read_back(dir, bytes), expected) << bytes;

  // A file that can't be read, or isn't UTF-8, names the path as given.
  auto missing = dir / "nowhere" / "x.bexlorchanges";
  auto read = accountant::read_changes(missing);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "Couldn't read " + missing.string() + ": No such file or directory");
  // A folder does exist, so the failure has its own system wording, different from that of the
  // missing path above.
  read = accountant::read_changes(dir.path());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "Couldn't read " + dir.path().string() + ": Is a directory");
  auto latin = dir / "latin.bexlorchanges";
  // Overwriting the opening brace with 0xE9 makes the file invalid both as UTF-8 and as JSON. The
  // expected message speaks of the text, which shows that the encoding is checked before anything
  // is parsed.
  testing_support::write_file(latin, with([](Json& d) { d["company"] = "CAFE"; }).dump().replace(0, 1, "\xE9"));
  read = accountant::read_changes(latin);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "Couldn't read " + latin.string() + ": the file isn't valid UTF-8 text");
  EXPECT_EQ(read.error().kind(), Error::Kind::Invalid);
}

TEST(ChangesFile, ReaderTakesRecordsAsSequencesAndTheLastOfARepeatedKey) {
  testing_support::TempDir dir;
  auto path = dir / "c.bexlorchanges";
  Json doc = document();
  // Array items stand for fields by position: name, then firm. The account and the entry below
  // follow the same rule, with number, name, type and GIFI code, and with uid, date, memo and
  // lines; the entry's line is an array inside an array.
  doc["from"] = Json::array({"Ada", " "});
  doc["accounts"][1] = Json::array({"6999", "Adjustments", "expense", nullptr});
  doc["entries"][1] = Json::array(
      {doc["entries"][1]["uid"], "2026-02-02", "", Json::array({Json::array({"1000", "Cash", "", -500, 0})})});
  std::string text = doc.dump();
  // The first "memo" is overruled by the one after it.
  text.replace(text.find("\"memo\":"), 7, "\"memo\":\"first\",\"memo\":");
  testing_support::write_file(path, text);
  auto read = accountant::read_changes(path);
  ASSERT_TRUE(read) << read.error().message() << "\n" << text;
  // The reader keeps a firm of one blank as it stands; it is label() that treats it as no firm and
  // shows the name alone.
  EXPECT_EQ(read->from.firm, " ");
  EXPECT_EQ(read->from.label(), "Ada");
  EXPECT_EQ(read->accounts[1].gifi_code, std::nullopt);
  EXPECT_EQ(read->entries[0].memo, sample().entries[0].memo);
  ASSERT_EQ(read->entries[1].lines.size(), 1u);
  EXPECT_EQ(read->entries[1].lines[0].debit_cents, -500);

  // A firm or GIFI code left out, or null, is none; an empty firm stays empty.
  doc = document();
  doc["from"].erase("firm");
  doc["accounts"][1].erase("gifiCode");
  testing_support::write_file(path, doc.dump());
  read = accountant::read_changes(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->from.firm, std::nullopt);
  EXPECT_EQ(read->accounts[1].gifi_code, std::nullopt);
  // This puts back the key erased above. An empty string must stay apart from a missing firm, so
  // the result is "" and not nullopt.
  doc["from"]["firm"] = "";
  testing_support::write_file(path, doc.dump());
  read = accountant::read_changes(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->from.firm, "");
}
