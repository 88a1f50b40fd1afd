// The sidebar's items, its current item and its folded groups.
import { isOwnerManaged } from './labels.js';
import { moduleRegistry, navGroups } from './modules.js';

export const homeItem = { path: '/', label: 'Home' };
export const footItems = [
  { path: '/help', label: 'Help' },
  { path: '/settings', label: 'Settings' }
];

// The groups with their items for a company: [{ key, label, items }], empty groups left out.
export function navSections(company) {
  const ownerManaged = isOwnerManaged(company?.businessStructure);
  const enabled = new Set(company?.modules ?? []);
  const items = [
    { path: '/journal', label: 'General Journal', group: 'accounting' },
    { path: '/journal/recurring', label: 'Recurring Entries', group: 'accounting' },
    { path: '/accounts', label: 'Chart of Accounts', group: 'accounting' }
  ];
  if (ownerManaged) items.push({ path: '/owner-draws', label: "Owner's Draws", group: 'accounting' });
  items.push({ path: '/reconcile', label: 'Reconcile Accounts', group: 'accounting' });
  items.push({
    path: '/accountant',
    label: company?.accountantCopy ? 'Send Changes to Client' : 'Your Accountant',
    group: 'accounting'
  });
  items.push(
    { path: '/reports/profit-and-loss', label: 'Profit & Loss', group: 'reports' },
    { path: '/reports/balance-sheet', label: 'Balance Sheet', group: 'reports' },
    { path: '/reports/trial-balance', label: 'Trial Balance', group: 'reports' },
    { path: '/reports/ledger', label: 'General Ledger', group: 'reports' }
  );
  for (const m of moduleRegistry) if (enabled.has(m.key)) items.push(...m.nav);
  items.push(
    ownerManaged
      ? { path: '/reports/t2125', label: 'T2125 (self-employed)', group: 'reports' }
      : { path: '/reports/gifi', label: 'GIFI (for the T2)', group: 'reports' }
  );
  return navGroups
    .map((g) => ({ ...g, items: items.filter((i) => i.group === g.key) }))
    .filter((g) => g.items.length > 0);
}

function matches(path, itemPath) {
  if (itemPath === '/') return path === '/';
  return path === itemPath || path.startsWith(itemPath + '/');
}

// The path of the current item: the longest item path that the route's path falls under.
export function currentPath(path, sections) {
  const all = [homeItem, ...sections.flatMap((s) => s.items), ...footItems];
  let best = null;
  for (const item of all)
    if (matches(path, item.path) && (best === null || item.path.length > best.length)) best = item.path;
  return best;
}

const groupKeys = new Set(navGroups.map((g) => g.key));

// The folded list as stored; anything broken or foreign reads as nothing folded.
export function readFolded(stored) {
  if (stored === null || stored === undefined) return [];
  let value;
  try {
    value = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter((k) => typeof k === 'string' && groupKeys.has(k));
}

export function toggleFolded(folded, key) {
  return folded.includes(key) ? folded.filter((k) => k !== key) : [...folded, key];
}
