// Shared set-up of the browser tests: a test host with a fresh data folder, and Debian's
// Chromium driven by playwright-core.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
export const artifacts = path.join(here, 'artifacts');
// The test host serves only calls posted as JSON.
const json = { 'content-type': 'application/json' };

function findChromium() {
  if (process.env.CHROMIUM && existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return found;
    } catch {
      // not on PATH
    }
  }
  return '/usr/bin/chromium';
}

// Canadian English, as the window's web view. Debian's Chromium carries only its en-US
// interface, whose date fields read MM/DD/YYYY; the switch lets the fields follow the page's
// own language (en-CA), so they show and take YYYY-MM-DD as in the window.
export async function launchBrowser() {
  const args = ['--enable-blink-features=LangAttributeAwareFormControlUI'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

export const locale = 'en-CA';

// Chromium settles a date field's language when the field is made, and the pages make theirs
// in a template, away from the page's lang: made again once in the page, they follow it.
function dateFieldsFollowThePage() {
  const remake = (input) => {
    if (input.dataset.remade) return;
    input.dataset.remade = '1';
    input.type = 'text';
    input.type = 'date';
  };
  new MutationObserver((changes) => {
    for (const change of changes)
      for (const node of change.addedNodes) {
        if (!(node instanceof Element)) continue;
        if (node.matches('input[type=date]')) remake(node);
        node.querySelectorAll('input[type=date]').forEach(remake);
      }
  }).observe(document, { childList: true, subtree: true });
}

// A browser context as the window's web view: Canadian English, date fields included.
export async function newContext(browser, options) {
  const context = await browser.newContext({ locale, ...options });
  await context.addInitScript(dateFieldsFollowThePage);
  return context;
}

// A test host on a free port with its own HOME and data folder; args are its test switches.
export async function startHost({ args = [] } = {}) {
  const exe = process.env.BEXLOR_TESTHOST ?? path.join(root, 'out', 'bexlor-testhost');
  const home = mkdtempSync(path.join(tmpdir(), 'bexlor-browser-'));
  mkdirSync(path.join(home, 'Documents'));
  const child = spawn(exe, ['--port', '0', ...args], {
    env: {
      PATH: process.env.PATH,
      HOME: home,
      XDG_DATA_HOME: path.join(home, 'data'),
      XDG_DOCUMENTS_DIR: path.join(home, 'Documents'),
      LANG: 'C.UTF-8',
      // Local dates follow the test's time zone when it sets one.
      ...(process.env.TZ ? { TZ: process.env.TZ } : {})
    },
    stdio: ['ignore', 'pipe', 'inherit']
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the test host did not start')), 10000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`the test host ended with ${code}`)));
  });
  const invoke = async (cmd, args = {}) => {
    const response = await fetch(`${url}/__invoke`, {
      method: 'POST',
      headers: json,
      body: JSON.stringify({ cmd, args })
    });
    return response.json();
  };
  return {
    url,
    home,
    invoke,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
      rmSync(home, { recursive: true, force: true });
    }
  };
}

// A fresh page (fresh local storage) at 1280 by 800, the window's size.
export async function newPage(browser) {
  const context = await newContext(browser, { viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(8000);
  page.on('pageerror', (e) => console.error('page error:', e));
  return page;
}

// Answers chosen commands in place of the host, e.g. { open_company: { err: 'text' } };
// every other call goes through. Records every call in the returned list.
export async function scriptCommands(page, answers = {}) {
  const calls = [];
  await page.route('**/__invoke', async (route) => {
    const call = JSON.parse(route.request().postData() ?? '{}');
    calls.push(call);
    const answer = answers[call.cmd];
    if (answer === undefined) return route.fallback();
    const body = typeof answer === 'function' ? answer(call) : answer;
    if (body === undefined) return route.fallback();
    return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(body) });
  });
  return calls;
}

export async function screenshot(page, name) {
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: path.join(artifacts, name) });
}

// The colour the pages use for failure texts.
export const red = 'rgb(220, 38, 38)';

export async function expectRedText(page, text) {
  const locator = page.getByText(text, { exact: true });
  await locator.waitFor({ state: 'visible', timeout: 5000 });
  const colour = await locator.evaluate((el) => getComputedStyle(el).color);
  if (colour !== red) throw new Error(`"${text}" is shown in ${colour}, not red`);
  return locator;
}

// One browser for a file's tests, closed after them. Answers `withHost(fn, prepare)`: each call
// gets a fresh host and page (prepare runs first, when given), both closed after it.
export function browserSuite() {
  let browser;
  before(async () => (browser = await launchBrowser()));
  after(async () => browser?.close());
  return async function withHost(fn, prepare) {
    const host = await startHost();
    const page = await newPage(browser);
    try {
      if (prepare) await prepare(host, page);
      await fn(host, page);
    } finally {
      await page.context().close();
      await host.stop();
    }
  };
}

// A command's result through the host; a failure fails the test.
export async function invokeOk(host, cmd, args = {}) {
  const answer = await host.invoke(cmd, args);
  assert.ok(!('err' in answer), `${cmd}: ${answer.err}`);
  return answer.ok;
}

// A company made and opened through the host's commands; set up unless told otherwise.
export async function openCompany(host, name, { modules = [], setUp = true } = {}) {
  const made = await host.invoke('create_company', { name, fiscalYearStartMonth: 1, modules });
  assert.ok(made.ok, JSON.stringify(made));
  const opened = await host.invoke('open_company', { file: made.ok.file });
  assert.ok(opened.ok, JSON.stringify(opened));
  if (setUp) await host.invoke('finish_setup');
  return made.ok;
}

// Sets the UTC time ("YYYY-MM-DD HH:MM:SS") the host's SQLite takes as now; null for the real clock.
export async function setHostClock(host, now) {
  const response = await fetch(`${host.url}/__clock`, { method: 'POST', headers: json, body: JSON.stringify({ now }) });
  assert.equal(response.status, 200);
}

// The test host's scripted shell answers and the shell calls it received.
export const scriptShell = (host, cmd, answer) =>
  fetch(`${host.url}/__script`, { method: 'POST', headers: json, body: JSON.stringify({ cmd, answer }) });
export const shellCalls = async (host) => (await fetch(`${host.url}/__calls`)).json();
