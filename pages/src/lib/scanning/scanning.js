// Invoice scanning on the pages: the command calls, the facts of the three reading services
// that only the pages know, and the rules of the scan review. Money is integer cents; taxes
// are worked out through the payables' own integer arithmetic.
import { invoke } from '../bridge.js';
import { centsToInput, parseMoney } from '../money.js';
import { lineTax } from '../payables/payables.js';

export const scanningApi = {
  settings: () => invoke('scanning_settings'),
  setKey: (provider, key) => invoke('set_scanning_key', { provider, key }),
  clearKey: (provider) => invoke('clear_scanning_key', { provider }),
  setProvider: (provider) => invoke('set_scanning_provider', { provider }),
  setModel: (provider, model) => invoke('set_scanning_model', { provider, model }),
  scan: (invoice, today) => invoke('scan_invoice', { invoice, today }),
  createBill: (scan) => invoke('create_bill_from_scan', { scan })
};

// Who runs each service, where its keys are made and what its keys begin with.
export const providerFacts = {
  anthropic: { company: 'Anthropic', console: 'https://console.anthropic.com/settings/keys', placeholder: 'sk-ant-…' },
  openai: { company: 'OpenAI', console: 'https://platform.openai.com/api-keys', placeholder: 'sk-…' },
  gemini: { company: 'Google', console: 'https://aistudio.google.com/app/apikey', placeholder: 'AIza…' }
};

// The display name of the service that reads invoices, or "The AI" while none is known.
export function readerName(settings) {
  const active = settings?.providers?.find((p) => p.id === settings.provider);
  return active?.name ?? 'The AI';
}

// The typed model as it would be sent: trimmed, an empty text as null.
export const modelToSend = (typed) => String(typed ?? '').trim() || null;

// ---- File preparation ----

export const maxPdfBytes = 20_971_520;
export const maxImageSide = 2576;
export const acceptedTypes = 'application/pdf,image/jpeg,image/png,image/webp,image/gif';

export const messages = {
  notInvoice: 'Choose a PDF, or a photo or scan of the invoice.',
  pdfTooLarge: 'That PDF is larger than 20 MB. Split it, or scan it at a lower resolution.',
  imageUnreadable:
    'That image couldn’t be opened. Save it as a JPEG or PNG (iPhone HEIC photos need converting first).',
  imageUnprepared: 'That image couldn’t be prepared.'
};

export const isPdfFile = (file) => file.type === 'application/pdf' || /\.pdf$/iu.test(file.name);

// A photo's size once scaled so its longer side is at most 2576 px; never enlarged.
export function scaledSize(width, height) {
  const factor = Math.min(1, maxImageSide / Math.max(width, height));
  return { width: Math.round(width * factor), height: Math.round(height * factor) };
}

// The name of the JPEG made from a photo: its last extension replaced by ".jpg".
export function jpegName(name) {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.jpg`;
}

// Base64 of raw bytes, turned into text a slice at a time so no call gets millions of arguments.
export function bytesToBase64(bytes) {
  const slice = 32_768;
  let text = '';
  for (let i = 0; i < bytes.length; i += slice) text += String.fromCharCode.apply(null, bytes.subarray(i, i + slice));
  return btoa(text);
}

class PrepareError extends Error {}

async function decodeImage(file) {
  try {
    return await createImageBitmap(file);
  } catch {
    throw new PrepareError(messages.imageUnreadable);
  }
}

// The Attachment a chosen file becomes, or a failure whose message goes to the banner.
export async function prepareFile(file) {
  if (isPdfFile(file)) {
    if (file.size > maxPdfBytes) throw new PrepareError(messages.pdfTooLarge);
    const bytes = new Uint8Array(await file.arrayBuffer());
    return { fileName: file.name, mediaType: 'application/pdf', dataBase64: bytesToBase64(bytes) };
  }
  if (!file.type.startsWith('image/')) throw new PrepareError(messages.notInvoice);
  const image = await decodeImage(file);
  const { width, height } = scaledSize(image.width, image.height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new PrepareError(messages.imageUnprepared);
  // Transparent parts come out white rather than black.
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, width, height);
  context.drawImage(image, 0, 0, width, height);
  image.close?.();
  const dataUrl = canvas.toDataURL('image/jpeg', 0.88);
  return {
    fileName: jpegName(file.name),
    mediaType: 'image/jpeg',
    dataBase64: dataUrl.slice(dataUrl.indexOf(',') + 1)
  };
}

// ---- The review ----

// Hundredths as a plain decimal: 250 → "2.5", 100 → "1".
export function hundredthsText(value) {
  if (value == null) return '';
  const abs = Math.abs(value);
  const whole = Math.floor(abs / 100);
  const fraction = String(abs % 100)
    .padStart(2, '0')
    .replace(/0$/u, '');
  const text = fraction === '' || fraction === '0' ? String(whole) : `${whole}.${fraction}`;
  return value < 0 ? `-${text}` : text;
}

export const keptVendors = (vendors, proposal) =>
  vendors.filter((v) => v.isActive || v.id === proposal.vendor.existingId);
export const keptAccounts = (accounts) => accounts.filter((a) => a.isActive && a.number !== '2000');
// Active items, and any a line was matched to, so a match never hides behind a blank choice.
export const keptItems = (items, proposal) =>
  items.filter((i) => i.isActive || proposal.lines.some((l) => l.existingItemId === i.id));

function itemChoice(line) {
  if (line.existingItemId != null) return String(line.existingItemId);
  return line.newItem ? 'new' : 'none';
}

// The copy of a proposal that the user edits.
export function editableCopy(proposal) {
  const amountText = (cents) => centsToInput(cents);
  return {
    vendorChoice: proposal.vendor.existingId != null ? String(proposal.vendor.existingId) : 'new',
    newVendor: { ...(proposal.vendor.newVendor ?? { name: '' }) },
    isCredit: proposal.isCredit,
    billNumber: proposal.billNumber ?? '',
    billDate: proposal.billDate,
    dueDate: proposal.dueDate,
    rows: proposal.lines.map((line) => ({
      description: line.description,
      accountId: line.accountId,
      amountText: amountText(line.amountCents),
      firstAmountText: amountText(line.amountCents),
      quantityText: hundredthsText(line.quantity),
      taxCodeId: line.taxCodeId,
      readTaxCents: line.taxCents,
      itemChoice: itemChoice(line),
      newItemName: line.newItem?.name ?? line.description,
      newItemCode: line.newItem?.sku ?? '',
      matchedItemId: line.existingItemId != null ? String(line.existingItemId) : null,
      itemMatchedBy: line.itemMatchedBy
    }))
  };
}

// The read tax holds only while the amount is still the text first shown.
const readTaxHolds = (row) => row.readTaxCents != null && row.amountText === row.firstAmountText;

export function rowTax(row, taxCodes) {
  if (row.taxCodeId == null) return 0;
  if (readTaxHolds(row)) return row.readTaxCents;
  const rate = taxCodes.find((c) => c.id === row.taxCodeId)?.rateBp ?? 0;
  return lineTax(parseMoney(row.amountText) ?? 0, rate);
}

export function totals(rows, taxCodes) {
  let subtotal = 0;
  let tax = 0;
  for (const row of rows) {
    subtotal += parseMoney(row.amountText) ?? 0;
    tax += rowTax(row, taxCodes);
  }
  return { subtotal, tax, total: subtotal + tax };
}

// The first thing that stops the bill being made, or null.
export function rowProblem(rows) {
  for (const [i, row] of rows.entries()) {
    const n = i + 1;
    const quantityBlank = row.quantityText.trim() === '';
    if (parseMoney(row.amountText) === null || (!quantityBlank && parseMoney(row.quantityText) === null))
      return `Line ${n}: enter amounts and quantities as numbers.`;
    if (row.itemChoice === 'new' && row.newItemName.trim() === '') return `Line ${n}: give the new item a name.`;
  }
  return null;
}

// Blank optional fields of the new vendor go as none; the name stays for its own message.
function vendorToSend(vendor) {
  const out = { ...vendor };
  for (const [key, value] of Object.entries(out))
    if (key !== 'name' && typeof value === 'string' && value.trim() === '') out[key] = null;
  return out;
}

const asId = (choice) => (choice === 'new' || choice === 'none' ? null : Number(choice));

export function buildAccept(copy, attachment) {
  const isNew = copy.vendorChoice === 'new';
  return {
    existingVendorId: asId(copy.vendorChoice),
    newVendor: isNew ? vendorToSend(copy.newVendor) : null,
    isCredit: copy.isCredit,
    billNumber: copy.billNumber.trim() || null,
    billDate: copy.billDate,
    dueDate: copy.dueDate,
    memo: '',
    lines: copy.rows.map((row) => ({
      accountId: row.accountId,
      description: row.description,
      amountCents: parseMoney(row.amountText),
      taxCodeId: row.taxCodeId,
      taxCents: readTaxHolds(row) ? row.readTaxCents : null,
      quantity: row.quantityText.trim() === '' ? null : parseMoney(row.quantityText),
      existingItemId: asId(row.itemChoice),
      newItem:
        row.itemChoice === 'new'
          ? {
              id: null,
              sku: row.newItemCode.trim() || null,
              name: row.newItemName,
              category: null,
              accountId: row.accountId,
              isActive: true
            }
          : null
    })),
    attachment
  };
}

const countText = (n) => `${n} new item${n === 1 ? '' : 's'}`;

// What the confirmation will add, as the line under the buttons begins.
export function additionsText(copy) {
  const newItems = copy.rows.filter((r) => r.itemChoice === 'new').length;
  if (copy.vendorChoice === 'new')
    return `The new vendor${newItems > 0 ? ` and ${countText(newItems)}` : ''} will be added.`;
  return newItems > 0 ? `${countText(newItems)} will be added to inventory.` : '';
}

// "Read by Claude (model) for about US$0.03."
export function readByText(usage) {
  const cost = usage.estimatedCostCents;
  const price = cost == null ? '' : ` for about US$${centsToInput(cost)}`;
  return `Read by ${usage.provider} (${usage.model})${price}.`;
}
