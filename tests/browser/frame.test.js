// The page shell: serving, start-up and its failure, titles, the chooser's first view.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSuite, expectRedText, screenshot, scriptCommands } from './harness.js';

const withHost = browserSuite();

test('every address is the page; the version file is exact', () =>
  withHost(async (host) => {
    const version = await fetch(`${host.url}/_app/version.json`);
    assert.equal(version.headers.get('content-type'), 'application/json');
    assert.equal(await version.text(), '{"version":"1797526910482"}');
    const index = await (await fetch(`${host.url}/index.html`)).text();
    const deep = await fetch(`${host.url}/sales/invoices/12`);
    assert.match(deep.headers.get('content-type'), /^text\/html/);
    assert.equal(await deep.text(), index);
  }));

test('a first start with no company shows the add-company form of the chooser', () =>
  withHost(async (host, page) => {
    await page.goto(`${host.url}/sales/invoices/12`);
    await page.getByRole('heading', { name: "Welcome! Let's set up your business" }).waitFor();
    assert.equal(await page.title(), 'Bexlor Accounting');
    assert.equal(await page.getByRole('button', { name: 'Back', exact: true }).count(), 0);
    for (const name of ['Restore from a backup', "Open a client's books", 'Try the demo'])
      assert.equal(await page.getByRole('button', { name }).count(), 1, name);
    const icon = await page.locator('link[rel="icon"]').getAttribute('href');
    assert.match(icon, /^data:image\/svg\+xml,/);
    assert.match(decodeURIComponent(icon), /<title>Bexlor Accounting<\/title>/);
    await screenshot(page, 'chooser-first-start.png');
  }));

test('a failed first start shows its message and tries again', () =>
  withHost(async (host, page) => {
    let failures = 1;
    await scriptCommands(page, {
      current_company: () => (failures-- > 0 ? { err: 'The company folder could not be read.' } : undefined)
    });
    await page.goto(host.url);
    await expectRedText(page, 'The company folder could not be read.');
    await page.getByRole('button', { name: 'Try again' }).click();
    await page.getByRole('heading', { name: "Welcome! Let's set up your business" }).waitFor();
  }));

test('a failing command shows its text unchanged, in red, where it happened', () =>
  withHost(async (host, page) => {
    const refusal = await host.invoke('create_company', {
      name: '   ',
      fiscalYearStartMonth: 1,
      modules: ['purchases']
    });
    assert.equal(typeof refusal.err, 'string');
    await page.goto(host.url);
    await page.getByLabel('Business name').fill('   ');
    await page.getByRole('button', { name: 'Set up company' }).click();
    await expectRedText(page, refusal.err);
    assert.equal(await page.getByLabel('Business name').inputValue(), '   ');

    await scriptCommands(page, { open_demo: { err: 'The demo could not be made: disk full.' } });
    await page.getByRole('button', { name: 'Try the demo' }).click();
    await expectRedText(page, 'The demo could not be made: disk full.');
    assert.equal(await page.getByText(refusal.err, { exact: true }).count(), 0, 'a new action clears the old message');
  }));
