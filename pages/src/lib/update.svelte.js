// The newer version of the program, asked of the shell's update checker once per page load.
import { invoke, openChannel } from './bridge.js';

// found: the checker's offer ({ rid, version, body, ... }) or null.
export const update = $state({ found: null });

export async function checkForUpdate() {
  try {
    update.found = (await invoke('plugin:updater|check')) ?? null;
  } catch {
    update.found = null;
  }
}

// Downloads and installs the offer, reporting the percentage received (null while the
// total size isn't known), then restarts the program.
export async function installUpdate(offer, onProgress) {
  let total = 0;
  let received = 0;
  const channel = openChannel((event) => {
    if (event?.event === 'Started') {
      total = Number(event.data?.contentLength) || 0;
    } else if (event?.event === 'Progress') {
      received += Number(event.data?.chunkLength) || 0;
      if (total > 0) onProgress(Math.round((received * 100) / total));
    }
  });
  try {
    await invoke('plugin:updater|download_and_install', { rid: offer.rid, channel: channel.id });
  } finally {
    channel.close();
  }
  await invoke('plugin:process|restart');
}

checkForUpdate();
