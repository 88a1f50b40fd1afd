// Texts about backups, shared by the reminder, the chooser and the backups page.

// A stored UTC time "YYYY-MM-DD HH:MM:SS" in local time, long date and short time.
export function backupTime(madeAt) {
  const moment = new Date(String(madeAt).replace(' ', 'T') + 'Z');
  if (Number.isNaN(moment.getTime())) return String(madeAt);
  return moment.toLocaleString('en-CA', { dateStyle: 'long', timeStyle: 'short' });
}

export function fileSize(bytes) {
  const n = Number(bytes) || 0;
  if (n < 1048576) return `${Math.max(1, Math.round(n / 1024))} KB`;
  return `${(Math.round((n / 1048576) * 10) / 10).toFixed(1)} MB`;
}

export function daysSinceText(days) {
  const n = days ?? 0;
  if (n === 0) return 'today';
  if (n === 1) return 'yesterday';
  return `${n} days ago`;
}
