// The sidebar's folded groups, kept in the web view's local storage across runs and companies.
import { readFolded } from './nav.js';

const storageKey = 'nav-folded';

export const folded = $state({ keys: [] });

export function loadFolded() {
  let stored = null;
  try {
    stored = localStorage.getItem(storageKey);
  } catch {
    stored = null;
  }
  folded.keys = readFolded(stored);
}

export function saveFolded() {
  try {
    localStorage.setItem(storageKey, JSON.stringify(folded.keys));
  } catch {
    // A storage that refuses the write only loses the folding.
  }
}
