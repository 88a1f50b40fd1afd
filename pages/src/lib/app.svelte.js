// Facts about the program read once per page load.
import { appVersion } from './shell.js';

export const app = $state({ version: '' });

export async function loadVersion() {
  try {
    const v = await appVersion();
    app.version = typeof v === 'string' ? v : '';
  } catch {
    app.version = '';
  }
}
