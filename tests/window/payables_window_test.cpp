// The payables screens in the real window: each page shown, the supplier's PDF drawn in its
// frame by the web view's own viewer, and the cheque printed through WebKitGTK's print
// operation to a PDF measured with pdftotext -bbox.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "companies/company_files.hpp"
#include "companies/details.hpp"
#include "db/connection.hpp"
#include "ledger/accounts.hpp"
#include "payables/attachments.hpp"
#include "payables/bills.hpp"
#include "payables/payments.hpp"
#include "payables/vendors.hpp"
#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

// Checks the payables pages, an attached invoice and a printed cheque from books built directly
// through the program's own modules, not through its pages. make_books fills a company file under
// the temporary home and returns the ids, which the test writes into the page script in place of
// its capitalised placeholders. The script opens that company, reloads, visits the pages, saves a
// screenshot and prints the cheque. Afterwards the test reads the printed lines, measures dark
// pixels inside the invoice frame, and compares word positions in the cheque's PDF with the
// expected layout in inches.
const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;
const std::filesystem::path artifacts = BEXLOR_WINDOW_ARTIFACTS;

// Shows both output streams with the status, so a failed check also tells how far the page script
// came.
std::string diagnostics(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

// One Letter page, 612 by 792 points, with "INVOICE 77" in 48-point type. The words are this large
// and left black so that dark_share can tell a drawn page from an empty frame.
const char* invoice_pdf =
    "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 "
    ">>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font "
    "<< /F1 5 0 R >> >> >>\nendobj\n4 0 obj\n<< /Length 44 >>\nstream\nBT /F1 48 Tf 72 600 Td (INVOICE 77) Tj "
    "ET\nendstream\nendobj\n5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\ntrailer\n<< "
    "/Root 1 0 R >>\n%%EOF\n";

// Carries what the page script needs to know about the books. The ids start at 0, which stands for
// "not made", and make_books returns the struct partly filled when a step fails.
struct Books {
  std::string file;
  // Zero also tells the loop in make_books that no bill has been saved yet, so only the first one
  // is kept here.
  std::int64_t pdf_bill = 0;
  // Set as the last step of make_books, so a nonzero value means that none of its early returns
  // was taken.
  std::int64_t payment = 0;
};

// A company with two bills, the first with its supplier's PDF, and a cheque paying both.
Books make_books(const std::filesystem::path& home) {
  // The window is later run with the same home, and the script opens the company by its bare file
  // name, so the file has to lie in the folder where the program looks for companies.
  auto folder = home / ".local/share/ca.bexlor.accounting/companies";
  std::filesystem::create_directories(folder);
  Books books;
  auto made = companies::create(folder, "Harbour Supply Co.", 1, {"purchases"});
  // GoogleTest's ASSERT macros need a function returning void, so this helper uses EXPECT and
  // returns by hand when it can't go on.
  EXPECT_TRUE(made) << made.error().message();
  if (!made) return books;
  books.file = made->file;
  auto conn = db::open(folder / made->file);
  EXPECT_TRUE(conn);
  EXPECT_TRUE(companies::finish_setup(*conn));
  payables::vendors::Vendor vendor;
  vendor.name = "Northwind Traders";
  vendor.address_line1 = "12 Harbour Street";
  vendor.city = "Halifax";
  vendor.province = "NS";
  vendor.postal_code = "B3H 1A1";
  vendor.account_number = "HS-2201";
  auto vendor_id = payables::vendors::save(*conn, vendor);
  // Bills and payments refer to accounts by database id, so the familiar account numbers are
  // turned into ids first.
  auto purchases = ledger::account_id_by_number(*conn, "5000");
  auto chequing = ledger::account_id_by_number(*conn, "1010");
  EXPECT_TRUE(vendor_id && purchases && chequing);
  std::vector<payables::payments::Allocation> paid;
  for (auto [number, cents] : {std::pair{"NW-100", 60000}, std::pair{"NW-101", 40000}}) {
    payables::bills::BillInput bill;
    bill.vendor_id = *vendor_id;
    bill.bill_number = number;
    bill.bill_date = bill.due_date = "2026-02-01";
    // The single line carries the whole amount, so the allocation of the same cents below covers
    // the bill in full.
    bill.lines.push_back({*purchases, "Stock", cents});
    auto id = payables::bills::save(*conn, bill, true);
    EXPECT_TRUE(id) << id.error().message();
    if (!id) return books;
    // The first pass stores the id of NW-100 and the second leaves it alone, so the PDF is
    // attached to that bill.
    if (!books.pdf_bill) books.pdf_bill = *id;
    paid.push_back({*id, std::nullopt, cents});
  }
  // The script finds the frame by the title "Invoice northwind-invoice.pdf", so the file name has
  // to stay the same in both places.
  EXPECT_TRUE(payables::attachments::save(
      *conn, books.pdf_bill,
      {"northwind-invoice.pdf", "application/pdf", payables::attachments::encode_base64(invoice_pdf)}));
  payables::payments::PaymentInput payment;
  payment.vendor_id = *vendor_id;
  payment.date = "2026-03-05";
  payment.account_id = *chequing;
  // The two allocations take 60000 + 40000 = 100000 cents, which leaves 23456 of this payment
  // unallocated. The cheque must show the full amount, and both the script and the PDF check look
  // for it as **1,234.56.
  payment.amount_cents = 123456;
  payment.cheque_number = 1042;
  // The PDF check looks for the first word, "February", to place the memo line.
  payment.memo = "February invoices";
  payment.allocations = paid;
  auto payment_id = payables::payments::create(*conn, payment);
  EXPECT_TRUE(payment_id) << payment_id.error().message();
  if (payment_id) books.payment = *payment_id;
  return books;
}

// The first half opens the company; after the reload the pages are visited by their links.
const char* visit_script = R"JS(
  const heading = () => document.querySelector('main h1')?.textContent.trim() ?? '';
  const go = async (href) => {
    const link = document.createElement('a');
    link.href = href;
    document.querySelector('main').append(link);
    link.click();
    link.remove();
    await waitFor(() => location.pathname === href.split('?')[0] && heading());
    await sleep(400);
  };
  if (!sessionStorage.getItem('opened')) {
    await rendered();
    const opened = await call('open_company', {file: BOOKS_FILE});
    test('opened ' + opened.ok);
    sessionStorage.setItem('opened', '1');
    location.reload();
    return;
  }
  await rendered();
  await waitFor(() => document.querySelector('nav.sidebar'));
  for (const href of ['/payables', '/payables/vendors', '/payables/payments', '/payables/payments/new',
                      '/payables/refunds/new', '/payables/opening', '/payables/aging', '/payables/owner',
                      '/payables/vendors/new', '/payables/bills/new', '/payables/payments/PAYMENT']) {
    await go(href);
    test('route ' + href + ' ' + heading());
  }
  await go('/payables/bills/PDF_BILL');
  const frame = await waitFor(() => document.querySelector('iframe[title="Invoice northwind-invoice.pdf"]'));
  test('frame ' + (frame?.src.startsWith('blob:bexlor://app/') ? 'blob' : frame?.src));
  await sleep(2500);
  shot(BILL_SHOT);
  await sleep(300);
  const box = frame.getBoundingClientRect();
  test('frame box ' + Math.round(box.left) + ' ' + Math.round(box.top) + ' ' + Math.round(box.width) + ' ' + Math.round(box.height));
  await go('/payables/payments/PAYMENT/cheque');
  await waitFor(() => document.body.innerText.includes('**1,234.56'));
  test('title ' + document.title);
  [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Print').click();
  const printed = (await waitFor(() => window.__bexlorPrinted)) ?? (await waitFor(() => window.__bexlorPrinted));
  test('printed ' + printed);
  quit(0);
)JS";

// Replaces each occurrence in place. The text to look for must not be empty, since an empty string
// is found at every position.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched name
  // is not replaced again. With PAYMENT turned into "1", it resumes one character after the place
  // where PAYMENT began.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

struct Word {
  // In points, measured from the top left corner of the page, so y grows downwards.
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// The words of all pages stand in one list with no page number. Positions are therefore only clear
// for a one-page document, which the test makes sure of before it measures.
struct PdfText {
  // Width and height of each page, in points.
  std::vector<std::pair<double, double>> pages;
  std::vector<Word> words;
};

// Lets pdftotext write its XHTML with word boxes to a pipe and picks the numbers out with regular
// expressions. If the tool fails or the PDF is missing, the result has no pages, and the caller's
// page count check reports it.
PdfText read_pdf(const std::filesystem::path& pdf) {
  PdfText out;
  // The quotes keep a path with spaces in one piece, though an apostrophe in it would end them
  // early. The final dash sends the result to standard output, where the pipe reads it.
  std::string command = "pdftotext -bbox '" + pdf.string() + "' -";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::string html;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) html.append(buffer, n);
  pclose(pipe);
  std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), page); it != std::sregex_iterator(); ++it)
    out.pages.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  // The text runs up to the closing tag and is kept as written, so a character such as an
  // ampersand would stay in its escaped form.
  std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    out.words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return out;
}

// Counts from zero among words equal to the whole text, so nth = 1 gives the second match. The
// pointer leads into pdf.words and is valid only while that list lives unchanged; null means there
// are too few matches.
const Word* find(const PdfText& pdf, const std::string& text, int nth = 0) {
  // The counter goes down only on a match, because && skips its right side when the text differs.
  for (const auto& w : pdf.words)
    if (w.text == text && nth-- == 0) return &w;
  return nullptr;
}

// PDF lengths are in points, 72 to the inch. A millimetre is about 2.83 points, so a tolerance of
// 0.5 * mm is about 1.4 points.
constexpr double inch = 72, mm = 72 / 25.4;

// The share of near-black pixels in a part of a PNG.
double dark_share(const std::filesystem::path& png, int left, int top, int width, int height) {
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(png.c_str(), &error);
  // An unreadable or missing picture counts as having no dark pixels, so the caller's lower bound
  // fails instead of the test crashing.
  if (!image) {
    g_clear_error(&error);
    return 0;
  }
  // The area is cut to the picture on all sides, so a frame reaching past the window's edge never
  // leads to a read outside the pixel data.
  int right = std::min(left + width, gdk_pixbuf_get_width(image));
  int bottom = std::min(top + height, gdk_pixbuf_get_height(image));
  // Rows may end in padding and pixels may carry an alpha byte, so addresses are worked out from
  // the stride and channel count, not from the width.
  int stride = gdk_pixbuf_get_rowstride(image), channels = gdk_pixbuf_get_n_channels(image);
  const guchar* pixels = gdk_pixbuf_get_pixels(image);
  long dark = 0, all = 0;
  for (int y = std::max(top, 0); y < bottom; ++y)
    for (int x = std::max(left, 0); x < right; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      ++all;
      // All three colours must be low: a strong blue such as (0, 0, 200) does not count as dark.
      if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++dark;
    }
  g_object_unref(image);
  // An area wholly outside the picture holds no pixels, and gives 0 rather than a division by
  // zero.
  return all ? double(dark) / double(all) : 0;
}

}  // namespace

TEST(WindowPayables, ThePagesShowTheInvoiceFrameAndTheChequePrintsOnOneLetterPage) {
  TempDir home;
  std::filesystem::create_directories(artifacts);
  Books books = make_books(home.path());
  ASSERT_TRUE(books.payment) << "the books could not be made";
  auto shot = artifacts / "payables-bill-pdf-1280x800.png";
  auto pdf = artifacts / "cheque-webkitgtk.pdf";
  // Both results have fixed names, so files from an earlier run must go first or they could be
  // measured in place of this run's.
  std::filesystem::remove(shot);
  std::filesystem::remove(pdf);
  std::string script = visit_script;
  // The file name goes in as a quoted JavaScript string, whereas the ids below stand bare because
  // they fall inside quoted paths.
  replace_all(script, "BOOKS_FILE", "'" + books.file + "'");
  replace_all(script, "PDF_BILL", std::to_string(books.pdf_bill));
  // The match is case-sensitive, so "/payables/payments/PAYMENT/cheque" becomes
  // "/payables/payments/1/cheque" for id 1, with the lower-case part untouched.
  replace_all(script, "PAYMENT", std::to_string(books.payment));
  replace_all(script, "BILL_SHOT", "'" + shot.string() + "'");
  // The variable hands the window the path at which read_pdf looks for the cheque afterwards.
  auto run = run_window(window_exe, script, {{"BEXLOR_TEST_PRINT_TO", pdf.string()}}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("opened true")) << diagnostics(run);
  // Pairs each visited path with the h1 the script read there. The payment page's path and title
  // depend on the id and vendor that make_books saved.
  for (const auto& [route, heading] : std::vector<std::pair<std::string, std::string>>{
           {"/payables", "Bills"},
           {"/payables/vendors", "Vendors"},
           {"/payables/payments", "Bill Payments"},
           {"/payables/payments/new", "Pay Bills"},
           {"/payables/refunds/new", "Record a Refund"},
           {"/payables/opening", "Opening Balances"},
           {"/payables/aging", "Accounts Payable Aging"},
           {"/payables/owner", "Owed to Owner"},
           {"/payables/vendors/new", "Add Vendor"},
           {"/payables/bills/new", "Enter a Bill or Credit Note"},
           {"/payables/payments/" + std::to_string(books.payment), "Payment to Northwind Traders"}})
    EXPECT_TRUE(run.printed_line("route " + route + " " + heading)) << route << "\n" << diagnostics(run);
  EXPECT_TRUE(run.printed_line("frame blob")) << diagnostics(run);
  // The web view's own viewer drew the invoice's big black words below its toolbar.
  for (const auto& line : run.printed) {
    int left = 0, top = 0, width = 0, height = 0;
    // Only the line with the four box numbers gives 4; others fail at the literal text. The box is
    // in page pixels and dark_share counts picture pixels, so the two agree only when the
    // screenshot is taken at scale 1.
    if (std::sscanf(line.c_str(), "frame box %d %d %d %d", &left, &top, &width, &height) == 4)
      EXPECT_GT(dark_share(shot, left, top + 60, width, height - 60), 0.005) << "the invoice frame looks empty";
  }
  EXPECT_TRUE(run.printed_line("title Cheque · Bexlor Accounting")) << diagnostics(run);
  EXPECT_GT(non_background_share(shot), 0.02);
  // An assertion, because everything below measures the PDF that this print job writes.
  ASSERT_TRUE(run.printed_line("printed finished")) << diagnostics(run);

  PdfText printed = read_pdf(pdf);
  ASSERT_EQ(printed.pages.size(), 1u) << "pages in " << pdf;
  // US Letter is 8.5 by 11 inches: 8.5 * 72 = 612 and 11 * 72 = 792 points.
  EXPECT_NEAR(printed.pages[0].first, 612, 0.5);
  EXPECT_NEAR(printed.pages[0].second, 792, 0.5);
  // Takes the expected place in inches and compares in points, allowing half a millimetre sideways
  // and a whole one vertically. The ASSERT inside leaves only this lambda, so the calls after it
  // still run when one word is missing.
  auto near = [](const Word* word, double left_in, double top_in, const char* what) {
    ASSERT_TRUE(word) << what << " is not in the PDF";
    EXPECT_NEAR(word->x_min, left_in * inch, 0.5 * mm) << what << " left, in points";
    EXPECT_NEAR(word->y_min, top_in * inch, 1 * mm) << what << " top, in points";
  };
  // find compares whole words, so this relies on the date's digits being spaced widely enough to
  // come out as separate words.
  const Word* first_digit = find(printed, "2");
  ASSERT_TRUE(first_digit);
  // The digit is expected in the middle of a 0.14 inch wide space that starts at 6.25 inches. A
  // digit 0.08 inches wide would leave 0.06, half of it on the left, and so begin at 6.28.
  near(first_digit, 6.25 + (0.14 - (first_digit->x_max - first_digit->x_min) / inch) / 2, 0.45, "first date digit");
  near(find(printed, "One"), 0.55, 1.0, "amount in words");
  const Word* figures = find(printed, "**1,234.56");
  ASSERT_TRUE(figures);
  // The figures are held to their right edge, 8 * 72 = 576 points, so their own width does not
  // matter.
  EXPECT_NEAR(figures->x_max, 8.0 * inch, 0.5 * mm);
  near(find(printed, "Northwind"), 0.9, 1.5, "payee");
  near(find(printed, "February"), 0.9, 2.75, "memo");
  // The stubs start a third and two thirds down the 11-inch page. With 0.4 inches added, the name
  // is expected about 4.07 inches down here and 7.73 on the next stub. Indexes 1 and 2 pick the
  // second and third "Harbour" in the PDF.
  near(find(printed, "Harbour", 1), 0.5, 11.0 / 3 + 0.4, "first stub");
  near(find(printed, "Harbour", 2), 0.5, 22.0 / 3 + 0.4, "second stub");
  // These words belong to the page's on-screen controls, which must stay off the paper. Since find
  // wants a whole word, "mm" inside a longer word would not count.
  for (const char* control : {"Back", "Left/right", "Up/down", "letter-size", "mm"})
    EXPECT_FALSE(find(printed, control)) << control << " is printed";
  // What was measured, for the record.
  for (const char* text : {"2", "One", "**1,234.56", "Northwind", "February"})
    if (const Word* w = find(printed, text))
      std::printf("measured %s: left %.3f in, top %.3f in, right %.3f in\n", text, w->x_min / inch, w->y_min / inch,
                  w->x_max / inch);
}
