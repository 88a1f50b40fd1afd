#include <gtest/gtest.h>

#include "books.hpp"
#include "payables/attachments.hpp"

using namespace payables_tests;
using payables::attachments::Attachment;

namespace {

Attachment pdf(std::string data, std::string name = "invoice-7.pdf") {
  return {std::move(name), "application/pdf", std::move(data)};
}

}  // namespace

TEST(Attachments, DecodeChecksTypeThenBase64ThenSize) {
  struct Case {
    std::string media_type, data, message;
  };
  const std::string read = "That file couldn't be read.";
  const std::string type = "Choose a PDF, or a JPEG, PNG, WebP or GIF image.";
  const std::vector<Case> cases = {
      {"application/PDF", "!!!", type},
      {"image/jpg", "AAAA", type},
      {"image/png; q=1", "AAAA", type},
      {" image/png", "AAAA", type},
      {"image/png", "", "That file is empty."},
      {"image/png", "QQ", read},
      {"image/png", "QQ=", read},
      {"image/png", "QQ==\n", read},
      {"image/png", "QU JD", read},
      {"image/png", "-_-_", read},
      {"image/png", "QR==", read},      // stray low bits
      {"image/png", "QUI=QUI=", read},  // padding inside
      {"image/png", "Q===", read},
      {"image/png", "data:image/png;base64,QUJD", read},
      {"image/gif", "QUJD", ""},
      {"image/webp", "QQ==", ""},
      {"image/jpeg", "QUI=", ""},
  };
  for (const auto& c : cases) {
    Attachment a{"x", c.media_type, c.data};
    EXPECT_EQ(failure(a.decode()), c.message) << c.media_type << " " << c.data;
  }
  EXPECT_EQ(*Attachment({"x", "image/jpeg", "QUI="}).decode(), "AB");

  const std::size_t limit = 20'971'520;
  const std::string largest = payables::attachments::encode_base64(std::string(limit, '\x5a'));
  EXPECT_EQ(largest.size(), 27'962'028u);
  auto decoded = pdf(largest).decode();
  ASSERT_TRUE(decoded) << failure(decoded);
  EXPECT_EQ(decoded->size(), limit);
  EXPECT_EQ(failure(pdf(payables::attachments::encode_base64(std::string(limit + 1, 'a'))).decode()),
            "That file is larger than 20 MB. Scan it at a lower resolution, or split a long PDF.");
  // The size is known from the text alone.
  EXPECT_EQ(payables::attachments::decoded_size(largest), limit);
}

TEST(Attachments, EncodingRoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t n = 0; n <= bytes.size(); n += 37) {
    auto text = payables::attachments::encode_base64(bytes.substr(0, n));
    EXPECT_EQ(payables::attachments::decode_base64(text), bytes.substr(0, n));
  }
  EXPECT_EQ(payables::attachments::encode_base64("Man"), "TWFu");
  EXPECT_EQ(payables::attachments::encode_base64("Ma"), "TWE=");
  EXPECT_EQ(payables::attachments::encode_base64("M"), "TQ==");
}

TEST(Attachments, SaveReplacesAndGetGivesBackTheSameText) {
  Books books;
  auto acme = books.vendor("Acme");
  auto bill = payables::bills::save(books.conn, books.bill(acme, {books.line("5000", 100)}), false);
  ASSERT_TRUE(bill);
  EXPECT_EQ(payables::attachments::get(books.conn, *bill)->has_value(), false);
  ASSERT_TRUE(payables::attachments::save(books.conn, *bill, pdf("JVBERi0xLjQK", "  first.pdf ")));
  ASSERT_TRUE(payables::attachments::save(books.conn, *bill, {" \u3000 ", "image/png", "iVBORw0KGgo="}));
  EXPECT_EQ(books.one("SELECT count(*) FROM bill_attachments"), 1);
  auto got = payables::attachments::get(books.conn, *bill);
  ASSERT_TRUE(got && *got);
  EXPECT_EQ((*got)->file_name, "invoice");
  EXPECT_EQ((*got)->media_type, "image/png");
  EXPECT_EQ((*got)->data_base64, "iVBORw0KGgo=");
  EXPECT_EQ(books.one("SELECT typeof(data) = 'blob' AND length(data) = 8 FROM bill_attachments"), 1);
  EXPECT_FALSE(payables::attachments::get(books.conn, 9999)->has_value());
  // A refused file leaves the stored one; an unknown bill is SQLite's refusal.
  EXPECT_EQ(failure(payables::attachments::save(books.conn, *bill, pdf(""))), "That file is empty.");
  EXPECT_EQ(books.one("SELECT count(*) FROM bill_attachments"), 1);
  auto orphan = payables::attachments::save(books.conn, 9999, pdf("QUJD"));
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().kind(), Error::Kind::Database);
  // Deleting the draft takes the file with it.
  ASSERT_TRUE(books.conn.execute("DELETE FROM bills WHERE id = ?1", *bill));
  EXPECT_EQ(books.one("SELECT count(*) FROM bill_attachments"), 0);
}

TEST(Attachments, AFailedBillInTheSameTransactionLeavesNoFile) {
  Books books;
  auto acme = books.vendor("Acme");
  auto input = books.bill(acme, {books.line("5000", 100)}, "S-1");
  // Created with its file in one transaction, as invoice scanning does.
  auto create = [&](const BillInput& bill) {
    return db::in_transaction(books.conn, [&](db::Connection& c) -> Result<std::int64_t> {
      BEX_ASSIGN(auto id, payables::bills::save_in(c, bill, true, false));
      BEX_TRY(payables::attachments::save(c, id, pdf("QUJD")));
      return id;
    });
  };
  ASSERT_TRUE(create(input));
  EXPECT_EQ(failure(create(input)), "Bill S-1 from Acme has already been entered (dated 2025-03-01).");
  auto bad_file = [&] {
    return db::in_transaction(books.conn, [&](db::Connection& c) -> Result<std::int64_t> {
      BEX_ASSIGN(auto id, payables::bills::save_in(c, books.bill(acme, {books.line("5000", 100)}, "S-2"), true, false));
      BEX_TRY(payables::attachments::save(c, id, pdf("QUJ")));
      return id;
    });
  }();
  EXPECT_EQ(failure(bad_file), "That file couldn't be read.");
  EXPECT_EQ(books.one("SELECT count(*) FROM bills"), 1);
  EXPECT_EQ(books.one("SELECT count(*) FROM bill_attachments"), 1);
  EXPECT_EQ(books.one("SELECT count(*) FROM journal_entries"), 1);
}
