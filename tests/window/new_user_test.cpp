// A new user's first steps in the window: a company made through the chooser, setup skipped,
// Home, every page of the sidebar, a reload, and a journal entry with a typed date.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

// Runs the window program on a temporary home with one page-side script, then judges the run by
// the lines that script prints and by the screenshot it saves. The script makes a company, visits
// the sidebar links and reloads; its second half types a date and posts an entry, then quits with
// status 0. Since the books start empty, the expected lines can be exact. The test checks the exit
// status first, because the later checks read what the script printed on its way.
const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;
// The screenshot goes here rather than into the temporary home, under a fixed name that each run
// uses again.
const std::filesystem::path artifacts = BEXLOR_WINDOW_ARTIFACTS;

// The page-side steps. The script runs again after the reload; sessionStorage tells which half.
const char* first_hour_script = R"JS(
  const keys = (list) => window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({keys: list}));
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const labelled = (text) => [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(text))?.querySelector('input, select');
  const fill = (el, value) => {
    el.value = value;
    el.dispatchEvent(new Event('input', {bubbles: true}));
    el.dispatchEvent(new Event('change', {bubbles: true}));
  };
  const shown = () => (/Not found/.test(document.body.innerText) || document.querySelector('.error-page') ? 'NOT FOUND' : 'shown');
  const follow = async (href) => {
    document.querySelector(`a[href="${href}"]`).click();
    await waitFor(() => location.pathname === href && mainText().trim());
    await sleep(500);
  };

  if (!sessionStorage.getItem('reloaded')) {
    await rendered();
    test('start at ' + location.pathname);
    fill(await waitFor(() => labelled('Business name')), 'Harbour Books');
    button('Set up company').click();
    (await waitFor(() => button("I'll set things up myself"))).click();
    await waitFor(() => document.body.innerText.includes('What would you like to do?'));
    test('home at ' + location.pathname + ' ' + shown() + ' heading ' + document.querySelector('main h1')?.textContent);
    await sleep(500);
    shot(HOME_SHOT);
    await sleep(500);
    const links = [...document.querySelectorAll('nav.sidebar a.nav-link')].map((a) => a.getAttribute('href'));
    test('sidebar links ' + links.length);
    for (const href of links) {
      await follow(href);
      test('route ' + href + ' ' + shown());
    }
    await follow('/accounts');
    sessionStorage.setItem('reloaded', '1');
    location.reload();
    return;
  }

  await rendered();
  await waitFor(() => mainText().includes('Chart of Accounts'));
  test('reloaded at ' + location.pathname + ' ' + shown());
  test('locale ' + navigator.language + ' ' + new Date(2026, 9, 15).toLocaleDateString());
  await follow('/');
  await follow('/journal/new');
  const date = await waitFor(() => labelled('Date'));
  date.focus();
  await sleep(200);
  keys([...'2026-10-15']);
  await waitFor(() => date.value === '2026-10-15');
  test('date reads ' + date.value);
  const account = (n, number) => {
    const select = document.querySelector(`select[aria-label="Account of line ${n}"]`);
    fill(select, [...select.options].find((o) => o.textContent.startsWith(number + ' ')).value);
  };
  account(1, '6100');
  fill(document.querySelector('input[aria-label="Debit of line 1"]'), '100');
  account(2, '1010');
  fill(document.querySelector('input[aria-label="Credit of line 2"]'), '100');
  await sleep(200);
  button('Post entry').click();
  await waitFor(() => location.pathname === '/journal');
  const listed = await call('list_journal_entries', {from: '2026-01-01', to: '2026-12-31'});
  test('posted on ' + (listed.value ?? []).map((e) => e.date).join(','));
  quit(0);
)JS";

// GoogleTest builds a streamed message only when its check fails, so passing checks never pay for
// joining the whole output.
std::string diagnostics(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

}  // namespace

TEST(WindowNewUser, CreatesACompanySeesHomeVisitsEveryPageAndPostsOnATypedDate) {
  TempDir home;
  std::filesystem::create_directories(artifacts);
  auto shot = artifacts / "home-1280x800.png";
  // A picture left by an earlier run would satisfy the blank-page check even if this run saved
  // none. A missing file is no error here.
  std::filesystem::remove(shot);
  std::string script = first_hour_script;
  // The 9 is the length of HOME_SHOT and must change with that name. The added quotes make the
  // path a JavaScript string, so it must hold no apostrophe or backslash. If the script lost the
  // placeholder, find would give npos and replace would throw.
  script.replace(script.find("HOME_SHOT"), 9, "'" + shot.string() + "'");
  auto run = run_window(window_exe, script, {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  // The window opens on index.html; the pages show it as the root, Home.
  EXPECT_TRUE(run.printed_line("start at /")) << diagnostics(run);
  // The heading is the business name the script typed into the chooser, and "shown" means the page
  // had neither the text "Not found" nor an .error-page element.
  EXPECT_TRUE(run.printed_line("home at / shown heading Harbour Books")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("screenshot saved 1280x800")) << diagnostics(run);
  EXPECT_GT(non_background_share(shot), 0.02) << "Home looks blank";
  // Counted here on its own, to be held against the number of links the script found.
  int routes = 0;
  for (const auto& line : run.printed) {
    if (!line.starts_with("route ")) continue;
    ++routes;
    // A missing page prints "NOT FOUND" at the end of its line instead. EXPECT lets the loop go
    // on, so one run names each bad route.
    EXPECT_TRUE(line.ends_with(" shown")) << line;
  }
  // Without this lower bound, an empty sidebar would pass: no route lines and "sidebar links 0"
  // agree with each other.
  EXPECT_GE(routes, 10) << diagnostics(run);
  // The script prints the link count before it visits the first link, so equal numbers mean that
  // none was skipped on the way.
  EXPECT_TRUE(run.printed_line("sidebar links " + std::to_string(routes))) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("reloaded at /accounts shown")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("date reads 2026-10-15")) << diagnostics(run);
  // The script joins the dates of all 2026 entries with commas, so a second entry would give
  // "2026-10-15,2026-10-15" and no longer be this line.
  EXPECT_TRUE(run.printed_line("posted on 2026-10-15")) << diagnostics(run);
}
