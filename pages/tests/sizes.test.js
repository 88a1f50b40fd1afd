import assert from 'node:assert/strict';
import { test } from 'node:test';
import { daysSinceText, fileSize } from '../src/lib/backupText.js';

test('file sizes in KB below a megabyte, else MB with one decimal', () => {
  const cases = [
    [0, '1 KB'],
    [10, '1 KB'],
    [300, '1 KB'],
    [1536, '2 KB'],
    [524288, '512 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [2621440, '2.5 MB'],
    [10 * 1048576 - 1, '10.0 MB']
  ];
  for (const [bytes, text] of cases) assert.equal(fileSize(bytes), text, `${bytes}`);
});

test('days since a backup', () => {
  assert.equal(daysSinceText(null), 'today');
  assert.equal(daysSinceText(0), 'today');
  assert.equal(daysSinceText(1), 'yesterday');
  assert.equal(daysSinceText(12), '12 days ago');
});
