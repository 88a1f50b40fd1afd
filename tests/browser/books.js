// A company with half a year of entries, posted through the commands, for the report,
// tax-schedule and GST/HST screens. The pages run on a fixed day: June 30, 2026, in Toronto.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { artifacts, newContext } from './harness.js';

export const companyName = 'Maple & Birch, Ltd.';
export const fixedNow = new Date('2026-06-30T12:00:00-04:00');

async function ok(host, cmd, args = {}) {
  const answer = await host.invoke(cmd, args);
  assert.ok(!('err' in answer), `${cmd}: ${answer.err}`);
  return answer.ok;
}

export async function makeBooks(host, { structure = null, startMonth = 1 } = {}) {
  const created = await ok(host, 'create_company', {
    name: companyName,
    fiscalYearStartMonth: startMonth,
    modules: ['sales_tax']
  });
  const info = await ok(host, 'open_company', { file: created.file });
  if (structure) {
    const { name, fiscalYearStartMonth } = info;
    await ok(host, 'update_company_details', { details: { name, fiscalYearStartMonth, businessStructure: structure } });
  }
  await ok(host, 'finish_setup');
  const accounts = await ok(host, 'list_accounts');
  const id = Object.fromEntries(accounts.map((a) => [a.number, a.id]));
  const post = (date, memo, lines) =>
    ok(host, 'post_journal_entry', {
      entry: {
        date,
        memo,
        lines: lines.map(([number, debitCents, creditCents, description = '']) => ({
          accountId: id[number],
          description,
          debitCents,
          creditCents
        }))
      }
    });
  await post('2025-11-15', "Owner's investment", [
    ['1010', 1000000, 0],
    ['3000', 0, 1000000]
  ]);
  await post('2025-12-10', 'Sale, December', [
    ['1010', 226000, 0],
    ['4000', 0, 200000],
    ['2100', 0, 26000]
  ]);
  await post('2026-01-20', 'Consulting, January "rush"', [
    ['1100', 565000, 0],
    ['4000', 0, 500000, 'Design, phase 1'],
    ['2100', 0, 65000]
  ]);
  await post('2026-02-10', 'Rent February', [
    ['6100', 150000, 0],
    ['2110', 19500, 0],
    ['1010', 0, 169500]
  ]);
  await post('2026-03-05', 'Customer payment', [
    ['1010', 565000, 0],
    ['1100', 0, 565000]
  ]);
  await post('2026-04-12', 'Office supplies', [
    ['6170', 20000, 0],
    ['2110', 2600, 0],
    ['2400', 0, 22600]
  ]);
  await post('2026-05-31', 'Bank charges', [
    ['6150', 1234, 0],
    ['1010', 0, 1234]
  ]);
  return { id, post };
}

// A page at the window's size on the fixed day, with the clipboard allowed.
export async function openPage(browser, host, route, now = fixedNow) {
  const context = await newContext(browser, { viewport: { width: 1280, height: 800 }, timezoneId: 'America/Toronto' });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: host.url });
  const page = await context.newPage();
  page.setDefaultTimeout(8000);
  page.on('pageerror', (e) => console.error('page error:', e));
  await page.clock.setFixedTime(now);
  await page.goto(`${host.url}${route}`);
  return page;
}

export async function scriptSave(host, chosen) {
  const response = await fetch(`${host.url}/__script`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ cmd: 'plugin:dialog|save', answer: { ok: chosen } })
  });
  assert.equal(response.status, 200);
}

export async function shellCalls(host, cmd) {
  const calls = await (await fetch(`${host.url}/__calls`)).json();
  return calls.filter((c) => c.cmd === cmd);
}

// The bytes a saved export must hold: the byte-order mark and CR LF after every line.
export function expectFile(file, lines) {
  const bytes = readFileSync(file);
  const expected = Buffer.concat([
    Buffer.from([0xef, 0xbb, 0xbf]),
    Buffer.from(lines.map((l) => l + '\r\n').join(''), 'utf8')
  ]);
  assert.equal(bytes.toString('utf8'), expected.toString('utf8'));
  assert.ok(bytes.equals(expected), 'byte for byte');
}

export function artifactPath(name) {
  mkdirSync(artifacts, { recursive: true });
  return path.join(artifacts, name);
}
