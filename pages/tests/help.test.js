// The help dialect: front matter, blocks, inline spans and heading anchors.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { test } from 'node:test';
import { buildTopics, headingId, parseBlocks, parseInline, parseTopic } from '../src/lib/help/parse.js';

const kinds = (blocks) => blocks.map((b) => b.type);

test('front matter: title, summary, line endings and its absence', () => {
  const crlf = parseTopic(
    'x',
    '---\r\ntitle:  Locking the books \r\nsummary: Stop changes.\r\nnot a header\r\n---\r\nBody text.'
  );
  assert.equal(crlf.title, 'Locking the books');
  assert.equal(crlf.summary, 'Stop changes.');
  assert.deepEqual(crlf.blocks, [{ type: 'paragraph', content: [{ type: 'text', text: 'Body text.' }] }]);

  const bare = parseTopic('lock-date', 'title: no header here\n\nSecond.');
  assert.equal(bare.title, 'lock-date');
  assert.equal(bare.summary, '');
  assert.deepEqual(kinds(bare.blocks), ['paragraph', 'paragraph']);
  assert.equal(bare.blocks[0].content[0].text, 'title: no header here');

  const unclosed = parseTopic('u', '---\ntitle: T\nBody');
  assert.equal(unclosed.title, 'u', 'a header never closed is body');
});

test('headings of level 2 and 3 only, with their anchors', () => {
  const blocks = parseBlocks('## Two\n### Two\n#### Two\n# Two\n##Two');
  assert.deepEqual(blocks.slice(0, 2), [
    { type: 'heading', level: 2, text: 'Two', id: 'two' },
    { type: 'heading', level: 3, text: 'Two', id: 'two' }
  ]);
  assert.deepEqual(kinds(blocks), ['heading', 'heading', 'paragraph']);
  assert.equal(blocks[2].content[0].text, '#### Two # Two ##Two');
  assert.equal(headingId('1. Set how often you file'), '1-set-how-often-you-file');
  assert.equal(headingId("What's sent"), 'what-s-sent');
  assert.equal(headingId('  Profit & Loss!  '), 'profit-loss');
});

test('lists: start, kind changes, continuation and ending', () => {
  const after = parseBlocks('A paragraph\n- first\n- second');
  assert.deepEqual(kinds(after), ['paragraph', 'list']);
  assert.equal(after[1].ordered, false);
  assert.equal(after[1].items.length, 2);

  const mixed = parseBlocks('1. one\n- two');
  assert.deepEqual(
    mixed.map((b) => [b.type, b.ordered, b.start]),
    [
      ['list', true, 1],
      ['list', false, 1]
    ]
  );

  assert.equal(parseBlocks('3. three\n4. four')[0].start, 3);

  const indented = parseBlocks('- item\n  goes on\n\tand on');
  assert.deepEqual(indented, [
    { type: 'list', ordered: false, start: 1, items: [[{ type: 'text', text: 'item goes on and on' }]] }
  ]);

  const ended = parseBlocks('- item\nnot indented');
  assert.deepEqual(kinds(ended), ['list', 'paragraph']);
  assert.equal(ended[1].content[0].text, 'not indented');

  assert.deepEqual(kinds(parseBlocks('-no blank\n12.also not')), ['paragraph'], 'a marker without a blank is text');
});

test('tips join their lines and end other blocks', () => {
  const blocks = parseBlocks('Text\n> first line\n>second line\n- item\n> after list');
  assert.deepEqual(kinds(blocks), ['paragraph', 'tip', 'list', 'tip']);
  assert.deepEqual(blocks[1].content, [{ type: 'text', text: 'first line second line' }]);
  assert.deepEqual(kinds(parseBlocks('> tip\nparagraph')), ['tip', 'paragraph']);
});

test('images: known, unknown and malformed', () => {
  const blocks = parseBlocks('![The API keys page](keys.png)\n\n![](gone.png)\n![a b](has blank.png)', {
    'keys.png': '/_app/keys.abc.png'
  });
  assert.deepEqual(blocks[0], { type: 'image', alt: 'The API keys page', file: 'keys.png', src: '/_app/keys.abc.png' });
  assert.deepEqual(blocks[1], { type: 'image', alt: '', file: 'gone.png', src: null });
  assert.deepEqual(kinds(blocks), ['image', 'image', 'paragraph']);
});

test('inline spans in order, not nested', () => {
  assert.deepEqual(parseInline('**Save** then `Ctrl` see [Settings › Features](/settings/features)'), [
    { type: 'bold', text: 'Save' },
    { type: 'text', text: ' then ' },
    { type: 'code', text: 'Ctrl' },
    { type: 'text', text: ' see ' },
    { type: 'link', text: 'Settings › Features', href: '/settings/features' }
  ]);
  assert.deepEqual(parseInline('[**not bold**](/help)'), [{ type: 'link', text: '**not bold**', href: '/help' }]);
  assert.deepEqual(parseInline('**a** and **b**'), [
    { type: 'bold', text: 'a' },
    { type: 'text', text: ' and ' },
    { type: 'bold', text: 'b' }
  ]);
  assert.deepEqual(parseInline('** ``** [x](a b)'), [
    { type: 'bold', text: ' ``' },
    { type: 'text', text: ' [x](a b)' }
  ]);
  assert.deepEqual(parseInline('no forms **here'), [{ type: 'text', text: 'no forms **here' }]);
});

test('every article parses, with its title, summary and headings; the index order', () => {
  const dir = new URL('../src/lib/help/topics/', import.meta.url);
  const files = Object.fromEntries(
    readdirSync(dir).map((f) => [`./topics/${f}`, readFileSync(new URL(f, dir), 'utf8')])
  );
  const topics = buildTopics(files);
  assert.equal(topics.length, 19);
  assert.equal(topics[0].title, 'Backing up and restoring your books');
  assert.equal(topics.at(-1).title, 'Working with your accountant');
  for (const topic of topics) {
    assert.notEqual(topic.title, topic.slug, topic.slug);
    assert.ok(topic.summary, topic.slug);
    assert.ok(
      topic.blocks.some((b) => b.type === 'heading'),
      topic.slug
    );
    for (const block of topic.blocks)
      for (const span of block.content ?? block.items?.flat() ?? [])
        if (span.type === 'link') assert.match(span.href, /^\/[a-z0-9/-]*$/, `${topic.slug}: ${span.href}`);
  }
  const gst = topics.find((t) => t.slug === 'gst-hst-returns');
  assert.deepEqual(
    gst.blocks.filter((b) => b.type === 'heading').map((b) => b.text),
    [
      '1. Set how often you file',
      "2. Check the return's figures",
      '3. File with the CRA',
      '4. Mark it filed',
      '5. Record the payment or refund',
      'Instalments',
      'Fixing mistakes'
    ]
  );
});

test('each article carries its section headings, sub-headings marked', () => {
  const expected = {
    backups: ['Making a backup', 'Where backups go', 'Restoring a backup', 'Moving to a new computer'],
    'stripe-key': [
      '1. Open the API keys page in Stripe',
      '2. Create a restricted key',
      '3. Connect it in Bexlor Accounting',
      '4. Check the accounts',
      'When Stripe pays out to your bank',
      'Switching from test to live',
      'If something goes wrong'
    ],
    bills: ['Entering a bill', 'Paying bills', 'Credit notes', 'Seeing what you owe', 'Fixing mistakes'],
    inventory: ['Setting up your items', 'Buying items', 'Seeing what you bought', 'Year-end stock count'],
    'lock-date': ['Setting the lock date', 'What locking does', 'When something in a locked period needs fixing'],
    'owner-paid-bills': [
      '1. Enter the bill',
      '2. Record the payment from your card',
      '3. See what the company owes you',
      '4. Pay yourself back',
      'Fixing mistakes'
    ],
    reconciling: [
      '1. Start a reconciliation',
      "2. Tick what's on the statement",
      '3. Add anything only the bank knows about',
      '4. Finish',
      "When it won't balance",
      'Fixing a finished reconciliation'
    ],
    'journal-entries': [
      'Recording an entry',
      'sub Debit or credit?',
      'Changing an entry',
      'Voiding an entry',
      "When an entry can't be changed"
    ],
    'recurring-entries': ['Setting one up', 'When one is due', 'Changing or stopping one'],
    reports: [
      'Profit & Loss',
      'Balance Sheet',
      'Trial Balance',
      'General Ledger',
      'Reports for your tax return',
      'Other reports',
      'Exporting to Excel',
      'If a figure looks wrong'
    ],
    payroll: [
      '1. Add your employees',
      '2. Run a pay',
      'Holding pay for an employee',
      '3. Send the CRA its remittances',
      '4. Year-end: T4s',
      'When someone leaves: the ROE'
    ],
    'invoice-scanning': [
      'Setting it up, once per computer',
      'Scanning an invoice',
      'Getting good results',
      "What's sent"
    ],
    invoicing: [
      'Before your first invoice',
      'Creating an invoice',
      'Sending it',
      'sub Letting customers pay by card',
      'Recording a payment',
      'Credit notes',
      'Customer statements',
      'Seeing what customers owe',
      'Fixing mistakes'
    ],
    'setting-up-a-company': [
      '1. Add the company',
      '2. Answer a few questions',
      '3. Check the chart of accounts',
      "4. Starting balances (if you're switching programs)",
      'sub Coming from QuickBooks Online',
      'sub Coming from Wave',
      'sub Coming from anything else',
      'sub Switching payroll part-way through the year',
      '5. Check and lock',
      'Try it first'
    ],
    'sole-proprietors': [
      'Choosing your business structure',
      "Taking money out: owner's draws",
      'Getting your T2125 figures',
      'Which line each account goes on'
    ],
    'chart-of-accounts': ['Adding an account', 'Accounts you no longer use', 'Tax form lines'],
    demo: ['Opening the demo', 'What you can do', 'Limits', 'Starting over', 'Ready for your own books?'],
    'working-with-your-accountant': [
      '1. Send your books',
      '2. What your accountant does',
      '3. Bring in the changes',
      'For accountants'
    ]
  };
  const dir = new URL('../src/lib/help/topics/', import.meta.url);
  for (const [slug, headings] of Object.entries(expected)) {
    const topic = parseTopic(slug, readFileSync(new URL(`${slug}.md`, dir), 'utf8'));
    const found = topic.blocks
      .filter((b) => b.type === 'heading')
      .map((b) => (b.level === 3 ? `sub ${b.text}` : b.text));
    assert.deepEqual(found, headings, slug);
  }
});

test('help buttons: topics and labels by screen, recurring mode of the journal form', async () => {
  const { helpFor } = await import('../src/lib/help/buttons.js');
  assert.deepEqual(helpFor('/journal/new', new URLSearchParams('repeat=1')), {
    slug: 'recurring-entries',
    label: 'Help'
  });
  assert.deepEqual(helpFor('/journal/new', new URLSearchParams('due=4')).slug, 'recurring-entries');
  assert.deepEqual(helpFor('/journal/new', new URLSearchParams('id=4')).slug, 'journal-entries');
  assert.deepEqual(helpFor('/reconcile/[id]'), { slug: 'reconciling', label: 'Help with reconciling' });
  assert.deepEqual(helpFor('/settings/invoicing'), { slug: 'stripe-key', label: 'How to connect Stripe' });
  assert.equal(helpFor('/accounts'), null);
  const dir = new URL('../src/lib/help/topics/', import.meta.url);
  const slugs = new Set(readdirSync(dir).map((f) => f.replace(/\.md$/, '')));
  for (const route of [
    '/accountant',
    '/gst-hst',
    '/journal',
    '/owner-draws',
    '/payables',
    '/payables/owner',
    '/payables/payments/new',
    '/payroll',
    '/reconcile',
    '/sales',
    '/settings'
  ])
    assert.ok(slugs.has(helpFor(route).slug), route);
});
