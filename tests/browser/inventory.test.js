// The inventory screens: items, a stock count from its form to its printed page and void, and
// the purchases report.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { artifactPath } from './books.js';
import { browserSuite, openCompany, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

async function ok(host, cmd, args = {}) {
  const answer = await host.invoke(cmd, args);
  assert.ok(!('err' in answer), `${cmd}: ${answer.err}`);
  return answer.ok;
}

// A shop whose books hold $5,000.00 of stock, and ten gadgets bought for $25.00 in 2025.
async function shop(host) {
  await openCompany(host, 'Shelf Goods', { modules: ['purchases', 'inventory'] });
  const accounts = await ok(host, 'list_accounts');
  const id = Object.fromEntries(accounts.map((a) => [a.number, a.id]));
  await ok(host, 'post_journal_entry', {
    entry: {
      date: '2025-06-01',
      memo: 'Opening stock',
      lines: [
        { accountId: id['1200'], description: '', debitCents: 500000, creditCents: 0 },
        { accountId: id['3000'], description: '', debitCents: 0, creditCents: 500000 }
      ]
    }
  });
  const vendor = await ok(host, 'save_vendor', { vendor: { name: 'Acme Supply', termsDays: 30, isActive: true } });
  const gadget = await ok(host, 'save_inventory_item', { item: { name: 'Gadget', sku: 'G-1', isActive: true } });
  await ok(host, 'save_bill', {
    bill: {
      vendorId: vendor,
      billDate: '2025-09-10',
      dueDate: '2025-10-10',
      lines: [{ accountId: id['5000'], amountCents: 2500, itemId: gadget, quantity: 1000 }]
    },
    post: true
  });
  return { id, gadget };
}

test('items are added, made inactive and shown again by the box', () =>
  withHost(async (host, page) => {
    await shop(host);
    await page.goto(`${host.url}/inventory`);
    await page.getByRole('heading', { name: 'Inventory Items' }).waitFor();
    await page.getByRole('button', { name: 'New item' }).click();
    assert.equal(await page.getByLabel('Active', { exact: true }).count(), 0);
    await page.getByLabel('Name', { exact: true }).fill('Widget');
    await page.getByLabel('Code / SKU').fill('  ');
    await page.getByLabel('Category').fill('Hardware');
    assert.match(await page.getByLabel('Account on bills').locator('option:checked').innerText(), /^5000 · /u);
    await page.getByRole('button', { name: 'Save item' }).click();
    const widget = page.getByRole('row').filter({ hasText: 'Widget' });
    await widget.waitFor();
    assert.equal(await page.getByRole('row').filter({ hasText: 'Gadget' }).getByText('$2.50').count(), 1);
    await screenshot(page, 'inventory-items.png');

    await widget.getByRole('button', { name: 'Widget' }).click();
    await page.getByText('Inactive items are hidden on bills. Their history is kept.').waitFor();
    await page.getByLabel('Active', { exact: true }).uncheck();
    await page.getByRole('button', { name: 'Save item' }).click();
    await widget.waitFor({ state: 'detached' });
    await page.getByLabel('Show inactive items (1)').check();
    await page.getByRole('row').filter({ hasText: 'Widget' }).getByText('(inactive)').waitFor();
    const items = await ok(host, 'list_inventory_items');
    assert.deepEqual(
      items.map((i) => [i.name, i.sku, i.category, i.isActive]),
      [
        ['Gadget', 'G-1', null, true],
        ['Widget', null, 'Hardware', false]
      ]
    );
    await screenshot(page, 'inventory-items-inactive.png');
  }));

test('a count is proposed at year-end, confirmed, posted, printed and voided', () =>
  withHost(async (host, page) => {
    await shop(host);
    // Every confirmation is answered with its OK button.
    const calls = await scriptCommands(page, {
      'plugin:dialog|message': (call) => ({ ok: call.args.buttons?.OkCancelCustom?.[0] ?? true })
    });
    await page.clock.setFixedTime(new Date('2026-02-15T12:00:00'));
    await page.goto(`${host.url}/inventory/counts/new`);
    await page.getByRole('heading', { name: 'New stock count' }).waitFor();
    assert.equal(await page.getByLabel('Date', { exact: true }).inputValue(), '2025-12-31');
    await page.getByText('In your books on December 31, 2025: $5,000.00').waitFor();
    assert.equal(await page.getByLabel('Unit cost 1').inputValue(), '2.50');
    await page.getByLabel('Quantity 1').fill('8');
    await page.getByRole('button', { name: '+ Add line' }).click();
    await page.getByLabel('Description 2').fill('Shelf stock');
    await page.getByLabel('Value 2').fill('5,100.00');
    await page.getByText('Adjustment: $120.00').waitFor();
    assert.equal(await page.locator('[data-total]').innerText(), '$5,120.00');
    await screenshot(page, 'inventory-count-new.png');

    await page.getByRole('button', { name: 'Post count' }).click();
    await page.getByRole('heading', { name: 'Stock count on December 31, 2025' }).waitFor();
    const asked = calls.filter((c) => c.cmd === 'plugin:dialog|message').map((c) => c.args.message);
    assert.deepEqual(asked, [
      'Posting raises Inventory from $5,000.00 to $5,120.00, with the difference going to cost of sales. Post the count?'
    ]);
    const row = (label) => page.getByRole('row').filter({ hasText: label }).locator('td.num').innerText();
    assert.equal(await row('Counted value'), '$5,120.00');
    assert.equal(await row('Inventory in the books before the count'), '$5,000.00');
    assert.equal(await row('Adjustment posted'), '$120.00');

    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.getByRole('button', { name: 'Void count' }).isVisible(), false);
    assert.equal(await page.getByRole('navigation', { name: 'Main' }).isVisible(), false);
    await screenshot(page, 'inventory-count-print.png');
    await page.pdf({ path: artifactPath('inventory-count.pdf'), format: 'Letter', printBackground: true });
    assert.equal(readFileSync(artifactPath('inventory-count.pdf')).subarray(0, 5).toString(), '%PDF-');
    await page.emulateMedia({ media: 'screen' });

    await page.getByRole('button', { name: 'Void count' }).click();
    await page.getByText('This count was voided and its adjustment reversed.').waitFor();
    assert.equal(
      calls.filter((c) => c.cmd === 'plugin:dialog|message').at(-1).args.message,
      'Voiding reverses this count’s adjustment, so Inventory goes back to what it was before. Continue?'
    );
    assert.equal(await page.getByRole('button', { name: 'Void count' }).count(), 0);
    assert.equal(await ok(host, 'inventory_book_value', { date: '2025-12-31' }), 500000);
    await screenshot(page, 'inventory-count-voided.png');
  }));

test('the purchases report splits by vendor and says when nothing was bought', () =>
  withHost(async (host, page) => {
    await shop(host);
    await page.clock.setFixedTime(new Date('2026-02-15T12:00:00'));
    await page.goto(`${host.url}/inventory/purchases`);
    await page.getByRole('heading', { name: 'Purchases by Item' }).waitFor();
    await page.getByText('No items were bought in this period.').waitFor();
    await page.getByRole('button', { name: 'Last fiscal year' }).click();
    const gadget = page.getByRole('row').filter({ hasText: 'G-1 · Gadget' });
    await gadget.waitFor();
    assert.deepEqual(await gadget.locator('td').allInnerTexts(), ['G-1 · Gadget', '', '10', '$25.00', '$2.50']);
    await page.getByLabel('By vendor').check();
    await page.getByRole('row').filter({ hasText: 'Acme Supply' }).waitFor();
    assert.equal(
      await page.getByRole('row').filter({ hasText: 'Total purchases' }).locator('td.num').innerText(),
      '$25.00'
    );
    await page.getByText('From posted bills, before tax. Credit notes for returns are subtracted.').waitFor();
    await screenshot(page, 'inventory-purchases.png');
  }));
