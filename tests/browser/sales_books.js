// The sales screens' set-up: a company that invoices with GST/HST, its customers and
// documents made through the commands, a page on a fixed day in Toronto, and the PDF tools.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before } from 'node:test';
import { startFakeStripe } from './fake_stripe.js';
import { artifactPath } from './books.js';
import { launchBrowser, newContext, startHost } from './harness.js';

export const fixedNow = new Date('2026-06-30T12:00:00-04:00');
export const companyName = 'Harbour Web Studio';
// A test-mode key in Stripe's form; the fake accepts any key.
export const testKey = 'rk_test_' + 'FAKEKEY'.padEnd(24, '0');

export async function ok(host, cmd, args = {}) {
  const answer = await host.invoke(cmd, args);
  assert.ok(!('err' in answer), `${cmd}: ${answer.err}`);
  return answer.ok;
}

export async function salesCompany(host) {
  const made = await ok(host, 'create_company', {
    name: companyName,
    fiscalYearStartMonth: 1,
    modules: ['sales', 'sales_tax']
  });
  const info = await ok(host, 'open_company', { file: made.file });
  await ok(host, 'update_company_details', {
    details: {
      name: info.name,
      fiscalYearStartMonth: 1,
      legalName: 'Harbour Web Studio Inc.',
      addressLine1: '12 Water Street',
      city: 'Halifax',
      province: 'NS',
      postalCode: 'B3H 1A1',
      phone: '902-555-0100',
      email: 'hello@harbourweb.ca',
      website: 'harbourweb.ca',
      gstHstNumber: '123456789 RT0001'
    }
  });
  await ok(host, 'finish_setup');
  const accounts = await ok(host, 'list_accounts');
  const id = Object.fromEntries(accounts.map((a) => [a.number, a.id]));
  const codes = await ok(host, 'list_tax_codes', { date: '2026-06-30' });
  const tax = Object.fromEntries(codes.map((c) => [c.code, c.id]));
  return { id, tax };
}

export async function customer(host, name, changes = {}) {
  return ok(host, 'save_customer', {
    customer: {
      id: null,
      name,
      termsDays: 30,
      isActive: true,
      email: `${name.split(' ')[0].toLowerCase()}@example.ca`,
      ...changes
    }
  });
}

// A posted document of one untaxed line on 4000.
export async function postInvoice(
  host,
  books,
  customerId,
  cents,
  { date = '2026-05-01', due = '2026-05-31', isCredit = false } = {}
) {
  return ok(host, 'save_invoice', {
    invoice: {
      id: null,
      customerId,
      invoiceDate: date,
      dueDate: due,
      memo: '',
      isCredit,
      lines: [
        { accountId: books.id['4000'], description: 'Work', quantity: 100, unitPriceCents: cents, taxCodeId: null }
      ]
    },
    post: true
  });
}

// One browser for the file; each test gets a host (with a fake Stripe when asked) and a page.
export function salesSuite() {
  let browser;
  before(async () => (browser = await launchBrowser()));
  after(async () => browser?.close());
  return async function withSales(fn, { stripe = false } = {}) {
    const fake = stripe ? await startFakeStripe() : null;
    const host = await startHost({ args: fake ? ['--stripe-base', fake.base, '--request-limit-ms', '5000'] : [] });
    const context = await newContext(browser, {
      viewport: { width: 1280, height: 800 },
      timezoneId: 'America/Toronto'
    });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: host.url });
    const page = await context.newPage();
    page.setDefaultTimeout(8000);
    page.on('pageerror', (e) => console.error('page error:', e));
    await page.clock.setFixedTime(fixedNow);
    try {
      const books = await salesCompany(host);
      await fn({ host, page, books, fake, go: (route) => page.goto(`${host.url}${route}`) });
    } finally {
      await context.close();
      await host.stop();
      await fake?.stop();
    }
  };
}

// The page printed as letter-size paper, saved among the artifacts; answers the file's path.
export async function printToPdf(page, name) {
  const file = artifactPath(name);
  await page.pdf({ path: file, format: 'Letter', printBackground: true });
  return file;
}

export const pdfText = (file) => execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });

// The QR codes found on the PDF's first page, rendered at 200 dpi.
export function qrCodesIn(file) {
  const png = file.replace(/\.pdf$/u, '');
  execFileSync('pdftoppm', ['-png', '-r', '200', '-f', '1', '-l', '1', '-singlefile', file, png]);
  return execFileSync('zbarimg', ['--quiet', '--raw', `${png}.png`], { encoding: 'utf8' })
    .split('\n')
    .filter(Boolean);
}

// Where each text first stands in the text, checked to come in this order.
export function assertInOrder(text, parts) {
  let at = -1;
  for (const part of parts) {
    const found = text.indexOf(part, at + 1);
    assert.ok(found > at, `"${part}" should follow the earlier parts in:\n${text}`);
    at = found;
  }
}

// The shell's confirmation questions the page asked, in order.
export async function questions(host) {
  const calls = await (await fetch(`${host.url}/__calls`)).json();
  return calls.filter((c) => c.cmd === 'plugin:dialog|message').map((c) => c.args.message);
}

// A mail link's parts, decoded.
export function mailParts(href) {
  assert.match(href, /^mailto:/u);
  const [address, query] = href.slice('mailto:'.length).split('?');
  const params = new URLSearchParams(query.replaceAll('+', '%2B'));
  return { address: decodeURIComponent(address), subject: params.get('subject'), body: params.get('body') };
}

// Waits until the choice shows an option matching the text or pattern (lists arrive late).
export async function expectChosen(select, pattern) {
  await select.locator('option:checked', { hasText: pattern }).waitFor({ state: 'attached' });
}

// A field by its exact label.
export const field = (page, label) => page.getByLabel(label, { exact: true });
