// The window opens on /index.html, the file that carries the app; the app's own address for
// it is the root. Replaced before the router reads the address, so Home shows, the sidebar
// marks it, and a reload asks for "/".
export function init() {
  if (location.pathname === '/index.html')
    history.replaceState(history.state, '', '/' + location.search + location.hash);
}

// An unknown address reads "Not found: {path}"; any other failure while a page loads
// shows as "Internal Error", with the failure itself written to the console.
export function handleError({ error, status, event }) {
  if (status === 404) return { message: `Not found: ${event?.url?.pathname ?? ''}` };
  console.error(error);
  return { message: 'Internal Error' };
}
