// A company's badge in the chooser: two letters and one of six colours by list position.

export function badgeLetters(name) {
  const pieces = String(name ?? '')
    .split(/\s+/u)
    .filter((p) => /[A-Za-z0-9]/.test(p))
    .slice(0, 2);
  const letters = pieces.map((p) => [...p][0].toUpperCase()).join('');
  return letters || '?';
}

export function badgeColour(index) {
  return `badge-${index % 6}`;
}

// "entry"/"entries", "it"/"them" for a count of entries.
export const entryWord = (n) => (n === 1 ? 'entry' : 'entries');
export const itWord = (n) => (n === 1 ? 'it' : 'them');
