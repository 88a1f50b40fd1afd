// The general ledger's screens: the journal and its entry form, the chart of accounts,
// recurring entries with the Home due panel, and reconciling a bank account.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSuite, expectRedText, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

const withCompany = (fn) =>
  withHost(fn, async (host, page) => {
    await page.goto(host.url);
    await page.getByLabel('Business name').fill('Harbour Books');
    await page.getByRole('button', { name: 'Set up company' }).click();
    await page.getByRole('button', { name: "I'll set things up myself" }).click();
    await page.getByText('What would you like to do?').waitFor();
  });

// Every confirmation is answered Yes; the calls are recorded.
const answerYes = (page, answers = {}) => scriptCommands(page, { 'plugin:dialog|message': { ok: 'Yes' }, ...answers });

async function accountId(host, number) {
  const { ok } = await host.invoke('list_accounts');
  return ok.find((a) => a.number === number).id;
}

async function fillLine(page, n, account, debit, credit) {
  await page.getByLabel(`Account of line ${n}`).selectOption({ label: account });
  if (debit) await page.getByLabel(`Debit of line ${n}`).fill(debit);
  if (credit) await page.getByLabel(`Credit of line ${n}`).fill(credit);
}

// The suggestions an input offers: [value, text] of its datalist's options.
const suggestions = (input) =>
  input.evaluate((el) => [...(el.list?.options ?? [])].map((o) => [o.value, o.textContent]));

// The code description beside a row's field: its text, tooltip and whether it is the lighter shade.
const codeText = (row) =>
  row
    .locator('.code-text')
    .evaluate((el) => ({ text: el.textContent, title: el.title, follows: el.classList.contains('follows') }));

// The screen's help button: its address and its text.
const helpButton = (page) =>
  page.locator('main .help-button').evaluate((el) => ({ href: el.getAttribute('href'), text: el.textContent.trim() }));

const localToday = () => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

test('a new user posts, changes and voids a manual journal entry', () =>
  withCompany(async (host, page) => {
    const calls = await answerYes(page);
    await page.goto(`${host.url}/journal/new`);
    await page.getByRole('heading', { name: 'New Journal Entry' }).waitFor();
    assert.deepEqual(await helpButton(page), { href: '/help/journal-entries', text: '? Help' });
    const post = page.getByRole('button', { name: 'Post entry' });
    assert.equal(await page.getByLabel('Memo').getAttribute('placeholder'), 'e.g. October rent');

    // Hints follow the account; a debit clears the credit; the balance guard.
    await fillLine(page, 1, '6100 · Rent', '100.00');
    await page.getByText('adds to Rent').waitFor();
    assert.equal(await page.getByText('takes from Rent').count(), 1);
    await fillLine(page, 2, '1010 · Chequing Account', '', '99.50');
    await page.getByText('Out of balance by $0.50.').waitFor();
    assert.equal(await post.isDisabled(), true);
    await page.getByLabel('Credit of line 2').fill('1500');
    await page.getByLabel('Debit of line 1').fill('1500');
    assert.equal(await page.getByLabel('Credit of line 1').inputValue(), '');
    assert.equal(await page.getByText(/Out of balance/).count(), 0);
    assert.equal(await post.isEnabled(), true);

    // The shared description fills the lines without their own.
    await page.getByLabel('Description of line 1').fill('November');
    assert.equal(await page.getByLabel('Description of line 2').inputValue(), 'November');
    await page.getByRole('button', { name: '+ Add line' }).click();
    assert.equal(await page.getByLabel('Description of line 3').inputValue(), 'November');
    await page.getByLabel('Remove line 3').click();
    await page.getByLabel('Memo').fill('November rent');

    // A refusal shows red and keeps the form; the lock date refuses this date.
    await host.invoke('set_locked_through', { date: '2026-01-31' });
    await page.getByLabel('Date').fill('2026-01-15');
    await post.click();
    const refusal = calls.filter((c) => c.cmd === 'post_journal_entry').at(-1);
    assert.deepEqual(refusal.args.entry.lines, [
      { accountId: await accountId(host, '6100'), description: 'November', debitCents: 150000, creditCents: 0 },
      { accountId: await accountId(host, '1010'), description: 'November', debitCents: 0, creditCents: 150000 }
    ]);
    await page.locator('.gl-alert .error-text').waitFor();
    const lockText = await page.locator('.gl-alert .error-text').textContent();
    await expectRedText(page, lockText);
    assert.equal(await page.getByLabel('Memo').inputValue(), 'November rent');
    await host.invoke('set_locked_through', { date: null });

    await page.getByLabel('Date').fill('2026-11-15');
    await screenshot(page, 'journal-entry-form.png');
    await post.click();
    await page.getByRole('heading', { name: 'General Journal' }).waitFor();
    await page.getByText('November rent').waitFor();
    await page.getByText('6100 · Rent — November').waitFor();

    // Change it.
    await page.getByRole('link', { name: 'Change' }).click();
    await page.getByRole('heading', { name: /^Change Journal Entry #\d+$/ }).waitFor();
    await page.waitForFunction(() => document.querySelector('[aria-label="Debit of line 1"]')?.value === '1500.00');
    assert.equal(await page.getByLabel('Description of line 1').inputValue(), 'November');
    await page.getByLabel('Debit of line 1').fill('1600');
    await page.getByLabel('Credit of line 2').fill('1600');
    await page.getByLabel('Memo').fill('November rent, new lease');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByText('November rent, new lease').waitFor();
    await page.getByText('$1,600.00').first().waitFor();

    // Void it: both greyed and badged, neither offers Change or Void.
    await page.getByRole('button', { name: 'Void' }).click();
    await page.getByText(/^Voided by #\d+$/).waitFor();
    await page.getByText(/^Voids #\d+$/).waitFor();
    assert.ok(
      calls.some(
        (c) =>
          c.cmd === 'plugin:dialog|message' && /^Void November rent, new lease\? A reversing entry/.test(c.args.message)
      )
    );
    assert.equal(await page.getByRole('link', { name: 'Change' }).count(), 0);
    assert.equal(await page.getByRole('button', { name: 'Void' }).count(), 0);
    assert.equal(await page.locator('tr.entry-head.greyed').count(), 2);

    // An entry dated on the lock date offers neither.
    const ids = { rent: await accountId(host, '6100'), bank: await accountId(host, '1010') };
    await host.invoke('post_journal_entry', {
      entry: {
        date: '2026-03-31',
        memo: 'March rent',
        lines: [
          { accountId: ids.rent, description: '', debitCents: 5000, creditCents: 0 },
          { accountId: ids.bank, description: '', debitCents: 0, creditCents: 5000 }
        ]
      }
    });
    await host.invoke('post_journal_entry', {
      entry: {
        date: '2026-04-30',
        memo: 'April rent',
        lines: [
          { accountId: ids.rent, description: '', debitCents: 5000, creditCents: 0 },
          { accountId: ids.bank, description: '', debitCents: 0, creditCents: 5000 }
        ]
      }
    });
    await host.invoke('set_locked_through', { date: '2026-03-31' });
    await page.reload();
    await page.getByText('Books locked through March 31, 2026 ·').waitFor();
    await page.getByText('April rent').waitFor();
    assert.equal(
      await page.locator('tr.entry-head', { hasText: 'March rent' }).getByRole('link', { name: 'Change' }).count(),
      0
    );
    assert.equal(
      await page.locator('tr.entry-head', { hasText: 'April rent' }).getByRole('link', { name: 'Change' }).count(),
      1
    );
    assert.equal(
      await page.locator('tr.entry-head', { hasText: 'April rent' }).getByRole('button', { name: 'Void' }).count(),
      1
    );
    await screenshot(page, 'journal.png');

    // A failed void shows its text in red and leaves the list.
    await page.unroute('**/__invoke');
    await answerYes(page, { void_journal_entry: { err: 'The disk is full.' } });
    await page.locator('tr.entry-head', { hasText: 'April rent' }).getByRole('button', { name: 'Void' }).click();
    await expectRedText(page, 'The disk is full.');
  }));

test('blank lines are dropped and a line without an account is sent with id 0', () =>
  withCompany(async (host, page) => {
    const calls = await scriptCommands(page);
    await page.goto(`${host.url}/journal/new`);
    await page.getByRole('button', { name: '+ Add line' }).click();
    await fillLine(page, 2, '6100 · Rent', '10');
    await page.getByLabel('Credit of line 3').fill('10');
    await page.getByRole('button', { name: 'Post entry' }).click();
    await page.locator('.gl-alert .error-text').waitFor();
    const sent = calls.find((c) => c.cmd === 'post_journal_entry').args.entry.lines;
    assert.equal(sent.length, 2);
    assert.equal(sent[1].accountId, 0);
    assert.match(await page.locator('.gl-alert .error-text').textContent(), /Line 2/);

    // An amount the parser can't read counts as 0 in the totals and stops the save.
    await page.getByLabel('Debit of line 1').fill('1.234');
    await page.getByRole('button', { name: 'Post entry' }).click();
    await expectRedText(page, 'Line 1: enter amounts like 1234.56.');
    assert.equal(calls.filter((c) => c.cmd === 'post_journal_entry').length, 1);
  }));

test('the chart of accounts adds an account and switches accounts on and off', () =>
  withCompany(async (host, page) => {
    await page.goto(`${host.url}/accounts`);
    await page.getByRole('heading', { name: 'Chart of Accounts' }).waitFor();
    for (const heading of ['Assets', 'Liabilities', 'Equity', 'Revenue', 'Cost of Sales', 'Expenses'])
      await page.getByRole('heading', { name: heading, exact: true }).waitFor();
    assert.equal(
      await page
        .getByRole('row')
        .filter({ hasText: '2000' })
        .filter({ hasText: 'Accounts Payable' })
        .getByRole('button')
        .count(),
      0
    );

    const form = page.getByRole('form', { name: 'Add an account' });
    await form.getByLabel('Number').fill('1050');
    await form.getByLabel('Name').fill('Stripe Clearing');
    await form.getByLabel('Type').selectOption({ label: 'Assets' });
    const offered = await suggestions(form.getByLabel('GIFI'));
    assert.deepEqual(offered[0], ['1000', 'Cash and deposits']);
    assert.ok(
      offered.every(([code]) => code >= '1000' && code <= '2599'),
      JSON.stringify(offered)
    );
    await form.getByLabel('GIFI').fill('2600');
    await form.getByRole('button', { name: 'Add account' }).click();
    await expectRedText(page, 'Asset accounts use GIFI codes 1000 to 2599.');
    assert.equal(await form.getByLabel('Name').inputValue(), 'Stripe Clearing');
    await form.getByLabel('GIFI').fill('1001');
    await form.getByRole('button', { name: 'Add account' }).click();
    const row = page.locator('tr[data-account="1050"]');
    await row.waitFor();
    assert.equal(await form.getByLabel('Number').inputValue(), '');
    assert.equal(await row.getByLabel('GIFI code for 1050 Stripe Clearing').inputValue(), '1001');
    assert.deepEqual(await codeText(row), { text: 'Cash', title: 'Cash', follows: false });
    const expenses = await suggestions(page.getByLabel('GIFI code for 6100 Rent'));
    assert.ok(expenses.some(([code, text]) => code === '8910' && text === 'Rental'));
    assert.ok(
      expenses.every(([code]) => code >= '8520'),
      JSON.stringify(expenses)
    );

    // A bad code shows under its row only; a good one is kept.
    const code = row.getByLabel('GIFI code for 1050 Stripe Clearing');
    await code.fill('9999');
    await code.blur();
    await row.getByText('Asset accounts use GIFI codes 1000 to 2599.').waitFor();
    assert.equal((await codeText(row)).text, 'Cash');
    await code.fill(' 1002 ');
    await code.blur();
    await page.waitForFunction(() => !document.querySelector('tr[data-account="1050"] .error-text'));
    const { ok: list } = await host.invoke('list_accounts');
    assert.equal(list.find((a) => a.number === '1050').gifiCode, '1002');
    const deposits = 'Deposits in Canadian banks and institutions – Canadian currency';
    assert.deepEqual(await codeText(row), { text: deposits, title: deposits, follows: false });

    await row.getByRole('button', { name: 'Make inactive' }).click();
    await row.getByText('Stripe Clearing (inactive)').waitFor();
    await screenshot(page, 'accounts.png');
    await row.getByRole('button', { name: 'Make active' }).click();
    await row.getByRole('button', { name: 'Make inactive' }).waitFor();
  }));

test('a monthly recurring entry is set up and posted from the Home due panel', () =>
  withCompany(async (host, page) => {
    const calls = await answerYes(page);
    await page.goto(`${host.url}/journal/recurring`);
    await page.getByText('No recurring entries yet.').waitFor();
    await page.getByRole('link', { name: 'New recurring entry' }).click();
    await page.getByRole('heading', { name: 'New Recurring Entry' }).waitFor();
    assert.equal((await helpButton(page)).href, '/help/recurring-entries');
    assert.equal(await page.getByLabel('Repeats').inputValue(), 'monthly');
    assert.equal(await page.getByLabel('Memo').getAttribute('placeholder'), 'e.g. Rent');
    await page.getByText('Nothing is posted now.', { exact: false }).waitFor();
    await page.getByLabel('Memo').fill('Office rent');
    await fillLine(page, 1, '6100 · Rent', '1200');
    await fillLine(page, 2, '1010 · Chequing Account', '', '1200');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByRole('heading', { name: 'Recurring Entries', exact: true }).waitFor();
    assert.equal(calls.find((c) => c.cmd === 'create_recurring').args.input.startDate, localToday());
    const row = page.getByRole('row').filter({ hasText: 'Office rent' }).filter({ hasText: 'Every month' });
    await row.waitFor();
    await row.getByText('6100 · Rent, 1010 · Chequing Account').waitFor();
    await page.getByRole('region', { name: 'Recurring entries due' }).waitFor();
    await screenshot(page, 'recurring.png');

    // Home shows it due; Post posts it and it leaves the panel.
    await page.goto(host.url);
    const panel = page.getByRole('region', { name: 'Recurring entries due' });
    await panel.getByText('Office rent').waitFor();
    await panel.getByText('$1,200.00').waitFor();
    assert.equal(await panel.getByRole('button', { name: /^Post all/ }).count(), 0);
    await screenshot(page, 'home-due-panel.png');
    await panel.getByRole('button', { name: 'Post', exact: true }).click();
    await panel.waitFor({ state: 'detached' });
    const posted = calls.find((c) => c.cmd === 'post_recurring_as_is');
    assert.equal(posted.args.ids.length, 1);
    const { ok: entries } = await host.invoke('list_journal_entries', { from: localToday(), to: localToday() });
    assert.equal(entries.length, 1);
    assert.equal(entries[0].memo, 'Office rent');

    // Stop asks, then removes it.
    await page.goto(`${host.url}/journal/recurring`);
    await row.getByRole('button', { name: 'Stop' }).click();
    await page.getByText('No recurring entries yet.').waitFor();
    assert.ok(
      calls.some(
        (c) =>
          c.cmd === 'plugin:dialog|message' &&
          c.args.message === 'Stop Office rent? Entries already posted from it stay in the journal.'
      )
    );
  }));

test('two due entries offer Post all; a refused post stays with its message', () =>
  withCompany(async (host, page) => {
    const ids = { rent: await accountId(host, '6100'), bank: await accountId(host, '1010') };
    const lines = [
      { accountId: ids.rent, description: '', debitCents: 10000, creditCents: 0 },
      { accountId: ids.bank, description: '', debitCents: 0, creditCents: 10000 }
    ];
    for (const memo of ['Loan payment', 'Parking'])
      await host.invoke('create_recurring', {
        input: { memo, frequency: 'monthly', startDate: '2026-01-10', endDate: null, lines }
      });
    await host.invoke('set_locked_through', { date: '2026-01-31' });
    await scriptCommands(page);
    await page.goto(host.url);
    const panel = page.getByRole('region', { name: 'Recurring entries due' });
    await panel.getByRole('button', { name: 'Post all 2' }).click();
    await panel.locator('.error-text').waitFor();
    await expectRedText(page, await panel.locator('.error-text').textContent());
    await panel.getByText('Loan payment').waitFor();
    await panel.getByText('Parking').waitFor();

    // Skip asks first; an entry whose next date is still past stays, with that date.
    await host.invoke('set_locked_through', { date: null });
    await page.unroute('**/__invoke');
    const calls = await answerYes(page);
    const parking = panel.getByRole('listitem').filter({ hasText: 'Parking' });
    await parking.getByRole('button', { name: 'Skip' }).click();
    await parking.getByText('February 10, 2026').waitFor();
    assert.ok(
      calls.some(
        (c) =>
          c.cmd === 'plugin:dialog|message' &&
          c.args.message === 'Skip Parking for January 10, 2026? Nothing is posted for that date.'
      )
    );

    // Change and post opens the form filled from the recurring entry.
    await panel
      .getByRole('listitem')
      .filter({ hasText: 'Loan payment' })
      .getByRole('link', { name: 'Change and post' })
      .click();
    await page.getByRole('heading', { name: 'Post Recurring Entry' }).waitFor();
    await page.waitForFunction(() => document.querySelector('[aria-label="Debit of line 1"]')?.value === '100.00');
    assert.equal(await page.getByLabel('Date').inputValue(), '2026-01-10');
    assert.equal(await page.getByLabel('Repeats').count(), 0);
    await page.getByLabel('Debit of line 1').fill('120');
    await page.getByLabel('Credit of line 2').fill('120');
    await page.getByRole('button', { name: 'Post entry' }).click();
    await page.getByRole('heading', { name: 'Recurring Entries', exact: true }).waitFor();
    const posted = calls.find((c) => c.cmd === 'post_recurring');
    assert.equal(posted.args.entry.lines[0].debitCents, 12000);
    await page
      .getByRole('region', { name: 'Recurring entries due' })
      .getByRole('listitem')
      .filter({ hasText: 'Loan payment' })
      .getByText('February 10, 2026')
      .waitFor();
  }));

test('a bank account is reconciled to a difference of $0.00 and finished', () =>
  withCompany(async (host, page) => {
    const calls = await answerYes(page);
    const ids = {
      bank: await accountId(host, '1010'),
      sales: await accountId(host, '4000'),
      rent: await accountId(host, '6100')
    };
    const entry = (date, memo, debit, credit, amount) => ({
      entry: {
        date,
        memo,
        lines: [
          { accountId: debit, description: '', debitCents: amount, creditCents: 0 },
          { accountId: credit, description: '', debitCents: 0, creditCents: amount }
        ]
      }
    });
    await host.invoke('post_journal_entry', entry('2026-01-05', 'Deposit', ids.bank, ids.sales, 100000));
    await host.invoke('post_journal_entry', entry('2026-01-20', 'Cheque 101', ids.rent, ids.bank, 40000));
    await host.invoke('post_journal_entry', entry('2026-01-28', 'Cheque 102', ids.rent, ids.bank, 5000));

    await page.goto(`${host.url}/reconcile`);
    await page.getByRole('heading', { name: 'Reconcile Accounts' }).waitFor();
    await page.getByText('Not reconciled yet.', { exact: false }).waitFor();
    assert.equal(await page.getByLabel('Account').inputValue(), String(ids.bank));
    await page.getByLabel('Statement date').fill('2026-01-31');
    await page.getByLabel('Ending balance').fill('abc');
    await page.getByRole('button', { name: 'Start reconciling' }).click();
    await expectRedText(page, "Enter the statement's ending balance like 1234.56.");
    assert.equal(calls.filter((c) => c.cmd === 'start_reconciliation').length, 0);
    await page.getByLabel('Ending balance').fill('587.50');
    await screenshot(page, 'reconcile-chooser.png');
    await page.getByRole('button', { name: 'Start reconciling' }).click();

    await page.getByRole('heading', { name: '1010 · Chequing Account' }).waitFor();
    assert.deepEqual(await helpButton(page), { href: '/help/reconciling', text: '? Help with reconciling' });
    await page.getByText('Harbour Books · statement dated January 31, 2026').waitFor();
    for (const label of ['Deposit', 'Cheque 101']) {
      await page.getByLabel(`On the statement: ${label}`).click();
      await page.locator('tr.ticked', { hasText: label }).waitFor();
    }
    await page.locator('.gl-tile', { hasText: 'Difference' }).getByText('($12.50)').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Finish' }).isDisabled(), true);

    // The monthly fee is added and ticked in one step.
    await page.getByRole('button', { name: 'Add a fee, charge or interest' }).click();
    const form = page.getByRole('form', { name: 'Add a fee, charge or interest' });
    assert.equal(await form.getByLabel('Date').inputValue(), '2026-01-31');
    await form.getByLabel('Amount').fill('0');
    await form.getByRole('button', { name: 'Add and tick' }).click();
    await expectRedText(page, 'Enter the amount like 12.50.');
    await form.getByLabel('Amount').fill('12.50');
    await form.getByLabel('Description').fill('Monthly fee');
    await form.getByRole('button', { name: 'Add and tick' }).click();
    await form.waitFor({ state: 'detached' });
    const adjustment = calls.find((c) => c.cmd === 'add_reconciliation_adjustment');
    assert.deepEqual(adjustment.args.input, {
      date: '2026-01-31',
      accountId: await accountId(host, '6150'),
      amountCents: -1250,
      memo: 'Monthly fee'
    });
    const difference = page.locator('.gl-tile', { hasText: 'Difference' });
    await difference.getByText('$0.00').waitFor();
    assert.equal(await difference.locator('.figure').evaluate((el) => getComputedStyle(el).color), 'rgb(21, 128, 61)');
    await page.getByText('It balances.').waitFor();
    await screenshot(page, 'reconcile-draft.png');

    // The bar repeats the totals once the tiles scroll away.
    await page.setViewportSize({ width: 1280, height: 300 });
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await page.locator('.gl-sticky').waitFor();
    await page.setViewportSize({ width: 1280, height: 800 });

    // Changing the statement checks the balance first.
    await page.locator('.gl-tile', { hasText: 'Statement balance' }).getByRole('button', { name: 'Change' }).click();
    const statement = page.getByRole('form', { name: 'Change the statement' });
    assert.equal(await statement.getByLabel('Ending balance').inputValue(), '587.50');
    await statement.getByLabel('Ending balance').fill('5.875');
    await statement.getByRole('button', { name: 'Save' }).click();
    await expectRedText(page, 'Enter the balance like 1234.56.');
    await statement.getByRole('button', { name: 'Cancel' }).click();

    // Tick all shown with the filter on ticks the rest in one call; untick it again.
    await page.getByLabel('Show only entries not ticked yet').check();
    assert.equal(await page.getByRole('row').filter({ hasText: 'January 5, 2026' }).count(), 0);
    await page.getByRole('button', { name: 'Tick all shown', exact: true }).click();
    await page.getByText('None.').waitFor();
    await page.getByLabel('Show only entries not ticked yet').uncheck();
    await page.getByLabel('On the statement: Cheque 102').click();
    await page.locator('tr:not(.ticked)', { hasText: 'Cheque 102' }).waitFor();

    await page.getByRole('button', { name: 'Finish' }).click();
    await page.getByRole('button', { name: 'Print' }).waitFor();
    // Undo reopens it as it was; finish it again.
    await page.getByRole('button', { name: 'Undo' }).click();
    await page.getByRole('button', { name: 'Finish' }).click();
    await page.getByRole('button', { name: 'Print' }).waitFor();
    await page.getByRole('heading', { name: 'Outstanding at January 31, 2026' }).waitFor();
    await page.getByRole('row').filter({ hasText: 'Cheque 102' }).waitFor();
    await page.getByRole('button', { name: 'Undo' }).waitFor();
    await page.evaluate(() => window.scrollTo(0, 0));
    await screenshot(page, 'reconcile-finished.png');

    await page.getByRole('link', { name: '← Reconcile Accounts' }).click();
    await page.getByText('Last reconciled to January 31, 2026, with a statement balance of $587.50.').waitFor();
    await page.getByRole('link', { name: 'January 31, 2026' }).waitFor();
  }));

test("owner's draws post a debit to drawings and a credit to the chosen account", () =>
  withCompany(async (host, page) => {
    let drawn = [];
    const calls = await scriptCommands(page, {
      general_ledger: () => ({ ok: drawn.length ? [{ lines: drawn }] : [] })
    });
    await page.goto(`${host.url}/owner-draws`);
    await page.getByRole('heading', { name: "Owner's Draws" }).waitFor();
    await page.getByText('None yet.').waitFor();
    const form = page.getByRole('form', { name: 'Record a draw' });
    assert.equal(await form.getByRole('button', { name: 'Record draw' }).isDisabled(), true);
    await form.getByLabel('Amount').fill('250');
    drawn = [
      {
        entryId: 1,
        date: '2026-06-01',
        memo: "Owner's draw",
        description: "Owner's draw",
        source: 'manual',
        debitCents: 25000,
        creditCents: 0,
        balanceCents: 25000
      }
    ];
    await form.getByRole('button', { name: 'Record draw' }).click();
    await page.getByText('Recorded a draw of $250.00.').waitFor();
    await page.getByText('June 1, 2026').waitFor();
    const [debit, credit] = calls.find((c) => c.cmd === 'post_journal_entry').args.entry.lines;
    assert.deepEqual(
      [debit.accountId, debit.debitCents, credit.accountId, credit.creditCents],
      [await accountId(host, '3200'), 25000, await accountId(host, '1010'), 25000]
    );
    assert.equal(debit.description, "Owner's draw");
    assert.equal(await form.getByLabel('Amount').inputValue(), '');
    await screenshot(page, 'owner-draws.png');
  }));

test('a sole proprietor sets the T2125 lines of income accounts; others keep GIFI codes', () =>
  withCompany(async (host, page) => {
    const saved = await host.invoke('update_company_details', {
      details: { name: 'Harbour Books', fiscalYearStartMonth: 1, businessStructure: 'sole_proprietorship' }
    });
    assert.ok(saved.ok, JSON.stringify(saved));
    const calls = await scriptCommands(page);
    await page.goto(`${host.url}/accounts`);
    await page
      .getByText("Each income and expense account has the T2125 line it's reported on.", { exact: false })
      .waitFor();
    const { ok: before } = await host.invoke('list_accounts');
    const rent = before.find((a) => a.number === '6100');
    const field = page.getByLabel('T2125 line for 6100 Rent');
    assert.equal(await field.getAttribute('placeholder'), rent.t2125Effective ?? 'T2125');
    assert.equal(await field.inputValue(), '');
    await page.getByLabel('GIFI code for 1010 Chequing Account').waitFor();
    assert.equal(await page.getByText(/active accounts? ha(s|ve) no GIFI code/).count(), 0);

    const rentRow = page.locator('tr[data-account="6100"]');
    const followed = await codeText(rentRow);
    assert.ok(followed.text && followed.title === followed.text && followed.follows, JSON.stringify(followed));
    const lines = await suggestions(field);
    assert.equal(lines.length, 22);
    assert.deepEqual(lines.at(-1), ['0000', 'Leave off the T2125']);
    const costs = await suggestions(page.getByLabel('T2125 line for 5000 Purchases'));
    assert.deepEqual(
      costs.map(([line]) => line),
      ['8320', '8340', '8360', '8450', '8500', '0000']
    );
    assert.equal(costs[4][1], 'Year-end inventory adjustment (uses opening and closing inventory)');
    assert.equal((await suggestions(page.getByLabel('GIFI code for 1010 Chequing Account')))[0][0], '1000');

    await field.fill(' 0000 ');
    await field.blur();
    await page.waitForFunction(
      () => document.querySelector('[aria-label="T2125 line for 6100 Rent"]')?.placeholder === '0000'
    );
    assert.deepEqual(await codeText(rentRow), {
      text: 'Leave off the T2125',
      title: 'Leave off the T2125',
      follows: false
    });
    assert.deepEqual(calls.find((c) => c.cmd === 'set_account_t2125').args, { accountId: rent.id, line: '0000' });
    await field.blur();
    assert.equal(calls.filter((c) => c.cmd === 'set_account_t2125').length, 1);
  }));
