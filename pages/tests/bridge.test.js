// The command bridge outside the browser: the test host's HTTP form with its events, and
// the window's message handler form, each with a stand-in for its far side.
import assert from 'node:assert/strict';
import { test } from 'node:test';

test('over HTTP: result, failure text, and events delivered before the answer', async () => {
  const sent = [];
  globalThis.fetch = async (url, init) => {
    const call = JSON.parse(init.body);
    sent.push({ url, call });
    const answers = {
      ok_call: { ok: { id: 7 } },
      failing: { err: 'No company is open' },
      with_events: { ok: null, events: [{ event: 'Started', data: { contentLength: 10 } }, { event: 'Finished' }] }
    };
    return { ok: true, json: async () => answers[call.cmd] };
  };
  const { errorText, invoke, openChannel } = await import(`../src/lib/bridge.js?http`);
  assert.deepEqual(await invoke('ok_call', { a: 1 }), { id: 7 });
  assert.deepEqual(sent[0], { url: '/__invoke', call: { cmd: 'ok_call', args: { a: 1 } } });
  await assert.rejects(invoke('failing'), (e) => errorText(e) === 'No company is open');
  assert.deepEqual(sent[1].call.args, {});

  const seen = [];
  const channel = openChannel((payload) => seen.push(payload.event));
  await invoke('with_events', { channel: channel.id });
  assert.deepEqual(seen, ['Started', 'Finished']);

  assert.equal(errorText(new Error('boom')), 'boom');
  assert.equal(errorText(42), '42');
});

test('in the window: posted as JSON text, answered through __bexlorReply and __bexlorEvent', async () => {
  const posted = [];
  globalThis.window = {
    webkit: { messageHandlers: { bexlor: { postMessage: (text) => posted.push(JSON.parse(text)) } } }
  };
  const { invoke, openChannel } = await import(`../src/lib/bridge.js?window`);
  const first = invoke('list_companies');
  const second = invoke('open_company', { file: 'acme.sqlite' });
  assert.equal(posted.length, 2);
  assert.deepEqual(posted[1], { id: posted[1].id, cmd: 'open_company', args: { file: 'acme.sqlite' } });
  assert.notEqual(posted[0].id, posted[1].id);
  // Answers may come in any order.
  window.__bexlorReply(posted[1].id, false, 'That company file is missing.');
  window.__bexlorReply(posted[0].id, true, []);
  await assert.rejects(second, (e) => e === 'That company file is missing.');
  assert.deepEqual(await first, []);

  const seen = [];
  const channel = openChannel((payload) => seen.push(payload));
  const install = invoke('plugin:updater|download_and_install', { channel: channel.id });
  window.__bexlorEvent(channel.id, { event: 'Progress', data: { chunkLength: 5 } });
  window.__bexlorEvent(channel.id + 1, { event: 'Progress' });
  window.__bexlorReply(posted[2].id, true, null);
  assert.equal(await install, null);
  assert.deepEqual(seen, [{ event: 'Progress', data: { chunkLength: 5 } }]);
  delete globalThis.window;
});
