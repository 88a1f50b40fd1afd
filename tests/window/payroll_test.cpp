// The payroll screens in the real window: a company with two employees and a posted pay run,
// then Pay Runs, the run, its printed stubs, Employees, an employee and Held Pay.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

// Checks the pay run, pay stub, employee and held-pay pages against a small set of known books.
// The page script creates an hourly and a salaried employee, holds back part of one stub and posts
// the run through bridge calls, then keeps the ids in sessionStorage and reloads. The second half
// follows the pages and prints what it found on them. The test compares those lines with the
// values the script put in and checks that the screenshot has content.
const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;
const std::filesystem::path artifacts = BEXLOR_WINDOW_ARTIFACTS;

// The books are made through the bridge, then the page is reloaded to show them.
const char* payroll_script = R"JS(

  if (!sessionStorage.getItem('books')) {
    await rendered();
    const made = await call('create_company', {name: 'Harbour Bakery', fiscalYearStartMonth: 1, modules: ['payroll', 'held_pay']});
    await call('open_company', {file: made.value.file});
    await call('finish_setup');
    const person = (firstName, lastName, payType, payRateCents, defaultHours) => ({
      firstName, lastName, hireDate: '2025-06-01', province: 'NS', payFrequency: 'biweekly', payType, payRateCents,
      defaultHours, vacationPayMode: payType === 'hourly' ? 'each_pay' : 'time_off', cppExempt: false, eiExempt: false,
      dentalBenefitsCode: 1});
    const ann = await call('save_employee', {employee: person('Ann', 'Lee', 'hourly', 1825, 8000)});
    await call('save_employee', {employee: person('Bo', 'Chen', 'salary', 5200000, 0)});
    const run = await call('create_pay_run', {run: {payFrequency: 'biweekly', periodStart: '2026-01-01', periodEnd: '2026-01-14', payDate: '2026-01-19'}});
    const detail = await call('get_pay_run', {id: run.value});
    const stub = detail.value.stubs.find((s) => s.employeeName === 'Ann Lee');
    await call('set_pay_stub_held', {runId: run.value, stubId: stub.id, heldCents: 10000, note: 'rent', until: null, returnedCents: 0});
    const posted = await call('post_pay_run', {id: run.value});
    test('posted ' + posted.ok + ' ' + (posted.value?.run?.status ?? posted.value));
    sessionStorage.setItem('books', String(run.value));
    sessionStorage.setItem('ann', String(ann.value));
    location.reload();
    return;
  }

  await rendered();
  const run = sessionStorage.getItem('books');
  await follow('/payroll', 'Pay Runs');
  await follow('/payroll/runs/' + run, 'Pay run for January 19, 2026');
  test('run ' + (mainText().includes('Held back $100.00 for rent.') ? 'holds' : 'holds nothing') + ' ' + (mainText().includes('Remit to CRA') ? 'totals' : 'no totals'));
  shot(RUN_SHOT);
  await sleep(500);
  await follow('/payroll/runs/' + run + '/stubs', 'Statement of Earnings');
  test('stubs ' + document.querySelectorAll('article.pay-stub').length);
  await follow('/payroll/runs/' + run, 'Pay run for');
  await follow('/payroll/employees', 'Employees');
  await follow('/payroll/employees/' + sessionStorage.getItem('ann'), 'Ann Lee');
  await follow('/payroll/held', 'Held now: $100.00');
  quit(0);
)JS";

// Joined into one text, so that a failed check shows the script's printed lines beside the
// program's errors.
std::string diagnostics(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

}  // namespace

TEST(WindowPayroll, ShowsThePayrollScreensOfAPostedRun) {
  TempDir home;
  std::filesystem::create_directories(artifacts);
  auto shot = artifacts / "payroll-run-1280x800.png";
  // Without this, a picture saved by an earlier run could hide that this one saved nothing.
  std::filesystem::remove(shot);
  std::string script = payroll_script;
  // The 8 is the length of RUN_SHOT, and only its first occurrence is replaced, which is enough
  // because the script uses it once.
  script.replace(script.find("RUN_SHOT"), 8, "'" + shot.string() + "'");
  auto run = run_window(window_exe, script, {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  // The first word is the call's ok flag and the second the run's status afterwards. If posting
  // fails, the script prints the returned value in place of the status, so the reason shows in the
  // output.
  EXPECT_TRUE(run.printed_line("posted true posted")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("shows /payroll")) << diagnostics(run);
  // The first pay run in a new company file is expected to have id 1, as is Ann, the first
  // employee saved.
  EXPECT_TRUE(run.printed_line("shows /payroll/runs/1")) << diagnostics(run);
  // "holds" needs the text "Held back $100.00 for rent.", which comes from the 10000 cents and the
  // note given to Ann's stub. "totals" needs "Remit to CRA" on the same page.
  EXPECT_TRUE(run.printed_line("run holds totals")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("shows /payroll/runs/1/stubs")) << diagnostics(run);
  // One stub for each employee, Ann and Bo; the hold on Ann's pay doesn't take her stub off the
  // printed page.
  EXPECT_TRUE(run.printed_line("stubs 2")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("shows /payroll/employees")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("shows /payroll/employees/1")) << diagnostics(run);
  // The script gives "Held now: $100.00" as the text for this page: 10000 cents were held and none
  // returned.
  EXPECT_TRUE(run.printed_line("shows /payroll/held")) << diagnostics(run);
  EXPECT_TRUE(run.printed_line("screenshot saved 1280x800")) << diagnostics(run);
  // A saved file alone proves little, so more than a fiftieth of the picture has to differ from
  // the background.
  EXPECT_GT(non_background_share(shot), 0.02) << "the pay run looks blank";
}
