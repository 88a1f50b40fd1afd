#include "window_harness.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <unordered_map>

#include "support/temp_dir.hpp"

namespace window_testing {

const char* const script_prelude = R"JS(
const test = (text) => window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({print: String(text)}));
const shot = (path) => window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({screenshot: path}));
const quit = (status) => window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({quit: status}));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Calls of its own, numbered far from the page's. The page's reply hooks keep working:
// whatever the page assigns to them is called for every other id.
const call = (cmd, args = {}, onEvent) => new Promise((resolve) => {
  let t = window.__bexlorTest;
  if (!t) {
    t = window.__bexlorTest = {next: 1000000, pending: new Map(), events: new Map()};
    for (const [hook, table] of [['__bexlorReply', 'pending'], ['__bexlorEvent', 'events']]) {
      let page = window[hook];
      const wrapped = (id, ...rest) => {
        const mine = t[table].get(id);
        if (mine) return mine(...rest);
        if (page) return page(id, ...rest);
      };
      Object.defineProperty(window, hook, {get: () => wrapped, set: (f) => { page = f; }, configurable: true});
    }
  }
  const id = t.next++;
  t.pending.set(id, (ok, value) => { t.pending.delete(id); resolve({ok, value}); });
  if (onEvent) { t.events.set(id, onEvent); args = {...args, channel: id}; }
  window.webkit.messageHandlers.bexlor.postMessage(JSON.stringify({id, cmd, args}));
});
// What find() answers once it answers something, polled for up to 15 seconds; else null.
const waitFor = async (find) => {
  for (let i = 0; i < 150; i++) {
    const found = find();
    if (found) return found;
    await sleep(100);
  }
  return null;
};
const mainText = () => document.querySelector('main')?.innerText ?? '';
// Clicks the page's own link to href and reports whether the route came up showing text.
const follow = async (href, text) => {
  const link = await waitFor(() => document.querySelector(`a[href="${href}"]`));
  if (!link) return test('no link ' + href);
  link.click();
  const seen = await waitFor(() => location.pathname === href && mainText().includes(text));
  await sleep(300);
  test((seen ? 'shows ' : 'missing ') + href);
};
const rendered = async () => {
  for (let i = 0; i < 100 && !document.body?.innerText.trim(); i++) await sleep(50);
  await sleep(700);
};
)JS";

bool WindowRun::printed_line(const std::string& line) const {
  for (const auto& p : printed)
    if (p == line) return true;
  return false;
}

WindowRun run_window(const std::filesystem::path& executable, const std::string& script,
                     const std::map<std::string, std::string>& env, const std::filesystem::path& home) {
  // As on a CI machine: no session bus, no GPU, a fresh home.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("BEXLOR_TEST_GENERATION");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  setenv("BEXLOR_TEST_SCRIPT", (std::string(script_prelude) + "\n(async () => {\n" + script + "\n})();").c_str(), 1);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  testing_support::TempDir logs;
  WindowRun run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // xvfb-run's own choice of display can collide with a parallel test; start apart and retry.
    std::string display = std::to_string(100 + (::getpid() * 7 + attempt * 13) % 800);
    std::string command = "timeout 120 xvfb-run -a -n " + display + " -s '-screen 0 1600x1000x24 -nolisten tcp' '" +
                          executable.string() + "' >'" + (logs / "out").string() + "' 2>'" + (logs / "err").string() +
                          "'";
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.stdout_text = testing_support::read_file(logs / "out");
    run.stderr_text = testing_support::read_file(logs / "err");
    if (run.stderr_text.find("Xvfb failed to start") == std::string::npos) break;
  }
  std::istringstream lines(run.stdout_text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("TEST ")) run.printed.push_back(line.substr(5));
  return run;
}

double non_background_share(const std::filesystem::path& png) {
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(png.c_str(), &error);
  if (!image) {
    g_clear_error(&error);
    return 0;
  }
  int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  int channels = gdk_pixbuf_get_n_channels(image), stride = gdk_pixbuf_get_rowstride(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  std::unordered_map<std::uint32_t, long> counts;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
    }
  long most = 0;
  for (auto& [colour, n] : counts) most = std::max(most, n);
  g_object_unref(image);
  long total = long(width) * height;
  return total ? double(total - most) / double(total) : 0;
}

std::string run_report(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string books_opened_first(const std::string& body) {
  return R"JS(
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
)JS" + body;
}

const char* const invoice_pdf =
    "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 "
    ">>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font "
    "<< /F1 5 0 R >> >> >>\nendobj\n4 0 obj\n<< /Length 44 >>\nstream\nBT /F1 48 Tf 72 600 Td (INVOICE 77) Tj "
    "ET\nendstream\nendobj\n5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\ntrailer\n<< "
    "/Root 1 0 R >>\n%%EOF\n";

// The share of near-black pixels in a part of a PNG.
double dark_share(const std::filesystem::path& png, int left, int top, int width, int height) {
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(png.c_str(), &error);
  if (!image) {
    g_clear_error(&error);
    return 0;
  }
  int right = std::min(left + width, gdk_pixbuf_get_width(image));
  int bottom = std::min(top + height, gdk_pixbuf_get_height(image));
  int stride = gdk_pixbuf_get_rowstride(image), channels = gdk_pixbuf_get_n_channels(image);
  const guchar* pixels = gdk_pixbuf_get_pixels(image);
  long dark = 0, all = 0;
  for (int y = std::max(top, 0); y < bottom; ++y)
    for (int x = std::max(left, 0); x < right; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      ++all;
      if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++dark;
    }
  g_object_unref(image);
  return all ? double(dark) / double(all) : 0;
}

}  // namespace window_testing
