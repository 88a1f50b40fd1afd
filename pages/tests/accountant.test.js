import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  bringInLabel,
  changesFileName,
  cleanForFileName,
  packageFileName,
  postedText,
  senderOf,
  withExtension
} from '../src/lib/accountant/texts.js';

test('suggested names lose what file systems refuse and the blanks at their ends', () => {
  assert.equal(cleanForFileName(' A/B: C? <D> "E" \\F| G* '), 'AB C D E F G');
  assert.equal(packageFileName('Maple / Co?', '2026-03-01'), 'Maple  Co for accountant 2026-03-01.zip');
  assert.equal(
    changesFileName('Maple & Co. Ltd', ' Ledger: & Co ', '2026-03-01'),
    'Changes for Maple & Co. Ltd from Ledger & Co 2026-03-01.bexlorchanges'
  );
  assert.equal(senderOf({ name: 'Pat', firm: 'Ledger & Co' }), 'Ledger & Co');
  assert.equal(senderOf({ name: 'Pat', firm: null }), 'Pat');
  assert.equal(senderOf({ name: 'Pat', firm: '' }), 'Pat');
});

test('a chosen path gets its extension unless it ends in it, in any case', () => {
  const cases = [
    ['/home/a/books', 'zip', '/home/a/books.zip'],
    ['/home/a/books.ZIP', 'zip', '/home/a/books.ZIP'],
    ['/home/a/books.zip', 'zip', '/home/a/books.zip'],
    ['/home/a/books.zip.txt', 'zip', '/home/a/books.zip.txt.zip'],
    ['/home/a/changes', 'bexlorchanges', '/home/a/changes.bexlorchanges'],
    ['/home/a/changes.BexlorChanges', 'bexlorchanges', '/home/a/changes.BexlorChanges']
  ];
  for (const [path, extension, want] of cases) assert.equal(withExtension(path, extension), want, path);
});

test('counts of entries and accounts use the singular for exactly one', () => {
  assert.equal(bringInLabel(1, 2), 'Bring in 1 entry and 2 accounts');
  assert.equal(bringInLabel(3, 0), 'Bring in 3 entries');
  assert.equal(bringInLabel(0, 1), 'Bring in 0 entries and 1 account');
  assert.equal(postedText(1), 'Done: 1 entry was posted to your books.');
  assert.equal(postedText(0), 'Done: 0 entries were posted to your books.');
});
