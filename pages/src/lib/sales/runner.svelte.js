// One command at a time from a page or section: busy while it runs, and its failure's text
// kept for the red alert where it happened. The page's own checks set `error` too.
import { errorText } from '../bridge.js';

export function commandRunner() {
  const state = $state({ busy: false, error: '' });
  return {
    get busy() {
      return state.busy;
    },
    get error() {
      return state.error;
    },
    set error(text) {
      state.error = text;
    },
    // The work's answer, or undefined after a failure (whose text is then shown).
    async run(work) {
      state.error = '';
      state.busy = true;
      try {
        return await work();
      } catch (e) {
        state.error = errorText(e);
        return undefined;
      } finally {
        state.busy = false;
      }
    }
  };
}
