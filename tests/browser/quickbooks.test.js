// The QuickBooks import screen against the host's real commands: report files chosen through
// scripted dialogs, the review with a row given a type, the rules that keep "Import" disabled,
// and an import confirmed with "Yes", then "Import more".
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { browserSuite, openCompany, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();
const bom = '\uFEFF';

const reports = {
  'Account List': [
    'Account List',
    'Northwind Trading',
    '',
    'Account,Type,Detail type,Description',
    'Bank:1010 Chequing,Bank,Chequing,',
    'Accounts Payable (A/P),Accounts payable (A/P),,',
    "Owner's Equity,Equity,,",
    'Consulting Income,Income,,',
    'TOTAL,,,'
  ],
  'Trial Balance': [
    'Trial Balance',
    'As of December 31, 2024',
    '',
    ',Debit,Credit',
    'Bank:1010 Chequing,"5,000.00",',
    'Accounts Payable (A/P),,300.00',
    'Owner\'s Equity,,"4,000.00"',
    'Consulting Income,,500.00',
    'Loan from Bank,,200.00',
    'TOTAL,"5,000.00","5,000.00"'
  ],
  'Vendor Contact List': ['Vendor Contact List', '', 'Vendor,City,Terms', 'Acme Supply,Halifax,Net 15', 'TOTAL,,'],
  'Unpaid Bills': [
    'Unpaid Bills',
    ',Date,Transaction type,Num,Due date,Open balance',
    'Acme Supply',
    ',2024-12-01,Bill,A-1,2024-12-31,300.00',
    'TOTAL,,,,,300.00'
  ],
  'Employee Details': ['Employee Details', 'Employee,Hire date', '"Doe, Jane",2021-03-01']
};

function writeReports(home) {
  const paths = {};
  for (const [name, lines] of Object.entries(reports)) {
    paths[name] = path.join(home, `${name}.csv`);
    writeFileSync(paths[name], bom + lines.join('\r\n') + '\r\n');
  }
  return paths;
}

// Each open-file dialog answers the report its title names.
function dialogs(paths, pressed = 'Yes') {
  return {
    'plugin:dialog|open': (call) => ({ ok: paths[/Choose the (.*) export/.exec(call.args.options.title)[1]] }),
    'plugin:dialog|message': () => ({ ok: pressed })
  };
}

// The list item of one report kind, by its name alone.
const kindItem = (page, name) =>
  page.locator('li.kind').filter({ has: page.locator('.kind-name', { hasText: new RegExp(`^${name}$`) }) });

async function chooseAll(page) {
  for (const name of Object.keys(reports)) {
    const item = kindItem(page, name);
    await item.getByRole('button', { name: 'Choose file…' }).click();
    await item.getByText(`${name}.csv`).waitFor();
  }
}

test('reports are chosen, reviewed with a row given a type, and imported', () =>
  withHost(async (host, page) => {
    await openCompany(host, 'Northwind Trading', { modules: ['purchases', 'payroll'] });
    const paths = writeReports(host.home);
    const calls = await scriptCommands(page, dialogs(paths));
    await page.goto(`${host.url}/settings/import`);
    await page.getByRole('heading', { name: 'Move from QuickBooks Online' }).waitFor();
    const current = page.getByRole('link', { name: 'QuickBooks Online' });
    assert.equal(await current.getAttribute('aria-current'), 'page');
    const read = page.getByRole('button', { name: 'Read reports' });
    assert.ok(await read.isDisabled());

    await chooseAll(page);
    const open = calls.find((c) => c.cmd === 'plugin:dialog|open').args.options;
    assert.equal(open.title, 'Choose the Account List export');
    assert.deepEqual(open.filters, [{ name: 'Excel or CSV', extensions: ['xlsx', 'xls', 'csv'] }]);
    const chosen = kindItem(page, 'Trial Balance').getByText('Trial Balance.csv');
    assert.equal(await chosen.getAttribute('title'), paths['Trial Balance']);
    assert.ok(await read.isEnabled());
    await screenshot(page, 'quickbooks-files.png');

    await read.click();
    await page.getByRole('heading', { name: 'Opening balances' }).waitFor();
    await page.getByText('Trial balance: $5,000.00 in debits, $5,000.00 in credits.').waitFor();
    await page.getByText('Choose a type for 1 account(s).').waitFor();
    const importButton = page.getByRole('button', { name: 'Import', exact: true });
    assert.ok(await importButton.isDisabled());
    await page.getByLabel('Type for Loan from Bank').selectOption('liability');
    assert.ok(await importButton.isEnabled());

    // An empty date keeps it disabled.
    const date = page.getByLabel('Balances as of');
    await date.fill('');
    assert.ok(await importButton.isDisabled());
    await date.fill('2024-12-31');
    assert.ok(await importButton.isEnabled());

    // Back to "New account" shows the fields it had.
    const goesTo = page.getByLabel("Where Owner's Equity goes");
    const accounts = await (await host.invoke('list_accounts')).ok;
    const capital = accounts.find((a) => a.number === '3000');
    await goesTo.selectOption(String(capital.id));
    assert.equal(await page.getByLabel("Name for Owner's Equity").count(), 0);
    await goesTo.selectOption('new');
    assert.equal(await page.getByLabel("Name for Owner's Equity").inputValue(), "Owner's Equity");
    assert.equal(await page.getByLabel("Type for Owner's Equity").inputValue(), 'equity');
    await page
      .getByText('Doe, Jane')
      .or(page.getByText(/^Jane Doe\./))
      .first()
      .waitFor();
    await screenshot(page, 'quickbooks-review.png');

    await importButton.click();
    await page.getByRole('heading', { name: 'Imported from QuickBooks' }).waitFor();
    const asked = calls.filter((c) => c.cmd === 'plugin:dialog|message').at(-1).args;
    assert.equal(
      asked.message,
      'Import into the books with opening balances as of December 31, 2024? Opening balances can only be imported once.'
    );
    assert.deepEqual(asked.buttons, { OkCancelCustom: ['Yes', 'Cancel'] });
    const sent = calls.find((c) => c.cmd === 'quickbooks_import').args;
    assert.equal(sent.plan.accounts.find((r) => r.qbName === 'Loan from Bank').accountType, 'liability');
    await page.getByText('1 vendor(s) added.').waitFor();
    await page.getByText('Opening balances recorded as one journal entry.').waitFor();
    await page.getByText('1 unpaid bill(s) and credit(s) added as opening balances.').waitFor();
    const result = page.locator('ul.result');
    await result.getByText(/^1 employee\(s\) added\. Open each one under/).waitFor();
    assert.equal(await result.getByRole('link', { name: 'Employees' }).getAttribute('href'), '/payroll/employees');
    await screenshot(page, 'quickbooks-result.png');

    await page.getByRole('button', { name: 'Import more' }).click();
    await page.getByRole('heading', { name: 'Move from QuickBooks Online' }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Choose file…' }).count(), 5);
    assert.ok(await page.getByRole('button', { name: 'Read reports' }).isDisabled());
  }));

test('unequal totals disable the import, and Back keeps the chosen files', () =>
  withHost(async (host, page) => {
    await openCompany(host, 'Northwind Trading', { modules: ['purchases'] });
    const paths = writeReports(host.home);
    const calls = await scriptCommands(page, dialogs(paths, 'Cancel'));
    // The real preview, its first trial-balance line changed by a dollar.
    await page.route('**/__invoke', async (route) => {
      const call = JSON.parse(route.request().postData() ?? '{}');
      if (call.cmd !== 'quickbooks_preview') return route.fallback();
      const answer = await (await route.fetch()).json();
      answer.ok.plan.openingLines[0].debitCents += 100;
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) });
    });
    await page.goto(`${host.url}/settings/import`);
    await chooseAll(page);
    await page.getByRole('button', { name: 'Read reports' }).click();
    await page.getByText(". These don't match; export the Trial Balance again.").waitFor();
    const importButton = page.getByRole('button', { name: 'Import', exact: true });
    await page.getByLabel('Type for Loan from Bank').selectOption('liability');
    assert.ok(await importButton.isDisabled());
    assert.ok(!calls.some((c) => c.cmd === 'quickbooks_import'));

    // Back keeps the chosen files.
    await page.getByRole('button', { name: 'Back' }).click();
    await page.getByText('Unpaid Bills.csv').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Change…' }).count(), 5);
  }));
