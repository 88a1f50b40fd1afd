import { confirmDialog } from './shell.js';

// Far-reaching actions ask first. True only when the OK button was pressed.
export function confirm(message, okLabel = 'Yes') {
  return confirmDialog(message, { title: 'Bexlor Accounting', kind: 'warning', okLabel, cancelLabel: 'Cancel' });
}
