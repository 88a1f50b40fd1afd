// Money is an integer count of cents. Formatting works on the integer itself, so every
// amount up to 2^53 - 1 cents shows exactly.

function groupThousands(digits) {
  let out = '';
  for (let i = 0; i < digits.length; i++) {
    if (i > 0 && (digits.length - i) % 3 === 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Canadian dollars, accounting style: $1,234.50 and ($1,234.50). A BigInt shows exactly
// at any size (the invoice form's figures may pass the safe integer range).
export function formatMoney(cents) {
  let value;
  if (typeof cents === 'bigint') value = cents;
  else {
    const n = Number(cents);
    if (!Number.isFinite(n)) return '';
    value = BigInt(Math.trunc(n));
  }
  const abs = value < 0n ? -value : value;
  const fraction = String(abs % 100n).padStart(2, '0');
  const text = `$${groupThousands(String(abs / 100n))}.${fraction}`;
  return value < 0n ? `(${text})` : text;
}

// After the "$" signs are dropped: an optional minus, the whole part either plain or with one
// comma or blank between groups of three digits (the first group without a leading zero),
// then an optional point with up to two decimals. A comma or blank anywhere else is refused
// rather than dropped: "3 200,00" has a decimal comma and isn't 320,000 dollars.
const moneyPattern = /^(-?)\s*([1-9][0-9]{0,2}(?:[,\s][0-9]{3})+|[0-9]*)(?:\.([0-9]{0,2}))?$/u;

// The cents a typed amount stands for, or null when the text isn't an amount.
// "$" signs, blanks at either end and group separators are ignored; an empty text is 0.
export function parseMoney(text) {
  const compact = String(text ?? '')
    .replace(/\$/gu, '')
    .trim();
  if (compact === '') return 0;
  const match = moneyPattern.exec(compact);
  if (!match) return null;
  const [, minus, grouped, fraction = ''] = match;
  const whole = grouped.replace(/[,\s]/gu, '');
  if (whole === '' && fraction === '') return null;
  const cents = BigInt(whole || '0') * 100n + BigInt(fraction.padEnd(2, '0') || '0');
  if (cents > BigInt(Number.MAX_SAFE_INTEGER)) return null;
  const value = Number(cents);
  return minus && value !== 0 ? -value : value;
}

// An amount as it goes back into an input: 1234.5 dollars → "1234.50", no sign for 0.
export function centsToInput(cents) {
  const n = Math.trunc(Number(cents) || 0);
  const abs = Math.abs(n);
  const whole = Math.floor(abs / 100);
  const text = `${whole}.${String(abs - whole * 100).padStart(2, '0')}`;
  return n < 0 ? `-${text}` : text;
}
