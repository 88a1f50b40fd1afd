import { errorText } from '../bridge.js';
import { exportCsv } from './csv.js';

// Runs one export for a screen: saved(path) on success, nothing on cancel, failed(text).
export async function runExport(name, rows, { saved, failed }) {
  try {
    const path = await exportCsv(name, rows);
    if (path) saved(path);
  } catch (e) {
    failed(errorText(e));
  }
}
