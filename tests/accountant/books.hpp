/*
 * Drives a Host through its command table to create client books and post balanced sales, and
 * reads or builds ZIP archives apart from the program's own code. Posting needs an open company
 * with accounts 1000 and 4000; client_books creates and opens one before its first entry. Archive
 * contents go through libzip, while the central directory is decoded straight from the bytes,
 * which shows flags and DOS times as stored. Lookups and readers note a test failure and then
 * return 0 or an empty list, so the calling test runs on.
 */
#pragma once
// Client books and accountant's copies for the tests of the work with an accountant, driven
// through the command table as the pages drive it, with local time away from UTC.
#include <zip.h>

#include <string>
#include <vector>

#include "companies/host.hpp"

namespace accountant_tests {

using company_tests::Host;
namespace fs = std::filesystem;

inline const std::string copy_message =
    "This is an accountant's copy, so it only takes journal entries and new accounts, which you send back to your "
    "client. Anything else has to be changed in your client's own books.";

inline std::int64_t account_id(Host& host, const std::string& number) {
  for (const auto& account : host.ok("list_accounts"))
    if (account["number"] == number) return account["id"].get<std::int64_t>();
  ADD_FAILURE() << "no account " << number;
  return 0;
}

inline Json entry(Host& host, const std::string& date, std::int64_t cents, const std::string& memo = "Sale") {
  return {{"date", date},
          {"memo", memo},
          {"lines", Json::array({{{"accountId", account_id(host, "1000")}, {"debitCents", cents}},
                                 {{"accountId", account_id(host, "4000")}, {"creditCents", cents}}})}};
}

inline std::int64_t post(Host& host, const std::string& date, std::int64_t cents, const std::string& memo = "Sale") {
  return host.ok("post_journal_entry", {{"entry", entry(host, date, cents, memo)}}).get<std::int64_t>();
}

// Creates and opens a company with a few entries; answers its file name.
inline std::string client_books(Host& host, const std::string& name, int entries = 2,
                                const std::vector<std::string>& modules = {}) {
  auto file = host.create(name, modules);
  host.ok("open_company", {{"file", file}});
  // The digit is appended to "2026-01-1", so entries must stay at 10 or fewer. The default of 2
  // gives 1000 cents on 2026-01-10 and 2000 cents on 2026-01-11.
  for (int i = 0; i < entries; ++i) post(host, "2026-01-1" + std::to_string(i), 1000 * (i + 1));
  return file;
}

struct ZipEntry {
  std::string name;
  std::string bytes;
  std::uint16_t method = 0;
};

inline std::vector<ZipEntry> read_zip(const fs::path& path) {
  std::vector<ZipEntry> out;
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(archive, nullptr) << path;
  if (!archive) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    // The buffer gets the uncompressed size up front, so one zip_fread below can fill it whole.
    ZipEntry item{zip_get_name(archive, i, ZIP_FL_ENC_RAW), std::string(stat.size, '\0'), stat.comp_method};
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    EXPECT_NE(file, nullptr);
    if (file) {
      EXPECT_EQ(zip_fread(file, item.bytes.data(), item.bytes.size()), static_cast<zip_int64_t>(item.bytes.size()));
      zip_fclose(file);
    }
    out.push_back(std::move(item));
  }
  // Discarding closes the archive without writing anything back.
  zip_discard(archive);
  return out;
}

// Writes a ZIP of the given entries, stored with Deflate.
inline void write_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr);
  std::vector<std::string> kept;
  // libzip reads the source buffers as late as zip_close, so these copies must neither die nor
  // move before then. Without the reserve, a growing vector would move its strings and leave
  // earlier sources pointing at old memory.
  kept.reserve(entries.size());
  for (const auto& [name, bytes] : entries) {
    kept.push_back(bytes);
    zip_source_t* source = zip_source_buffer(archive, kept.back().data(), kept.back().size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

inline std::string today(Host& host) {
  auto conn = company_tests::plain(host.temp / "today.sqlite");
  auto stmt = conn.prepare("SELECT date('now', 'localtime')");
  EXPECT_TRUE(stmt && *stmt->step());
  return stmt->text(0);
}

}  // namespace accountant_tests

namespace accountant_tests {

// What the archive's central directory says of each entry, read from the file's bytes.
struct StoredEntry {
  std::string name;
  std::uint16_t flags = 0, method = 0, dos_time = 0, dos_date = 0;
};

inline std::vector<StoredEntry> central_directory(const fs::path& path) {
  std::string bytes = testing_support::read_file(path);
  // ZIP numbers are little-endian: bytes 34 12 read as 0x1234. The unsigned casts keep a byte of
  // 0x80 or more from spreading its sign into the high half.
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>((unsigned char)bytes[at] | ((unsigned char)bytes[at + 1] << 8));
  };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (std::uint32_t(u16(at + 2)) << 16)); };
  std::vector<StoredEntry> out;
  // The end record closes the file, so the search runs backwards. It gives the entry count at
  // offset 10 and the directory's start at offset 16.
  auto end = bytes.rfind(std::string("PK\x05\x06", 4));
  EXPECT_NE(end, std::string::npos);
  if (end == std::string::npos) return out;
  EXPECT_EQ(u16(end + 20), 0) << "archive comment";
  std::size_t at = u32(end + 16);
  for (int i = 0; i < u16(end + 10); ++i) {
    EXPECT_EQ(bytes.compare(at, 4, std::string("PK\x01\x02", 4)), 0);
    StoredEntry e{bytes.substr(at + 46, u16(at + 28)), u16(at + 8), u16(at + 10), u16(at + 12), u16(at + 14)};
    // A header is 46 fixed bytes plus name, extra field and comment. With a 10-byte name and
    // nothing else, the next one starts 56 bytes on.
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace accountant_tests
