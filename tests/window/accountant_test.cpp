// The accountant screen in the real window: both faces, the client's books and then the
// accountant's copy made from them, reached through the sidebar and the copy's banner.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;
// Screenshots go here and not into the temporary home, so they can be looked at after the run.
const std::filesystem::path artifacts = BEXLOR_WINDOW_ARTIFACTS;

// The script runs after every load; sessionStorage tells which face comes next.
const char* accountant_script = R"JS(
  const link = (text) => [...document.querySelectorAll('a')].find((a) => a.textContent.trim() === text);
  const heading = () => document.querySelector('main h1')?.textContent.trim();
  const ids = async () => Object.fromEntries(((await call('list_accounts')).value ?? []).map((a) => [a.number, a.id]));
  const post = async (memo) => {
    const id = await ids();
    return call('post_journal_entry', {entry: {date: '2026-03-31', memo, lines: [
      {accountId: id['6100'], debitCents: 25000, creditCents: 0},
      {accountId: id['1010'], debitCents: 0, creditCents: 25000}]}});
  };
  await rendered();

  if (!sessionStorage.getItem('face')) {
    const made = await call('create_company', {name: 'Harbour Books', fiscalYearStartMonth: 1, modules: []});
    await call('open_company', {file: made.value.file});
    await call('finish_setup');
    await post('Rent');
    sessionStorage.setItem('face', 'client');
    location.reload();
    return;
  }

  if (sessionStorage.getItem('face') === 'client') {
    (await waitFor(() => link('Your Accountant'))).click();
    await waitFor(() => mainText().includes('Bring in your accountant'));
    test('client face ' + heading());
    test('client button ' + Boolean([...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Save a package for my accountant')));
    shot(CLIENT_SHOT);
    await sleep(300);
    const made = await call('make_accountant_package', {path: PACKAGE});
    test('package ' + made.ok);
    await call('set_accountant_profile', {profile: {name: 'Pat', firm: 'Ledger & Co'}});
    const copy = await call('open_accountant_package', {path: PACKAGE});
    test('copy ' + copy.ok + ' ' + JSON.stringify(copy.value));
    const opened = await call('open_company', {file: copy.value?.file});
    test('opened ' + opened.ok);
    const posted = await post('Accrued rent');
    test('posted ' + posted.ok);
    sessionStorage.setItem('face', 'accountant');
    location.reload();
    return;
  }

  // The reload kept the accountant screen's address, where the banner has no link: from Home.
  (await waitFor(() => link('Home'))).click();
  await waitFor(() => location.pathname === '/');
  const banner = await waitFor(() => link('Send changes to client'));
  if (!banner) {
    test('no banner link: ' + document.body.innerText.slice(0, 400).replace(/\n/g, ' | '));
    quit(1);
    return;
  }
  banner.click();
  await waitFor(() => mainText().includes('Accrued rent'));
  test('accountant face ' + heading());
  test('banner ' + /1 entry not sent yet\./.test(document.querySelector('.banner')?.innerText ?? ''));
  test('badge ' + mainText().includes('Not sent yet'));
  test('from ' + mainText().includes('Pat, Ledger & Co'));
  shot(COPY_SHOT);
  await sleep(300);
  quit(0);
)JS";

// Attached to the expectations so that a failure also shows what the script printed, such as its
// "no banner link" line with the page's text.
std::string diagnostics(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

// Replaces only the first match and adds the single quotes, so a placeholder used twice needs two
// calls. The value must not hold a quote, a backslash or the placeholder itself. If the name isn't
// in the script, find gives npos and replace throws, which fails the test at once.
void put(std::string& script, const std::string& name, const std::string& value) {
  script.replace(script.find(name), name.size(), "'" + value + "'");
}

}  // namespace

// One script runs on each of three page loads, and the face kept in sessionStorage picks its part.
// The first load creates the company and posts the rent; the second pictures the client's face,
// makes the package, opens the copy and posts an entry there; the third follows the banner to the
// accountant's face and quits. Each part stores the next face before it reloads, or it would run
// again.
TEST(WindowAccountant, BothFacesOfTheAccountantScreenShowInTheWindow) {
  TempDir home;
  std::filesystem::create_directories(artifacts);
  auto client_shot = artifacts / "accountant-client-1280x800.png";
  auto copy_shot = artifacts / "accountant-copy-1280x800.png";
  // Pictures left by an earlier run would let the checks at the end pass even if this run took
  // none.
  std::filesystem::remove(client_shot);
  std::filesystem::remove(copy_shot);
  std::string script = accountant_script;
  put(script, "CLIENT_SHOT", client_shot.string());
  put(script, "COPY_SHOT", copy_shot.string());
  // The script names PACKAGE twice, once to save the package and once to open it, and both must
  // get the same path.
  put(script, "PACKAGE", (home.path() / "books.zip").string());
  put(script, "PACKAGE", (home.path() / "books.zip").string());
  auto run = run_window(window_exe, script, {}, home.path());
  // The script quits with 0 only at its very end and with 1 when the banner is missing. Nothing
  // below means much after another status, so the test stops here.
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("client face Your Accountant")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("client button true")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("package true")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("accountant face Send Changes to Client")) << diagnostics(run);
  // The banner must speak of exactly one entry: the rent was posted before the copy was made, so
  // only the accrued rent posted in the copy is unsent.
  EXPECT_TRUE(run.printed_line("banner true")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("badge true")) << diagnostics(run);
  // The name and firm are those of the profile that the script sets before it opens the package.
  EXPECT_TRUE(run.printed_line("from true")) << diagnostics(run);
  // The text checks read the page and not the picture, so this asks that more than 2 percent of
  // the image differ from the background.
  EXPECT_GT(non_background_share(client_shot), 0.02) << "the client's face looks blank";
  EXPECT_GT(non_background_share(copy_shot), 0.02) << "the accountant's face looks blank";
}
