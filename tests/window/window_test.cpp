#include <gtest/gtest.h>
#include <sys/stat.h>

#include "assets/asset_table.hpp"
#include "json.hpp"
#include "shell/base64.hpp"
#include "support/fake_update_server.hpp"
#include "support/minisign_signer.hpp"
#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;

std::string diagnostics(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

// Of a few screenshots taken a moment apart, the one showing the most (the pages may still
// be drawing when the first is taken on a busy machine).
double best_share(const std::filesystem::path& folder, const std::string& prefix) {
  double best = 0;
  for (int i = 0; i < 5; ++i)
    best = std::max(best, non_background_share(folder / (prefix + std::to_string(i) + ".png")));
  return best;
}

}  // namespace

TEST(Window, OpensThePagesRenderedUnderXvfbWithoutGpuOrSessionBus) {
  TempDir home;
  auto run = run_window(window_exe,
                        R"JS(
    await rendered();
    test('title ' + document.title);
    test('at ' + location.href);
    test('size ' + window.innerWidth + 'x' + window.innerHeight);
    for (let i = 0; i < 5; i++) {
      shot(')JS" + (home / "window-").string() +
                            R"JS(' + i + '.png');
      await sleep(400);
    }
    quit(0);
  )JS",
                        {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("at bexlor://app/")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("size 1280x800")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("screenshot saved 1280x800")) << diagnostics(run);
  EXPECT_GT(best_share(home.path(), "window-"), 0.005) << "the window looks blank";
  // The web view keeps its storage under the application data folder.
  EXPECT_TRUE(std::filesystem::exists(home / ".local/share/ca.bexlor.accounting/webview"));
}

TEST(Window, CanBeEnlargedButNotMadeSmallerThan1000By640) {
  TempDir home;
  auto run = run_window(window_exe, R"JS(
    const resize = async (width, height) => {
      window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({resize: {width, height}}));
      for (let i = 0; i < 100; i++) {
        await sleep(50);
        if (window.innerWidth !== resize.last) break;
      }
      await sleep(300);
      resize.last = window.innerWidth;
      test('asked ' + width + 'x' + height + ' got ' + window.innerWidth + 'x' + window.innerHeight);
    };
    resize.last = window.innerWidth;
    await resize(600, 400);
    await resize(1500, 950);
    quit(0);
  )JS",
                        {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("asked 600x400 got 1000x640")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("asked 1500x950 got 1500x950")) << diagnostics(run);
}

TEST(Window, ReloadingARouteAddressShowsThePageAgain) {
  TempDir home;
  auto run = run_window(window_exe,
                        R"JS(
    if (!sessionStorage.getItem('reloaded')) {
      sessionStorage.setItem('reloaded', '1');
      location.reload();
      return;
    }
    await rendered();
    test('reloaded at ' + location.pathname);
    test('has app ' + (document.body.innerText.trim().length > 0));
    for (let i = 0; i < 5; i++) {
      shot(')JS" + (home / "reloaded-").string() +
                            R"JS(' + i + '.png');
      await sleep(400);
    }
    quit(0);
  )JS",
                        {{"BEXLOR_TEST_START_PATH", "/sales/invoices/12"}}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("reloaded at /sales/invoices/12")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("has app true")) << diagnostics(run);
  EXPECT_GT(best_share(home.path(), "reloaded-"), 0.005) << "the window looks blank";
}

TEST(Window, ServesThePagesFilesByteForByteAndKeepsWebStorage) {
  TempDir home;
  std::string script = R"JS(
    const response = await fetch('/_app/version.json');
    const bytes = new Uint8Array(await response.arrayBuffer());
    test('version.json ' + btoa(String.fromCharCode(...bytes)));
    test('type ' + response.headers.get('content-type'));
    test('stored ' + localStorage.getItem('nav-folded'));
    localStorage.setItem('nav-folded', 'true');
    quit(0);
  )JS";
  auto first = run_window(window_exe, script, {}, home.path());
  ASSERT_EQ(first.status, 0) << diagnostics(first);
  auto expected = assets::serve("/_app/version.json");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(first.printed_line("version.json " + shell::base64_encode(expected->body))) << diagnostics(first);
  EXPECT_TRUE(first.printed_line("type " + expected->content_type)) << diagnostics(first);
  EXPECT_TRUE(first.printed_line("stored null")) << diagnostics(first);
  auto second = run_window(window_exe, script, {}, home.path());
  EXPECT_TRUE(second.printed_line("stored true")) << diagnostics(second);
}

TEST(Window, BridgeCarriesCommandsAndChecksTheShellsPermissions) {
  TempDir home;
  auto run = run_window(window_exe, R"JS(
    if (__GENERATION__ > 1) { test('restarted ' + __GENERATION__); quit(0); return; }
    const show = async (cmd, args) => { const r = await call(cmd, args); test(cmd + ' ' + r.ok + ' ' + JSON.stringify(r.value)); };
    await show('plugin:app|version');
    await show('plugin:process|exit', {code: 0});
    await show('plugin:window|set_title', {value: 'x'});
    await show('plugin:fs|read_text_file', {path: '/etc/passwd'});
    await show('current_company');
    await show('Current_company');
    await show('set_modules', {modules: 3});
    await call('plugin:process|restart');
    test('restart returned');
    quit(1);
  )JS",
                        {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  for (const char* line :
       {"plugin:app|version true \"0.7.7\"", "plugin:process|exit false \"process.exit not allowed\"",
        "plugin:window|set_title false \"window.set_title not allowed\"",
        "plugin:fs|read_text_file false \"fs.read_text_file not allowed\"",
        "Current_company false \"Command Current_company not found\"", "restarted 2"})
    EXPECT_TRUE(run.printed_line(line)) << line << "\n" << diagnostics(run);
  EXPECT_FALSE(run.printed_line("restart returned"));
}

namespace {

// The update road as the pages take it: check, download and install with progress, restart.
const char* update_script = R"JS(
  if (__GENERATION__ > 1) { test('restarted, still the old program'); quit(3); return; }
  const offer = await call('plugin:updater|check');
  if (!offer.ok || !offer.value) { test('check ' + JSON.stringify(offer)); quit(2); return; }
  test('offered ' + offer.value.version + ' over ' + offer.value.currentVersion);
  let received = 0, total = -1;
  const done = await call('plugin:updater|download_and_install', {rid: offer.value.rid}, (event) => {
    if (event.event === 'Started') total = event.data.contentLength;
    if (event.event === 'Progress') received += event.data.chunkLength;
    if (event.event === 'Finished') test('finished ' + received + ' of ' + total);
  });
  if (!done.ok) { test('install failed: ' + done.value); quit(0); return; }
  await call('plugin:resources|close', {rid: offer.value.rid});
  test('installed');
  await call('plugin:process|restart');
)JS";

struct UpdateRun {
  TempDir home;
  FakeUpdateServer server;
  MinisignKeys keys = make_minisign_keys();
  std::filesystem::path program = home / "bin" / "bexlor-accounting";
  std::string original;

  UpdateRun() {
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(window_exe, program);
    original = read_file(program);
  }
  void offer(const std::string& package, const MinisignKeys& signer) {
    Json manifest = {
        {"version", "0.8.0"},
        {"notes", "New reports."},
        {"platforms",
         {{"linux-x86_64",
           {{"url", server.package_url()}, {"signature", shell::base64_encode(minisign_sign(signer, package))}}}}}};
    server.set_manifest(manifest.dump());
  }
  WindowRun run() {
    return run_window(
        program, update_script,
        {{"BEXLOR_TEST_UPDATE_URL", server.manifest_url()}, {"BEXLOR_TEST_UPDATE_KEY", keys.public_key_base64}},
        home.path());
  }
};

const std::string new_version = read_file(BEXLOR_NEWER_BUILD_EXE);

}  // namespace

TEST(WindowUpdate, AGoodPackageInstallsAndTheProgramRestartsAsTheNewVersion) {
  UpdateRun u;
  u.offer(new_version, u.keys);
  u.server.set_package(new_version);
  auto run = u.run();
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("offered 0.8.0 over 0.7.7")) << diagnostics(run);
  EXPECT_TRUE(
      run.printed_line("finished " + std::to_string(new_version.size()) + " of " + std::to_string(new_version.size())))
      << diagnostics(run);
  EXPECT_TRUE(run.printed_line("installed")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("running 0.8.0 generation 1")) << diagnostics(run);
  EXPECT_EQ(read_file(u.program), new_version);
  struct stat st {};
  ::stat(u.program.c_str(), &st);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST(WindowUpdate, ABadOrWrongKeySignatureIsRefusedAndNothingReplaced) {
  UpdateRun u;
  auto other = make_minisign_keys();
  struct Case {
    const MinisignKeys& signer;
    std::string served;
    std::string error;
  } cases[] = {
      {other, new_version, "signed with key " + other.key_id_hex},
      {u.keys, new_version + "tampered", "doesn't match the downloaded file"},
  };
  for (const auto& c : cases) {
    u.offer(new_version, c.signer);
    u.server.set_package(c.served);
    auto run = u.run();
    ASSERT_EQ(run.status, 0) << diagnostics(run);
    bool refused = false;
    for (const auto& line : run.printed)
      refused |= line.starts_with("install failed: ") && line.find(c.error) != std::string::npos;
    EXPECT_TRUE(refused) << diagnostics(run);
    EXPECT_FALSE(run.printed_line("installed"));
    EXPECT_TRUE(read_file(u.program) == u.original) << "the program file was replaced";
  }
}

TEST(Window, DroppedFilesReachThePagesDropHandlerAsFiles) {
  TempDir home;
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n%%EOF\n";
  write_file(home / "Invoice 7.pdf", pdf);
  Json drop = {{"paths", {(home / "Invoice 7.pdf").string(), (home / "gone.png").string()}}, {"x", 300}, {"y", 200}};
  auto run = run_window(window_exe,
                        R"JS(
    await rendered();
    const zone = document.createElement('div');
    zone.style = 'position:fixed;left:200px;top:100px;width:300px;height:300px;z-index:99999';
    document.body.appendChild(zone);
    const got = new Promise((resolve) => zone.addEventListener('drop', async (e) => {
      e.preventDefault();
      const files = [];
      for (const f of e.dataTransfer.files) {
        const bytes = new Uint8Array(await f.arrayBuffer());
        files.push(f.name + ' ' + f.type + ' ' + f.size + ' ' + btoa(String.fromCharCode(...bytes)));
      }
      resolve(files);
    }));
    const problems = new Promise((resolve) => window.addEventListener('bexlor-drop-problem', (e) => resolve(e.detail)));
    window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({drop: )JS" +
                            drop.dump() + R"JS(}));
    for (const f of await got) test('dropped ' + f);
    test('problems ' + JSON.stringify(await problems));
    quit(0);
  )JS",
                        {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("dropped Invoice 7.pdf application/pdf " + std::to_string(pdf.size()) + " " +
                               shell::base64_encode(pdf)))
      << diagnostics(run);
  EXPECT_TRUE(run.printed_line("problems [\"Couldn't find the dropped file gone.png.\"]")) << diagnostics(run);
}

TEST(Window, StaysOnItsOwnPagesAndLoadsNothingRemote) {
  TempDir home;
  FakeUpdateServer server;
  server.set_manifest(R"({"version": "9.9.9"})");
  auto run = run_window(window_exe,
                        R"JS(
    await rendered();
    for (const away of ['file:///etc/hostname', 'data:text/html,<p>x</p>', ')JS" +
                            server.manifest_url() + R"JS(']) {
      location.href = away;
      await sleep(400);
      test('after ' + away.slice(0, 4) + ' at ' + location.href);
    }
    try {
      await fetch(')JS" + server.manifest_url() +
                            R"JS(');
      test('fetched remote');
    } catch (e) {
      test('remote fetch refused');
    }
    const frame = document.createElement('iframe');
    frame.src = ')JS" + server.manifest_url() +
                            R"JS(';
    document.body.appendChild(frame);
    await sleep(500);
    quit(0);
  )JS",
                        {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  for (const char* line : {"after file at bexlor://app/", "after data at bexlor://app/", "after http at bexlor://app/",
                           "remote fetch refused"})
    EXPECT_TRUE(run.printed_line(line)) << line << "\n" << diagnostics(run);
  EXPECT_EQ(server.manifest_requests(), 0);
}

// The filter that keeps remote content out can't be compiled (its store is not a folder): the
// pages never load, and the program ends as any start-up failure does.
TEST(Window, WithoutItsContentFilterThePagesNeverLoadAndTheProgramEndsWithStatus101) {
  TempDir home;
  auto store = home / ".local/share/ca.bexlor.accounting/webview/content-rules";
  std::filesystem::create_directories(store.parent_path());
  write_file(store, "not a folder");
  auto run = run_window(window_exe, "test('page loaded'); quit(0);", {}, home.path());
  EXPECT_EQ(run.status, 101) << diagnostics(run);
  EXPECT_FALSE(run.printed_line("page loaded")) << diagnostics(run);
  EXPECT_NE(run.stderr_text.find("Failed to setup app: the remote-content filter couldn't be compiled: "),
            std::string::npos)
      << diagnostics(run);
}
