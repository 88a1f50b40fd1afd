// The sales screens in the real window: a company that invoices, every sales page opened
// once, an invoice's page and its printed sheet, and the clipboard that "Copy link" uses.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"
#include "window_harness.hpp"

using namespace testing_support;
using namespace window_testing;

namespace {

const std::filesystem::path window_exe = BEXLOR_WINDOW_TEST_EXE;
const std::filesystem::path artifacts = BEXLOR_WINDOW_ARTIFACTS;

// The script runs again after the reload that shows the new company; sessionStorage tells which half.
const char* sales_script = R"JS(
  const go = async (path, text) => {
    const a = document.createElement('a');
    a.href = path;
    document.body.appendChild(a);
    a.click();
    a.remove();
    const shown = await waitFor(() => location.pathname === path.split('?')[0] && mainText().includes(text));
    await sleep(300);
    test('route ' + path + ' ' + (shown ? 'shown' : 'missing "' + text + '": ' + mainText().slice(0, 200)));
  };

  if (!sessionStorage.getItem('company')) {
    await rendered();
    const made = await call('create_company', {name: 'Harbour Web Studio', fiscalYearStartMonth: 1, modules: ['sales', 'sales_tax']});
    await call('open_company', {file: made.value.file});
    await call('finish_setup');
    const customer = await call('save_customer', {customer: {id: null, name: 'Harbour Café', termsDays: 30, isActive: true, email: 'ap@harbourcafe.ca'}});
    const accounts = (await call('list_accounts')).value;
    const sales = accounts.find((a) => a.number === '4000').id;
    const invoice = await call('save_invoice', {post: true, invoice: {id: null, customerId: customer.value,
      invoiceDate: '2026-06-01', dueDate: '2026-07-01', memo: 'June work', isCredit: false,
      lines: [{accountId: sales, description: 'Logo design', quantity: 150, unitPriceCents: 8500, taxCodeId: null}]}});
    sessionStorage.setItem('company', JSON.stringify({customer: customer.value, invoice: invoice.value}));
    location.reload();
    return;
  }

  await rendered();
  const {customer, invoice} = JSON.parse(sessionStorage.getItem('company'));
  await go('/sales', 'Customers owe you');
  shot(LIST_SHOT);
  await sleep(300);
  await go('/sales/invoices/new', 'Post and copy');
  await go('/sales/invoices/' + invoice, 'Still owing: $127.50');
  shot(DOCUMENT_SHOT);
  await sleep(300);
  await go('/sales/invoices/' + invoice + '/print', 'Amount due');
  await go('/sales/customers', 'Harbour Café');
  await go('/sales/customers/new', 'Invoices to this customer');
  await go('/sales/customers/' + customer, 'Owes you');
  await go('/sales/customers/' + customer + '/statement', 'Balance forward');
  await go('/sales/payments', 'No payments yet.');
  await go('/sales/payments/new?customer=' + customer, 'Record payment');
  await go('/sales/apply?invoice=' + invoice, 'This customer has no credit notes or unapplied payments to use.');
  await go('/sales/aging', 'Accounts Receivable Aging');
  await go('/sales/opening', 'Post opening balances');
  await go('/settings/invoicing', 'Online payments with Stripe');
  test('secure ' + window.isSecureContext + ' clipboard ' + (typeof navigator.clipboard?.writeText));
  quit(0);
)JS";

std::string diagnostics(const WindowRun& run) {
  return "status " + std::to_string(run.status) + "\nstdout:\n" + run.stdout_text + "\nstderr:\n" + run.stderr_text;
}

void put_path(std::string& script, const std::string& name, const std::filesystem::path& path) {
  script.replace(script.find(name), name.size(), "'" + path.string() + "'");
}

}  // namespace

TEST(WindowSales, EverySalesPageOpensInTheWindowAndTheInvoiceShowsWithItsPrintedSheet) {
  TempDir home;
  std::filesystem::create_directories(artifacts);
  auto list_shot = artifacts / "sales-invoices-1280x800.png";
  auto document_shot = artifacts / "sales-document-1280x800.png";
  std::string script = sales_script;
  put_path(script, "LIST_SHOT", list_shot);
  put_path(script, "DOCUMENT_SHOT", document_shot);
  auto run = run_window(window_exe, script, {}, home.path());
  ASSERT_EQ(run.status, 0) << diagnostics(run);
  int routes = 0;
  for (const auto& line : run.printed) {
    if (!line.starts_with("route ")) continue;
    ++routes;
    EXPECT_TRUE(line.ends_with(" shown")) << line;
  }
  EXPECT_EQ(routes, 14) << diagnostics(run);
  EXPECT_GT(non_background_share(list_shot), 0.02) << "the invoice list looks blank";
  EXPECT_GT(non_background_share(document_shot), 0.02) << "the invoice looks blank";
  // The pages' own scheme is a secure context, so "Copy link" reaches the clipboard.
  EXPECT_TRUE(run.printed_line("secure true clipboard function")) << diagnostics(run);
}
