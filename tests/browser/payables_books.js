// A small set of payables books made through the host's commands, and the PDF helpers the
// payables tests share. The pages run on a fixed day, June 30, 2026.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { invokeOk, openCompany } from './harness.js';

export const fixedNow = new Date('2026-06-30T12:00:00-04:00');
export const companyName = 'Harbour Supply Co.';

export const ok = invokeOk;

export async function payablesBooks(host, modules = ['purchases']) {
  const made = await openCompany(host, companyName, { modules });
  const accounts = await ok(host, 'list_accounts');
  const id = Object.fromEntries(accounts.map((a) => [a.number, a.id]));
  const vendor = (name, extra = {}) =>
    ok(host, 'save_vendor', {
      vendor: { name, termsDays: 30, isActive: true, defaultAccountId: id['5000'], ...extra }
    });
  const bill = (vendorId, { number = null, date, due = date, cents, post = true, credit = false, lines = null }) =>
    ok(host, 'save_bill', {
      bill: {
        vendorId,
        isCredit: credit,
        billNumber: number,
        billDate: date,
        dueDate: due,
        memo: '',
        lines: lines ?? [{ accountId: id['5000'], description: '', amountCents: cents }]
      },
      post
    });
  const pay = (vendorId, { date, cents = null, account = '1010', cheque = null, allocations = [], memo = '' }) =>
    ok(host, 'create_bill_payment', {
      payment: {
        vendorId,
        date,
        accountId: id[account],
        amountCents: cents,
        chequeNumber: cheque,
        reference: '',
        memo,
        isRefund: false,
        allocations
      }
    });
  const file = path.join(host.home, 'data', 'ca.bexlor.accounting', 'companies', made.file);
  return { id, vendor, bill, pay, file };
}

// Every confirmation answered with its OK button.
export const confirmAll = {
  'plugin:dialog|message': (call) => ({ ok: call.args.buttons?.OkCancelCustom?.[0] ?? true })
};

// Stores a file with a bill, as invoice scanning does, straight into the company file.
export function attach(file, billId, fileName, mediaType, bytes) {
  const hex = Buffer.from(bytes).toString('hex');
  execFileSync('sqlite3', [
    file,
    `INSERT INTO bill_attachments (bill_id, file_name, media_type, data) VALUES (${Number(billId)}, '${fileName}', '${mediaType}', X'${hex}')`
  ]);
}

// A one-page PDF with one line of text.
export function tinyPdf(text) {
  const stream = `BT /F1 24 Tf 72 720 Td (${text}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'
  ];
  let out = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

// A 2×2 PNG, red and blue.
export const tinyPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEUlEQVR4nGP4zwAEIOI/kAAAG/ID/VxhF44AAAAASUVORK5CYII=',
  'base64'
);

// The words of a PDF with their boxes, in points from the page's top-left corner.
export function pdfWords(pdfPath) {
  const html = execFileSync('pdftotext', ['-bbox', pdfPath, '-'], { encoding: 'utf8' });
  const pages = [...html.matchAll(/<page width="([\d.]+)" height="([\d.]+)">/g)].map((m) => ({
    width: Number(m[1]),
    height: Number(m[2])
  }));
  const words = [
    ...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)
  ].map((m) => ({
    xMin: Number(m[1]),
    yMin: Number(m[2]),
    xMax: Number(m[3]),
    yMax: Number(m[4]),
    text: m[5].replaceAll('&amp;', '&').replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&quot;', '"')
  }));
  return { pages, words };
}

export const mm = 72 / 25.4;
