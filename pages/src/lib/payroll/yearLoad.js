import { errorText } from '../bridge.js';

// Asks for a year's figures; an answer that comes after another year was chosen is dropped,
// so a slow reply never shows under the wrong year.
export async function loadYear(call, year, chosenYear, { answered, failed }) {
  try {
    const answer = await call(year);
    if (chosenYear() === year) answered(answer);
  } catch (e) {
    if (chosenYear() === year) failed(errorText(e));
  }
}
