// The accountant screen's texts that depend on values: suggested file names, the chosen
// path's extension, and counts of entries and accounts.

// What file systems refuse in a name, taken out of a company or sender before it goes in one.
export function cleanForFileName(text) {
  return String(text ?? '')
    .replace(/[<>:"/\\|?*]/gu, '')
    .trim();
}

// The path as chosen, with ".{extension}" added unless it already ends so, in any case.
export function withExtension(path, extension) {
  const ending = `.${extension}`;
  return path.toLowerCase().endsWith(ending.toLowerCase()) ? path : path + ending;
}

export function packageFileName(company, today) {
  return `${cleanForFileName(company)} for accountant ${today}.zip`;
}

// The sender is the profile's firm when it has one, else its name.
export function senderOf(profile) {
  const firm = String(profile?.firm ?? '');
  return firm !== '' ? firm : String(profile?.name ?? '');
}

export function changesFileName(company, sender, today) {
  return `Changes for ${cleanForFileName(company)} from ${cleanForFileName(sender)} ${today}.bexlorchanges`;
}

export const entriesText = (n) => `${n} ${n === 1 ? 'entry' : 'entries'}`;
export const accountsText = (n) => `${n} ${n === 1 ? 'account' : 'accounts'}`;

// The button that brings a previewed file in.
export function bringInLabel(newEntries, newAccounts) {
  const entries = `Bring in ${entriesText(newEntries)}`;
  return newAccounts > 0 ? `${entries} and ${accountsText(newAccounts)}` : entries;
}

export const postedText = (n) =>
  n === 1 ? `Done: ${n} entry was posted to your books.` : `Done: ${n} entries were posted to your books.`;

export const entryBadges = {
  new: { label: 'New', colour: 'green' },
  already: { label: 'Already brought in', colour: 'grey' },
  problem: { label: 'Problem', colour: 'red' }
};

export const accountStatusText = { new: 'new account', exists: 'already in your books', problem: '' };

export function entryTotal(lines) {
  return (lines ?? []).reduce((sum, line) => sum + Number(line.debitCents ?? 0), 0);
}
