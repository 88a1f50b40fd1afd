// The payroll-records screens in the real window: a company whose employee left after a posted
// pay run, then Remittances, the mid-year switch, T4 Year-End, the employee's Records of
// Employment and a new ROE.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

// Checks that the payroll-records pages open for a company whose only employee has already left.
// The page script makes the company, employee and pay run by bridge calls, keeps the employee's id
// in sessionStorage, reloads, and then follows the pages one after another. The test puts the
// screenshot path into the script, runs the window on a temporary home, and looks for one printed
// line per page as well as a picture that isn't blank.
const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;
const std::filesystem::path artifacts = BEXLOR_WINDOW_ARTIFACTS;

// The books are made through the bridge, then the page is reloaded to show them.
const char* records_script = R"JS(

  if (!sessionStorage.getItem('books')) {
    await rendered();
    const made = await call('create_company', {name: 'Harbour Bakery', fiscalYearStartMonth: 1, modules: ['payroll']});
    await call('open_company', {file: made.value.file});
    await call('finish_setup');
    const ann = await call('save_employee', {employee: {
      firstName: 'Ann', lastName: 'Lee', hireDate: '2025-06-01', terminationDate: '2026-01-14', province: 'NS',
      payFrequency: 'biweekly', payType: 'hourly', payRateCents: 1825, defaultHours: 8000, vacationPayMode: 'each_pay',
      cppExempt: false, eiExempt: false, dentalBenefitsCode: 1}});
    const run = await call('create_pay_run', {run: {payFrequency: 'biweekly', periodStart: '2026-01-01', periodEnd: '2026-01-14', payDate: '2026-01-19'}});
    const posted = await call('post_pay_run', {id: run.value});
    test('posted ' + posted.ok);
    sessionStorage.setItem('books', 'made');
    sessionStorage.setItem('ann', String(ann.value));
    location.reload();
    return;
  }

  await rendered();
  const ann = sessionStorage.getItem('ann');
  await follow('/payroll/remittances', 'Remittances');
  await follow('/payroll', 'Pay Runs');
  await follow('/payroll/opening', 'Switching payroll mid-year');
  await follow('/payroll/year-end', 'T4 Year-End');
  shot(T4_SHOT);
  await sleep(500);
  await follow('/payroll/employees', 'Employees');
  (await waitFor(() => document.querySelector('main input[type=checkbox]')))?.click();  // former employees
  await follow('/payroll/employees/' + ann, 'Records of Employment');
  await follow('/payroll/employees/' + ann + '/roe/new', 'Ann');
  quit(0);
)JS";

// The output matters most when the script stops halfway, since its last line shows which page was
// reached.
std::string diagnostics(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

}  // namespace

TEST(WindowPayrollRecords, ShowsRemittancesOpeningsYearEndAndRecordsOfEmployment) {
  TempDir home;
  std::filesystem::create_directories(artifacts);
  auto shot = artifacts / "payroll-year-end-1280x800.png";
  // The name is the same in each run, so an old picture has to go before it can pass for a new
  // one.
  std::filesystem::remove(shot);
  std::string script = records_script;
  // The 7 is the length of T4_SHOT. The placeholder stands bare in the script, so the quotes are
  // added here.
  script.replace(script.find("T4_SHOT"), 7, "'" + shot.string() + "'");
  auto run = run_window(window_exe, script, {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  // The employee paths end in 1 because Ann is the first employee saved in a new company file;
  // saving someone else before her would change these lines.
  for (const char* line : {"posted true", "shows /payroll/remittances", "shows /payroll", "shows /payroll/opening",
                           "shows /payroll/year-end", "shows /payroll/employees", "shows /payroll/employees/1",
                           "shows /payroll/employees/1/roe/new", "screenshot saved 1280x800"}) {
    // The missing line is named first, and the loop goes on, so a single run lists all the pages
    // that did not appear.
    EXPECT_TRUE(run.printed_line(line)) << line << "\n" << diagnostics(run);
  }
  EXPECT_GT(non_background_share(shot), 0.02) << "the year-end page looks blank";
}
