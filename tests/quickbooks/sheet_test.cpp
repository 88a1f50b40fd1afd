// Report files read into rows: the three readers, cell texts, header search and dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "quickbooks/sheet.hpp"
#include "support/temp_dir.hpp"
#include "xlsx_fixture.hpp"

namespace {

using quickbooks::sheet::Cell;
using quickbooks::sheet::Rows;
namespace sheet = quickbooks::sheet;
using testing_support::TempDir;

// A successful read gives an empty string, so comparing with an expected failure text also fails
// when the read unexpectedly works.
std::string message(const Result<Rows>& r) { return r ? std::string() : r.error().message(); }

TEST(SheetRead, TheExtensionChoosesTheReaderInAnyCase) {
  TempDir dir;
  testing_support::write_file(dir / "Report.CSV", "\xEF\xBB\xBFVendor ,\"A, B\"\nx\n");
  auto rows = sheet::read(dir / "Report.CSV");
  ASSERT_TRUE(rows) << message(rows);
  EXPECT_EQ(*rows, (Rows{{"Vendor", "A, B"}, {"x"}}));
  // The content is valid CSV each time, so the refusal rests on the extension alone. Even .xlsm is
  // turned away.
  for (const char* name : {"report.txt", "report.xlsm", "report"}) {
    testing_support::write_file(dir / name, "a,b\n");
    EXPECT_EQ(message(sheet::read(dir / name)),
              std::string(name) + " isn't an Excel (.xlsx) or CSV file. Export it from QuickBooks again.");
  }
  EXPECT_EQ(message(sheet::read(dir / "missing.csv")), "Couldn't read missing.csv: the file can't be opened");
  testing_support::write_file(dir / "open.csv", "a,\"b\n");
  EXPECT_EQ(message(sheet::read(dir / "open.csv")), "Couldn't read open.csv: a quoted field is not closed");
  // Only the start of the message is compared, which leaves the wording of the archive failure
  // open.
  testing_support::write_file(dir / "Broken.XLSX", "not a zip");
  EXPECT_TRUE(message(sheet::read(dir / "Broken.XLSX")).starts_with("Couldn't read Broken.XLSX: "))
      << message(sheet::read(dir / "Broken.XLSX"));
}

// The first sheet listed has the relationship rId9, which leads to worksheets/report.xml. The
// fixture's sheet1.xml holds a decoy, so guessing the usual part name would return the wrong rows.
TEST(SheetRead, AnXlsxIsReadFromItsFirstSheetByRelationship) {
  TempDir dir;
  using namespace xlsx_fixture;
  // The second string is split into runs that must be joined to "Open Balance", keeping the run
  // that is a single space. The phonetic text in rPh is not part of the value.
  std::string strings =
      "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<si><t>Account</t></si>"
      "<si><r><rPr><b/></rPr><t>Open</t></r><r><t xml:space=\"preserve\"> </t></r><r><t>Balance</t></r>"
      "<rPh><t>ignored</t></rPh></si>"
      "</sst>";
  // The second argument of number_cell picks a style from date_styles(). Styles 1 and 2 turn 45000
  // into a date, while style 3 has letters only in quotes and brackets, so 12.5 stays a number.
  // The last row checks that numbers come out in plain decimals, whatever exponent the file uses.
  std::vector<std::vector<CellXml>> rows = {
      {{"t=\"s\"", "<v>0</v>"}, {"t=\"s\"", "<v>1</v>"}, number_cell("1234.5"), number_cell("100")},
      {number_cell("45000.75", 1), number_cell("45000", 2), number_cell("0.5", 1), number_cell("12.5", 3)},
      {{"t=\"b\"", "<v>1</v>"},
       {"t=\"e\"", "<v>#N/A</v>"},
       {"t=\"str\"", "<v> formula </v>"},
       {"t=\"d\"", "<v>2024-02-29T10:00:00</v>"}},
      {number_cell("1E-7"), number_cell("-0.1"), number_cell("1.5E+20"), number_cell("0.30000000000000004")},
  };
  std::string xml = sheet_xml(rows, 2, 1);  // data from B3
  // A stray far-off value: its row comes, without cells padded to the range's width.
  xml.insert(xml.find("</sheetData>"), "<row r=\"9\"><c r=\"XFD9\" t=\"inlineStr\"><is><t>far</t></is></c></row>");
  write_zip(dir / "Book.xlsx", workbook(xml, strings, date_styles()));
  auto read = sheet::read(dir / "Book.xlsx");
  ASSERT_TRUE(read) << message(read);
  // Rows count from the first one used: sheet rows 3 to 9 make seven, with the stray row 9 at
  // index 6 and the missing rows 7 and 8 kept as empty ones.
  ASSERT_EQ(read->size(), 7u);
  EXPECT_EQ((*read)[0], (sheet::Row{"Account", "Open Balance", "1234.5", "100"}));
  EXPECT_EQ((*read)[1], (sheet::Row{"2023-03-15", "2023-03-15", "", "12.5"}));
  EXPECT_EQ((*read)[2], (sheet::Row{"true", "", "formula", "2024-02-29"}));
  EXPECT_EQ((*read)[3], (sheet::Row{"0.0000001", "-0.1", "150000000000000000000", "0.30000000000000004"}));
  EXPECT_TRUE((*read)[4].empty());
  // XFD is column 16384, and the cells start at column B, so one fewer is expected.
  EXPECT_EQ((*read)[6].size(), 16384u - 1);
  EXPECT_EQ((*read)[6].back(), "far");
}

TEST(SheetRead, AnXlsxWithoutSheetsOrWithAnOversizedPartIsRefused) {
  TempDir dir;
  auto parts = xlsx_fixture::workbook(xlsx_fixture::sheet_xml({}));
  // Replaces the part that lists the sheets. The sheet parts are still in the archive, but nothing
  // names them any more.
  parts["xl/workbook.xml"] = "<workbook><sheets/></workbook>";
  xlsx_fixture::write_zip(dir / "empty.xlsx", parts);
  EXPECT_EQ(message(sheet::read(dir / "empty.xlsx")), "Couldn't read empty.xlsx: the workbook has no sheets");

  // Just over 256 MiB of spaces deflate to a few hundred kilobytes; the reader stops at 256 MiB.
  auto big = xlsx_fixture::workbook(std::string((256u << 20) + 1024, ' '));
  xlsx_fixture::write_zip(dir / "big.xlsx", big);
  EXPECT_EQ(message(sheet::read(dir / "big.xlsx")),
            "Couldn't read big.xlsx: xl/worksheets/report.xml is larger than 256 MiB when unpacked");
}

// The used range starts at the second row and third column, and the empty cells before it are
// dropped. Only the first sheet is read. The time 10:30 is stored as 0.4375, a serial below 1 with
// no day in it, so its cell comes out empty.
TEST(SheetRead, AnXlsIsReadWithItsDateCells) {
  TempDir dir;
  auto path = dir / "Old.XLS";
  std::string script = dir.path().string() + "/make.py";
  // The stream is a temporary that closes at the end of this statement, so the script is
  // completely written before Python runs it.
  std::ofstream(script) << "import sys, datetime, xlwt\n"
                           "book = xlwt.Workbook()\n"
                           "sheet = book.add_sheet('Bills')\n"
                           "sheet.write(1, 2, 'Date')\n"
                           "sheet.write(1, 3, 'Open balance')\n"
                           "sheet.write(2, 2, datetime.date(2024, 12, 31), xlwt.easyxf(num_format_str='yyyy-mm-dd'))\n"
                           "sheet.write(2, 3, 1234.5)\n"
                           "sheet.write(3, 3, 7)\n"
                           "sheet.write(4, 2, datetime.time(10, 30), xlwt.easyxf(num_format_str='hh:mm'))\n"
                           "book.add_sheet('Second').write(0, 0, 'not read')\n"
                           "book.save(sys.argv[1])\n";
  // Needs /usr/bin/python3 with the xlwt module; without them the test stops here.
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path.string()).c_str()), 0);
  auto read = sheet::read(path);
  ASSERT_TRUE(read) << message(read);
  EXPECT_EQ(*read, (Rows{{"Date", "Open balance"}, {"2024-12-31", "1234.5"}, {"", "7"}, {""}}));
}

// Serials count days from 1899-12-30, so 1 is 1899-12-31, and the time of day in the fraction is
// cut off, not rounded. Serials below 1 or past 9999-12-31 give an empty text, as error cells do.
// Negative zero must lose its sign.
TEST(CellText, EachKind) {
  auto text = [](Cell c) { return sheet::cell_text(c); };
  EXPECT_EQ(text({Cell::Kind::integer, "", 0, -42}), "-42");
  EXPECT_EQ(text({Cell::Kind::number, "", 1234.5}), "1234.5");
  EXPECT_EQ(text({Cell::Kind::number, "", 100.0}), "100");
  EXPECT_EQ(text({Cell::Kind::number, "", -0.0}), "0");
  EXPECT_EQ(text({Cell::Kind::text, "  Vendor \n"}), "Vendor");
  EXPECT_EQ(text({Cell::Kind::date_serial, "", 1}), "1899-12-31");
  EXPECT_EQ(text({Cell::Kind::date_serial, "", 45000.75}), "2023-03-15");
  EXPECT_EQ(text({Cell::Kind::date_serial, "", 2958465.9}), "9999-12-31");
  EXPECT_EQ(text({Cell::Kind::date_serial, "", 2958466}), "");
  EXPECT_EQ(text({Cell::Kind::date_serial, "", 0.5}), "");
  EXPECT_EQ(text({Cell::Kind::iso_date, "2024-01-02T03:04:05"}), "2024-01-02");
  EXPECT_EQ(text({Cell::Kind::iso_duration, "PT1H30M"}), "PT1H30M");
  Cell truth{Cell::Kind::boolean};
  truth.truth = true;
  EXPECT_EQ(text(truth), "true");
  EXPECT_EQ(text({Cell::Kind::error, "#DIV/0!"}), "");
}

// Headers match whatever their case and surrounding spaces. When a header occurs twice the
// leftmost column is taken, here 1 and not 3, and an optional column that isn't there stays
// nullopt without spoiling the match.
TEST(FindHeader, LooksAtTheFirstThirtyRows) {
  std::vector<sheet::ColumnWanted> wanted = {{{"debit"}, true}, {{"credit"}, true}, {{"account"}, false}};
  // 29 title rows put the header at index 29, the last row searched. The row inserted in front
  // later moves it to index 30, out of reach.
  Rows rows(29, sheet::Row{"title"});
  rows.push_back({"", " DEBIT ", "Credit", "Debit"});
  auto found = sheet::find_header(rows, wanted);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, 29u);
  EXPECT_EQ(found->columns, (std::vector<std::optional<std::size_t>>{1, 2, std::nullopt}));
  rows.insert(rows.begin(), sheet::Row{"pushed down"});
  EXPECT_FALSE(sheet::find_header(rows, wanted));
  // With nothing required, the first row with any known header wins.
  std::vector<sheet::ColumnWanted> optional_only = {{{"vendor"}}, {{"phone"}}};
  // Row 1 has only "Phone" and still wins over row 2, which has both headers: the search stops at
  // the first match and doesn't look for the best one.
  auto loose = sheet::find_header(Rows{{"List"}, {"Phone"}, {"Vendor", "Phone"}}, optional_only);
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->row, 1u);
}

// month_first matters only for numeric dates, and an impossible month is refused instead of
// swapped: 13/01/25 read month first has no date. Two-digit years are taken as 20xx in numeric
// dates but refused after a month name. The years 1899 and 2201 are out of range, and 29 February
// needs a real leap year.
TEST(Dates, EveryForm) {
  struct Case {
    const char* text;
    bool month_first;
    std::optional<std::string> date;
  } cases[] = {
      {"2024-02-29", false, "2024-02-29"},
      {"2024-02-29 13:00", false, "2024-02-29"},
      {"2023-02-29", false, std::nullopt},
      {"1899-12-31", false, std::nullopt},
      {"2201-01-01", false, std::nullopt},
      {"03/04/2025", true, "2025-03-04"},
      {"03/04/2025", false, "2025-04-03"},
      {"13/01/25", true, std::nullopt},
      {"1.2.24", false, "2024-02-01"},
      {" December 31, 2024 ", true, "2024-12-31"},
      {"31 Dec 2024", false, "2024-12-31"},
      {"Sept 3, 2024", false, "2024-09-03"},
      {"Dec 31 24", false, std::nullopt},
      {"2024/12/31", false, std::nullopt},
      {"2000-02-29", false, "2000-02-29"},
      {"1900-02-29", false, std::nullopt},
      {"", false, std::nullopt},
      {"Total", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sheet::date(c.text, c.month_first), c.date) << c.text;
  // The first two numbers come back in the order written, since which one is the month is not
  // known yet. The year is already widened, from 99 to 2099.
  auto parts = sheet::numeric_parts(" 3-4-99 ");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->first, 3u);
  EXPECT_EQ(parts->second, 4u);
  EXPECT_EQ(parts->year, 2099);
  EXPECT_FALSE(sheet::numeric_parts("123/4/2024"));
  EXPECT_FALSE(sheet::numeric_parts("1/2"));
}

// A number above 12 can only be a day, so 13/01/2025 proves day first and 01/13/2025 month first.
// Without such a number, or with both kinds in one column, the order is undecided and month_first
// is false. ISO dates, month names and empty cells prove nothing either way.
TEST(Dates, DayMonthOrder) {
  struct Case {
    std::vector<std::string_view> texts;
    bool month_first, undecided;
  } cases[] = {
      {{"13/01/2025", "02/03/2025"}, false, false},
      {{"01/13/2025"}, true, false},
      {{"01/02/2025"}, false, true},
      {{"13/01/2025", "01/13/2025"}, false, true},
      {{"2025-01-13", "March 3, 2025", ""}, false, true},
  };
  for (const auto& c : cases) {
    auto order = sheet::date_order(c.texts);
    // The first text labels a failure, so each case needs at least one.
    EXPECT_EQ(order.month_first, c.month_first) << c.texts[0];
    EXPECT_EQ(order.undecided, c.undecided) << c.texts[0];
  }
}

}  // namespace
