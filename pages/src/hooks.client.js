// An unknown address reads "Not found: {path}"; any other failure while a page loads
// shows as "Internal Error", with the failure itself written to the console.
export function handleError({ error, status, event }) {
  if (status === 404) return { message: `Not found: ${event?.url?.pathname ?? ''}` };
  console.error(error);
  return { message: 'Internal Error' };
}
