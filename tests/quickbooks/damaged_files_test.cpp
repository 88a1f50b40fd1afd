// Truncated and mutated report files, from a fixed seed: each read gives rows or a message,
// and the report readers take whatever rows come.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "quickbooks/reports.hpp"
#include "quickbooks/sheet.hpp"
#include "report_files.hpp"
#include "support/temp_dir.hpp"
#include "xlsx_fixture.hpp"

namespace {

namespace sheet = quickbooks::sheet;
namespace reports = quickbooks::reports;

// The error branch insists on a non-empty message. In the other branch the readers' results are
// thrown away, so what is tested is that each call returns at all. All five get the same rows, so
// a reader also meets rows from reports that aren't its own.
void read_everything(const std::filesystem::path& path) {
  auto rows = sheet::read(path);
  if (!rows) {
    EXPECT_FALSE(rows.error().message().empty());
    return;
  }
  // Every reader must cope with any rows, answering records or a message.
  (void)reports::account_list(*rows);
  (void)reports::trial_balance(*rows);
  (void)reports::vendors(*rows);
  (void)reports::unpaid_bills(*rows);
  (void)reports::employees(*rows);
}

// Returns a changed copy and leaves the original alone, so damage doesn't build up between rounds.
// One of three kinds is drawn: cut short, one to eight bytes overwritten, or one to four pieces of
// itself inserted.
std::string mutated(const std::string& original, std::mt19937& random) {
  std::string bytes = original;
  switch (random() % 3) {
    // The + 1 lets the new length run from 0 to the full size, and keeps the modulus above zero
    // when the input is empty.
    case 0: bytes.resize(random() % (bytes.size() + 1)); break;
    case 1:
      for (int n = 1 + random() % 8; n > 0 && !bytes.empty(); --n) bytes[random() % bytes.size()] = char(random());
      break;
    default:
      // Each inserted piece is 0 to 63 bytes long, copied from the current text, so a later piece
      // may repeat an earlier one. The empty check guards the modulus by size.
      for (int n = 1 + random() % 4; n > 0 && !bytes.empty(); --n) {
        auto at = random() % bytes.size();
        bytes.insert(at, bytes.substr(random() % bytes.size(), random() % 64));
      }
  }
  return bytes;
}

// The archive is written to dir and read back, because the callers mutate raw bytes.
std::string xlsx_bytes(const testing_support::TempDir& dir) {
  using namespace xlsx_fixture;
  auto rows = cells_of({{"Trial Balance"},
                        {"As of 31/12/2024"},
                        {"", "Debit", "Credit"},
                        {"Chequing", "=n:1200.5", ""},
                        {"Capital", "", "=n:1200.5"},
                        {"TOTAL", "=n:1200.5", "=n:1200.5"}});
  // Adds a fourth cell to the Chequing row, one past the header's three columns.
  rows[3].push_back(number_cell("45000", 1));
  std::string strings = "<?xml version=\"1.0\"?><sst><si><r><t>Rich</t></r><r><t> text</t></r></si></sst>";
  write_zip(dir / "seed.xlsx", workbook(sheet_xml(rows, 2, 1), strings, date_styles()));
  return testing_support::read_file(dir / "seed.xlsx");
}

// Needs /usr/bin/python3 with the xlwt module. The header sits on row index 2 with 37 bills below
// it; 1 + r % 28 keeps the day within 1 to 28, so r = 28 wraps to 1 January.
std::string xls_bytes(const testing_support::TempDir& dir) {
  std::string script = (dir / "make.py").string();
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // script before Python is started on it.
  std::ofstream(script)
      << "import sys, datetime, xlwt\n"
         "book = xlwt.Workbook()\n"
         "s = book.add_sheet('Bills')\n"
         "for c, t in enumerate(['Vendor', 'Date', 'Open balance']): s.write(2, c, t)\n"
         "for r in range(3, 40):\n"
         "  s.write(r, 0, 'Vendor %d' % r)\n"
         "  s.write(r, 1, datetime.date(2024, 1, 1 + r % 28), xlwt.easyxf(num_format_str='dd/mm/yyyy'))\n"
         "  s.write(r, 2, r * 10.25)\n"
         "book.save(sys.argv[1])\n";
  // ASSERT_EQ only compiles in functions returning void, so a failed run is recorded here and the
  // read below still happens.
  EXPECT_EQ(std::system(("/usr/bin/python3 " + script + " " + (dir / "seed.xls").string()).c_str()), 0);
  return testing_support::read_file(dir / "seed.xls");
}

TEST(DamagedFiles, GiveRowsOrAMessageEveryTime) {
  testing_support::TempDir dir;
  struct Seed {
    std::string extension, bytes;
  } seeds[] = {
      {"csv", report_files::account_list()},
      {"csv", report_files::trial_balance()},
      {"csv", report_files::unpaid_bills()},
      {"csv", report_files::vendors()},
      {"csv", report_files::employees()},
      {"xlsx", xlsx_bytes(dir)},
      {"xls", xls_bytes(dir)},
  };
  // One generator serves all seeds in turn, so adding a seed or changing the round count alters
  // the damage given to those after it. The .xls seed comes last, so skipping it leaves the
  // others' damage unchanged.
  std::mt19937 random(20261226);
  for (const auto& seed : seeds) {
#ifdef __SANITIZE_ADDRESS__
    // Debian's freexl hands iconv lengths taken from a damaged file unchecked, which
    // AddressSanitizer reports inside the library; the damaged .xls cases run in the normal build.
    if (seed.extension == "xls") continue;
#endif
    read_everything([&] {
      auto path = dir / ("whole." + seed.extension);
      testing_support::write_file(path, seed.bytes);
      return path;
    }());
    for (int i = 0; i < 150; ++i) {
      auto path = dir / ("damaged." + seed.extension);
      testing_support::write_file(path, mutated(seed.bytes, random));
      read_everything(path);
    }
  }
}

// Damage inside the archive's parts, which survives the ZIP's own checks.
TEST(DamagedFiles, WorkbookPartsDamagedInsideTheArchive) {
  testing_support::TempDir dir;
  using namespace xlsx_fixture;
  auto rows = cells_of({{"Account", "Type"}, {"Bank:1010 Chequing", "Bank"}, {"Sales", "Income"}});
  // A shared-string cell: its value 0 is an index into the string table, whose only entry is split
  // into two runs, a and b.
  rows[1].push_back({"t=\"s\"", "<v>0</v>"});
  rows[2].push_back(number_cell("45000.5", 2));
  const auto parts =
      workbook(sheet_xml(rows, 4, 2), "<sst><si><r><t>a</t></r><r><t>b</t></r></si></sst>", date_styles());
  std::mt19937 random(35);
  for (int i = 0; i < 300; ++i) {
    // Starts again from the intact parts, so each archive has at most one damaged part.
    auto damaged = parts;
    auto it = damaged.begin();
    std::advance(it, random() % damaged.size());
    it->second = mutated(it->second, random);
    write_zip(dir / "parts.xlsx", damaged);
    read_everything(dir / "parts.xlsx");
  }
}

}  // namespace
