// A failure while a page loads shows as 500 "Internal Error"; the failure itself goes to the console.
export function handleError({ error }) {
  console.error(error);
  return { message: 'Internal Error' };
}
