// The mail links of an invoice or credit note and of a statement: the customer's address,
// a subject and a body, each URL-encoded, with line breaks as a mail link writes them.
import { longDate } from '../dates.js';
import { formatMoney } from '../money.js';
import { documentTitle, paymentLink } from './labels.js';

function mailLink(address, subject, lines) {
  const body = lines.join('\r\n');
  return `mailto:${encodeURIComponent(address ?? '')}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

// The title as it stands in a sentence: "invoice INV-1001".
function titleInSentence(invoice) {
  const title = documentTitle(invoice);
  const space = title.indexOf(' ');
  return title.slice(0, space).toLowerCase() + title.slice(space);
}

export function invoiceMail(invoice) {
  const subject = documentTitle(invoice) + (invoice.memo ? ` · ${invoice.memo}` : '');
  const lines = ['Hello,', ''];
  if (invoice.isCredit) {
    lines.push(
      `Please find attached ${titleInSentence(invoice)} for ${formatMoney(invoice.totalCents)}, credited to your account.`
    );
  } else {
    const owing = invoice.balanceCents === 0 ? invoice.totalCents : invoice.balanceCents;
    lines.push(
      `Please find attached ${titleInSentence(invoice)} for ${formatMoney(owing)}, due ${longDate(invoice.dueDate)}.`
    );
    const link = paymentLink(invoice.stripeLinkUrl);
    if (link && invoice.balanceCents > 0) lines.push('', `You can pay online by card here: ${link}`);
  }
  lines.push('', 'Thank you!');
  return mailLink(invoice.customerEmail, subject, lines);
}

export function statementBalanceSentence(closingCents) {
  if (closingCents > 0) return `The balance owing is ${formatMoney(closingCents)}.`;
  if (closingCents < 0) return `You have a credit of ${formatMoney(-closingCents)} with us.`;
  return 'Your account is paid up — thank you.';
}

export function statementMail(statement, companyName) {
  const from = longDate(statement.from);
  const to = longDate(statement.to);
  return mailLink(statement.customer.email, `Statement from ${companyName} · ${to}`, [
    'Hello,',
    '',
    `Please find attached your statement for ${from} to ${to}. ${statementBalanceSentence(statement.closingBalanceCents)}`,
    '',
    'Thank you!'
  ]);
}
