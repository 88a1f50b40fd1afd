// The one way the pages reach the application: invoke(name, args) answers the command's
// JSON result, or fails with its message text.
//
// In the window the shell's script handler carries the call:
//   page → window.webkit.messageHandlers.bexlor.postMessage(JSON.stringify({ id, cmd, args }))
//   shell → window.__bexlorReply(id, ok, value)   value: the result, or the error text
//   shell → window.__bexlorEvent(channel, payload) for a call whose args hold "channel": n
// Outside the window (the test host) the same call is POSTed to /__invoke and answered
// { ok } or { err }, with any "events" for the call's channel delivered before it resolves.

const pending = new Map();
const listeners = new Map();
let lastId = 0;
let lastChannel = 0;

function deliver(channelId, payload) {
  const listener = listeners.get(channelId);
  if (listener) listener(payload);
}

if (typeof window !== 'undefined') {
  window.__bexlorReply = (id, ok, value) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(value);
  };
  window.__bexlorEvent = (channelId, payload) => deliver(channelId, payload);
}

function windowHandler() {
  if (typeof window === 'undefined') return null;
  return window.webkit?.messageHandlers?.bexlor ?? null;
}

// A channel for a call's events: put its id into the call's args as "channel".
export function openChannel(onEvent) {
  const id = ++lastChannel;
  listeners.set(id, onEvent);
  return { id, close: () => listeners.delete(id) };
}

export function invoke(cmd, args = {}) {
  const handler = windowHandler();
  if (handler) {
    return new Promise((resolve, reject) => {
      const id = ++lastId;
      pending.set(id, { resolve, reject });
      try {
        handler.postMessage(JSON.stringify({ id, cmd, args }));
      } catch (e) {
        pending.delete(id);
        reject(e);
      }
    });
  }
  return invokeOverHttp(cmd, args);
}

async function invokeOverHttp(cmd, args) {
  const response = await fetch('/__invoke', {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ cmd, args })
  });
  if (!response.ok) throw await response.text();
  const answer = await response.json();
  if (Array.isArray(answer.events) && args && typeof args.channel === 'number') {
    for (const event of answer.events) deliver(args.channel, event);
  }
  if (Object.prototype.hasOwnProperty.call(answer, 'err')) throw answer.err;
  return answer.ok;
}

// The text a screen shows for a failed call, unchanged.
export function errorText(failure) {
  if (typeof failure === 'string') return failure;
  if (failure && typeof failure === 'object' && typeof failure.message === 'string') return failure.message;
  return String(failure);
}
