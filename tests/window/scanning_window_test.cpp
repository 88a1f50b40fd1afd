// The scan page in the real window: a PDF and a photo dropped through the shell's hand-over,
// each shown in the invoice viewer, the PDF by the web view's own viewer inside its frame.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "companies/company_files.hpp"
#include "companies/details.hpp"
#include "db/connection.hpp"
#include "json.hpp"
#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;
const std::filesystem::path artifacts = BEXLOR_WINDOW_ARTIFACTS;

// A camera-sized photo: a white page with a dark block, saved as a JPEG.
void write_photo(const std::filesystem::path& path) {
  GdkPixbuf* photo = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3000, 2000);
  gdk_pixbuf_fill(photo, 0xf4f1eaff);
  GdkPixbuf* block = gdk_pixbuf_new_subpixbuf(photo, 400, 300, 2200, 600);
  gdk_pixbuf_fill(block, 0x202020ff);
  g_object_unref(block);
  GError* error = nullptr;
  EXPECT_TRUE(gdk_pixbuf_save(photo, path.c_str(), "jpeg", &error, "quality", "90", nullptr));
  g_clear_error(&error);
  g_object_unref(photo);
}

const std::string drop_script = books_opened_first(R"JS(
  const link = document.createElement('a');
  link.href = '/payables/scan';
  document.querySelector('main').append(link);
  link.click();
  // Drops a file on the middle of the drop zone, as GTK hands it to the shell.
  const drop = async (path) => {
    const zone = await waitFor(() => document.querySelector('.drop-zone'));
    const box = zone.getBoundingClientRect();
    const at = {paths: [path], x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2)};
    window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({drop: at}));
  };
  await drop(PDF_PATH);
  const frame = await waitFor(() => document.querySelector('iframe[title="Invoice invoice-77.pdf"]'));
  test('frame ' + (frame?.src.startsWith('blob:bexlor://app/') ? 'blob' : frame?.src));
  await sleep(2500);
  shot(PDF_SHOT);
  await sleep(300);
  const box = frame.getBoundingClientRect();
  test('frame box ' + Math.round(box.left) + ' ' + Math.round(box.top) + ' ' + Math.round(box.width) + ' ' + Math.round(box.height));
  await drop(PHOTO_PATH);
  const image = await waitFor(() => {
    const img = document.querySelector('img[alt="Invoice counter-photo.jpg"]');
    return img?.complete && img.naturalWidth ? img : null;
  });
  test('image ' + image?.naturalWidth + ' ' + image?.naturalHeight);
  test('frames ' + document.querySelectorAll('iframe').length);
  await sleep(500);
  shot(PHOTO_SHOT);
  await sleep(300);
  test('at ' + location.href);
  quit(0);
)JS");

}  // namespace

TEST(WindowScanning, ADroppedPdfAndPhotoShowInTheInvoiceViewer) {
  TempDir home;
  std::filesystem::create_directories(artifacts);
  auto folder = home.path() / ".local/share/ca.bexlor.accounting/companies";
  std::filesystem::create_directories(folder);
  auto made = companies::create(folder, "Harbour Supply Co.", 1, {"purchases", "invoice_scanning"});
  ASSERT_TRUE(made) << made.error().message();
  {
    auto conn = db::open(folder / made->file);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(companies::finish_setup(*conn));
  }
  auto pdf = home.path() / "invoice-77.pdf";
  std::ofstream(pdf, std::ios::binary) << invoice_pdf;
  auto photo = home.path() / "counter-photo.jpeg";
  write_photo(photo);
  auto pdf_shot = artifacts / "scan-dropped-pdf-1280x800.png";
  auto photo_shot = artifacts / "scan-dropped-photo-1280x800.png";
  std::filesystem::remove(pdf_shot);
  std::filesystem::remove(photo_shot);

  std::string script = drop_script;
  replace_all(script, "BOOKS_FILE", Json(made->file).dump());
  replace_all(script, "PDF_PATH", Json(pdf.string()).dump());
  replace_all(script, "PHOTO_PATH", Json(photo.string()).dump());
  replace_all(script, "PDF_SHOT", Json(pdf_shot.string()).dump());
  replace_all(script, "PHOTO_SHOT", Json(photo_shot.string()).dump());
  auto run = run_window(window_exe, script, {}, home.path());
  ASSERT_EQ(run.status, 0) << run_report(run);
  EXPECT_TRUE(run.printed_line("opened true")) << run_report(run);
  EXPECT_TRUE(run.printed_line("frame blob")) << run_report(run);
  bool measured = false;
  for (const auto& line : run.printed) {
    int left = 0, top = 0, width = 0, height = 0;
    if (std::sscanf(line.c_str(), "frame box %d %d %d %d", &left, &top, &width, &height) == 4) {
      measured = true;
      // Below the viewer's toolbar only the page's words are dark; a blank frame has none.
      EXPECT_GT(dark_share(pdf_shot, left, top + 60, width, height - 60), 0.0015) << "the invoice frame looks empty";
    }
  }
  EXPECT_TRUE(measured) << run_report(run);
  // The photo came back scaled to a longer side of 2576 pixels.
  EXPECT_TRUE(run.printed_line("image 2576 1717")) << run_report(run);
  EXPECT_TRUE(run.printed_line("frames 0")) << run_report(run);
  EXPECT_GT(dark_share(photo_shot, 0, 0, 1280, 800), 0.01) << "the photo doesn't show";
  EXPECT_TRUE(run.printed_line("at bexlor://app/payables/scan")) << run_report(run);
}
