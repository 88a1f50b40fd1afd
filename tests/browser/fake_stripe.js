// A Stripe stand-in on 127.0.0.1 for the sales screens: it accepts any key, makes prices and
// payment links, and answers the checkout sessions and payment intents a test gives it.
// Every request is kept, with its form fields, for the test to read.
import http from 'node:http';

export async function startFakeStripe() {
  const requests = [];
  const sessions = new Map(); // payment link id -> [session]
  const intents = new Map(); // payment intent id -> { currency, fee }
  const madeLinks = [];
  const failing = new Set(); // "METHOD /path" answered with Stripe's 500
  let made = 0;

  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      const url = new URL(req.url, 'http://127.0.0.1');
      // The base path comes in front of every call, whichever way the address was given.
      const path = url.pathname.replace(/^(\/v1)+/u, '');
      const form = Object.fromEntries(new URLSearchParams(body));
      requests.push({ method: req.method, path, query: Object.fromEntries(url.searchParams), form });
      const send = (status, value) => {
        res.writeHead(status, { 'content-type': 'application/json' });
        res.end(JSON.stringify(value));
      };
      if (failing.has(`${req.method} ${path}`)) return send(500, { error: { message: 'Something went wrong' } });
      if (req.method === 'GET' && path === '/payment_links') return send(200, { object: 'list', data: [] });
      if (req.method === 'POST' && path === '/prices') return send(200, { id: `price_${++made}` });
      if (req.method === 'POST' && path === '/payment_links') {
        const link = { id: `plink_${++made}`, url: `https://buy.stripe.com/test_plink_${made}`, form };
        madeLinks.push(link);
        return send(200, { id: link.id, url: link.url });
      }
      if (req.method === 'POST' && path.startsWith('/payment_links/')) return send(200, { id: path.split('/')[2] });
      if (req.method === 'GET' && path === '/checkout/sessions')
        return send(200, { object: 'list', data: sessions.get(url.searchParams.get('payment_link')) ?? [] });
      if (req.method === 'GET' && path.startsWith('/payment_intents/')) {
        const intent = intents.get(path.split('/')[2]);
        if (!intent) return send(404, { error: { message: 'No such payment_intent' } });
        return send(200, { latest_charge: { balance_transaction: intent } });
      }
      send(404, { error: { message: `Unrecognized request URL (${req.method}: ${path})` } });
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    requests,
    // The links made, in order: { id, url, form }.
    links: madeLinks,
    fail: (method, path) => failing.add(`${method} ${path}`),
    heal: () => failing.clear(),
    // A paid checkout session of that link, with Stripe's fee in cents.
    pay(linkId, { id, amountCents, feeCents, created = Math.floor(Date.now() / 1000) }) {
      const intent = `pi_${id}`;
      intents.set(intent, { currency: 'cad', fee: feeCents });
      const list = sessions.get(linkId) ?? [];
      list.push({
        id,
        payment_status: 'paid',
        payment_intent: intent,
        created,
        amount_total: amountCents,
        currency: 'cad'
      });
      sessions.set(linkId, list);
    },
    stop: () => new Promise((resolve) => server.close(resolve))
  };
}
