// The pages' shared state of the open company. Each operation awaits its command; a
// failure goes to the caller, which shows its text, and leaves the store as it was.
import { backupsApi, companyApi } from './api.js';
import { errorText } from './bridge.js';

// company: CompanyInfo or null; ready: the first current_company answer has come.
// startError: that first call failed (shown with a way to try again).
export const store = $state({ company: null, ready: false, startError: '' });
// The backup reminder: the last BackupStatus and whether "Later" was pressed.
export const backupReminder = $state({ status: null, dismissed: false });
// While set, the setup questions are shown although setup is done.
export const reopen = $state({ open: false });

export async function start() {
  store.startError = '';
  try {
    store.company = (await companyApi.currentCompany()) ?? null;
  } catch (e) {
    store.startError = errorText(e);
    return;
  }
  store.ready = true;
  await refreshBackupStatus();
}

export async function open(file) {
  const company = await companyApi.openCompany(file);
  store.company = company;
  backupReminder.dismissed = false;
  await refreshBackupStatus();
}

export async function openDemo() {
  const company = await companyApi.openDemo();
  store.company = company;
  backupReminder.dismissed = false;
  backupReminder.status = null;
}

export async function resetDemo() {
  store.company = await companyApi.resetDemo();
}

export async function close() {
  await companyApi.closeCompany();
  store.company = null;
  backupReminder.status = null;
}

export async function refresh() {
  store.company = (await companyApi.currentCompany()) ?? null;
}

export async function refreshBackupStatus() {
  const company = store.company;
  if (!company || company.demo) {
    backupReminder.status = null;
    return;
  }
  try {
    backupReminder.status = await backupsApi.status();
  } catch {
    backupReminder.status = null;
  }
}

export function isEnabled(key) {
  return Boolean(store.company && store.company.modules?.includes(key));
}

export async function setModules(modules) {
  const keys = await companyApi.setModules(modules);
  if (store.company) store.company.modules = keys;
  return keys;
}

export async function updateDetails(details) {
  const saved = await companyApi.updateCompanyDetails(details);
  if (store.company) Object.assign(store.company, saved);
  return saved;
}

export function markSetupDone() {
  if (store.company) store.company.setupDone = true;
  reopen.open = false;
}
