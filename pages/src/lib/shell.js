// Calls of the shell's own services. Names beginning "plugin:" go through the same bridge
// as the commands; the shell checks them against the window's permissions.
import { invoke } from './bridge.js';

export const appVersion = () => invoke('plugin:app|version');

// Answers the chosen path, or null when cancelled.
export function openFile({ title, filters, directory, defaultPath } = {}) {
  const options = { title, multiple: false, directory: Boolean(directory) };
  if (filters) options.filters = filters;
  if (defaultPath) options.defaultPath = defaultPath;
  return invoke('plugin:dialog|open', { options });
}

export function saveFile({ title, defaultPath, filters } = {}) {
  const options = { title };
  if (defaultPath) options.defaultPath = defaultPath;
  if (filters) options.filters = filters;
  return invoke('plugin:dialog|save', { options });
}

// Answers the label of the button pressed. buttons: "Ok", "OkCancel", "YesNo",
// { OkCancelCustom: [ok, cancel] } and the like.
export function messageDialog(message, { title, kind, buttons } = {}) {
  const args = { message: String(message) };
  if (title) args.title = title;
  if (kind) args.kind = kind;
  if (buttons) args.buttons = buttons;
  return invoke('plugin:dialog|message', args);
}

// Answers whether OK was pressed.
export async function confirmDialog(message, { title, kind, okLabel, cancelLabel } = {}) {
  const custom = okLabel || cancelLabel;
  const ok = okLabel || 'Ok';
  const buttons = custom ? { OkCancelCustom: [ok, cancelLabel || 'Cancel'] } : 'OkCancel';
  const pressed = await messageDialog(message, { title, kind, buttons });
  return pressed === true || pressed === ok;
}
