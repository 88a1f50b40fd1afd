import { errorText } from '../bridge.js';

// Report loads where only the latest request counts: the answer to an earlier request that
// arrives after a later one was made is dropped. Each load clears the error first; a failure
// clears the report and shows the failure's text.
export function latestLoader(show) {
  let request = 0;
  return async (fetchReport) => {
    const mine = ++request;
    show.error('');
    try {
      const answer = await fetchReport();
      if (mine === request) show.report(answer);
    } catch (e) {
      if (mine !== request) return;
      show.report(null);
      show.error(errorText(e));
    }
  };
}
