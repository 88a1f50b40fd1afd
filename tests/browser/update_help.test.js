// The update banner against the scripted update checker, and the help reader.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSuite, openCompany, screenshot, scriptShell, shellCalls } from './harness.js';

const withHost = browserSuite();

const withSetUpCompany = (fn) => withHost(fn, (host) => openCompany(host, 'Tidewater'));

const script = scriptShell;
const offer = {
  rid: 7,
  currentVersion: '0.7.7',
  version: '0.8.0',
  date: null,
  body: 'Faster reports.\nNew T4 layout.'
};
const banner = (page) => page.locator('.banner.update');

// Holds the page's download call so the test can send its events one at a time, as the
// window's bridge does, then answers it.
async function holdDownload(page) {
  let release;
  const held = new Promise((resolve) => {
    page.route('**/__invoke', async (route) => {
      const call = JSON.parse(route.request().postData() ?? '{}');
      if (call.cmd !== 'plugin:updater|download_and_install') return route.fallback();
      release = (answer) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) });
      resolve(call);
    });
  });
  return { held, answer: (a) => release(a) };
}

const send = (page, channel, payload) => page.evaluate(([c, p]) => window.__bexlorEvent(c, p), [channel, payload]);

test('the banner counts 0 to 100 per cent for a download of known size, then restarts', () =>
  withSetUpCompany(async (host, page) => {
    await script(host, 'plugin:updater|check', { ok: offer });
    const download = await holdDownload(page);
    await page.goto(host.url);
    await banner(page).getByText('Version 0.8.0 is available.').waitFor();
    await banner(page).getByText("Installing it restarts the program. Everything you've entered is saved.").waitFor();
    const notes = await banner(page).locator('.notes').innerText();
    assert.equal(notes, 'Faster reports.\nNew T4 layout.');
    await screenshot(page, 'update-banner.png');

    await banner(page).getByRole('button', { name: 'Install and restart' }).click();
    const call = await download.held;
    assert.equal(call.args.rid, 7);
    const text = () => banner(page).locator('p').first().innerText();
    await send(page, call.args.channel, { event: 'Started', data: { contentLength: 200 * 4096 } });
    assert.equal(await text(), "Version 0.8.0 is available. Downloading… The program restarts when it's done.");
    assert.equal(await banner(page).getByRole('button').count(), 0);
    const seen = [];
    for (let i = 1; i <= 200; i++) {
      await send(page, call.args.channel, { event: 'Progress', data: { chunkLength: 4096 } });
      seen.push(Number(/Downloading (\d+)%/.exec(await text())?.[1]));
      if (i === 100) await screenshot(page, 'update-downloading.png');
    }
    assert.deepEqual(
      seen,
      Array.from({ length: 200 }, (_, i) => Math.round(((i + 1) * 100) / 200))
    );
    await send(page, call.args.channel, { event: 'Finished' });
    download.answer({ ok: null });
    for (let tries = 0; tries < 50; tries++) {
      if ((await shellCalls(host)).some((c) => c.cmd === 'plugin:process|restart')) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(
      (await shellCalls(host)).some((c) => c.cmd === 'plugin:process|restart'),
      'the program is restarted'
    );
  }));

test('a download scripted in the host with its events ends in a restart', () =>
  withSetUpCompany(async (host, page) => {
    await script(host, 'plugin:updater|check', { ok: offer });
    const events = [{ event: 'Started', data: { contentLength: 400 } }];
    for (let i = 0; i < 4; i++) events.push({ event: 'Progress', data: { chunkLength: 100 } });
    events.push({ event: 'Finished' });
    await script(host, 'plugin:updater|download_and_install', { ok: null, events });
    await script(host, 'plugin:process|restart', { ok: null });
    await page.goto(host.url);
    await banner(page).getByRole('button', { name: 'Install and restart' }).click();
    // The host answers every event with the call, so the banner ends at 100 per cent.
    await banner(page).getByText("Downloading 100%… The program restarts when it's done.", { exact: false }).waitFor();
    let calls = [];
    for (let tries = 0; tries < 50 && !calls.some((c) => c.cmd === 'plugin:process|restart'); tries++) {
      await new Promise((r) => setTimeout(r, 100));
      calls = await shellCalls(host);
    }
    const download = calls.find((c) => c.cmd === 'plugin:updater|download_and_install');
    assert.equal(download.args.rid, 7);
    assert.equal(typeof download.args.channel, 'number');
    assert.ok(
      calls.some((c) => c.cmd === 'plugin:process|restart'),
      'the program is restarted'
    );
    assert.equal(await banner(page).getByText("Couldn't install the update", { exact: false }).count(), 0);
  }));

test('a download without a size shows no percentage; a failure offers the install again', () =>
  withSetUpCompany(async (host, page) => {
    await script(host, 'plugin:updater|check', { ok: { ...offer, body: '' } });
    await script(host, 'plugin:updater|download_and_install', {
      err: 'The update package failed its signature check.',
      events: [
        { event: 'Started', data: { contentLength: null } },
        { event: 'Progress', data: { chunkLength: 10 } }
      ]
    });
    await page.goto(host.url);
    await banner(page).getByText('Version 0.8.0 is available.').waitFor();
    assert.equal(await banner(page).locator('.notes').count(), 0);
    await banner(page).getByRole('button', { name: 'Install and restart' }).click();
    await banner(page)
      .getByText("Couldn't install the update: The update package failed its signature check.")
      .waitFor();
    await banner(page).getByRole('button', { name: 'Install and restart' }).waitFor();
    assert.equal(
      (await shellCalls(host)).some((c) => c.cmd === 'plugin:process|restart'),
      false
    );

    // Events from the host with no total: the downloading text never shows a number.
    const download = await holdDownload(page);
    await banner(page).getByRole('button', { name: 'Install and restart' }).click();
    const call = await download.held;
    assert.equal(await banner(page).getByText("Couldn't install the update", { exact: false }).count(), 0);
    await send(page, call.args.channel, { event: 'Started', data: {} });
    await send(page, call.args.channel, { event: 'Progress', data: { chunkLength: 5000 } });
    assert.match(await banner(page).innerText(), /Downloading… The program restarts when it's done\./);
    download.answer({ err: 'Connection reset.' });
    await banner(page).getByText("Couldn't install the update: Connection reset.").waitFor();
  }));

test('no banner until a company is open and set up; Later lasts until the shell is shown again', () =>
  withSetUpCompany(async (host, page) => {
    await script(host, 'plugin:updater|check', { ok: offer });
    await host.invoke('close_company');
    await page.goto(host.url);
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    assert.equal(await banner(page).count(), 0);
    await page.getByRole('button', { name: /Tidewater/ }).click();
    await banner(page).getByText('Version 0.8.0 is available.').waitFor();
    await banner(page).getByRole('button', { name: 'Later' }).click();
    assert.equal(await banner(page).count(), 0);
    await page.getByRole('link', { name: 'Settings' }).click();
    assert.equal(await banner(page).count(), 0, 'moving between pages keeps it hidden');
    await page.getByRole('button', { name: 'Switch company' }).click();
    await page.getByRole('button', { name: /Tidewater/ }).click();
    await banner(page).getByText('Version 0.8.0 is available.').waitFor();
    assert.equal((await shellCalls(host)).filter((c) => c.cmd === 'plugin:updater|check').length, 1, 'checked once');
  }));

test('help: the index by title, an article with its blocks, an unknown topic', () =>
  withSetUpCompany(async (host, page) => {
    await page.goto(`${host.url}/help`);
    await page.getByRole('heading', { name: 'Help', exact: true }).waitFor();
    await page.getByText('Step-by-step guides to common tasks.').waitFor();
    const titles = await page.locator('.topics .title').allTextContents();
    assert.equal(titles.length, 19);
    assert.equal(titles[0], 'Backing up and restoring your books');
    assert.equal(titles.at(-1), 'Working with your accountant');
    assert.equal(await page.getByRole('link', { name: 'Help' }).first().getAttribute('aria-current'), 'page');
    await screenshot(page, 'help-index.png');

    await page.getByRole('link', { name: /^Filing a GST\/HST return/ }).click();
    await page.getByRole('heading', { name: 'Filing a GST/HST return', level: 1 }).waitFor();
    assert.equal(await page.locator('h2[id="1-set-how-often-you-file"]').textContent(), '1. Set how often you file');
    assert.equal(await page.locator('.article figure').count(), 0, 'images not in the pages are left out');
    await page.getByRole('link', { name: 'locking the books' }).click();
    await page.getByRole('heading', { name: 'Locking the books', level: 1 }).waitFor();
    assert.ok((await page.locator('.article ol li').count()) >= 3);
    assert.ok((await page.locator('.article aside.tip').count()) >= 1);
    await screenshot(page, 'help-article.png');

    await page.goto(`${host.url}/help/no-such-topic`);
    await page.getByText("That help topic doesn't exist.").waitFor();
    await page.getByRole('link', { name: '← All help topics' }).click();
    await page.locator('.topics').waitFor();
    assert.equal(new URL(page.url()).pathname, '/help');
  }));
