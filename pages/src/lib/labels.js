// Label tables: keys are the values the commands use.

export const accountTypeLabels = {
  asset: 'Assets',
  liability: 'Liabilities',
  equity: 'Equity',
  revenue: 'Revenue',
  cost_of_sales: 'Cost of Sales',
  expense: 'Expenses'
};
export const accountTypes = Object.keys(accountTypeLabels);

export const businessStructures = [
  {
    key: 'corporation',
    label: 'Corporation',
    hint: 'Incorporated: the name usually ends in Inc., Ltd. or Limited. It files its own T2 tax return.'
  },
  {
    key: 'sole_proprietorship',
    label: 'Sole proprietorship',
    hint: "You own it on your own and haven't incorporated. Its income goes on your personal tax return (T2125)."
  },
  {
    key: 'partnership',
    label: 'Partnership',
    hint: 'Two or more people own it together without incorporating. Each partner reports their share on their own return.'
  }
];

export function businessStructureLabel(key) {
  return businessStructures.find((s) => s.key === key)?.label ?? '';
}

// Sole proprietors and partners run the business as themselves; no structure counts as a corporation.
export function isOwnerManaged(structure) {
  return structure === 'sole_proprietorship' || structure === 'partnership';
}

export const provinces = [
  { code: 'AB', name: 'Alberta' },
  { code: 'BC', name: 'British Columbia' },
  { code: 'MB', name: 'Manitoba' },
  { code: 'NB', name: 'New Brunswick' },
  { code: 'NL', name: 'Newfoundland and Labrador' },
  { code: 'NS', name: 'Nova Scotia' },
  { code: 'NT', name: 'Northwest Territories' },
  { code: 'NU', name: 'Nunavut' },
  { code: 'ON', name: 'Ontario' },
  { code: 'PE', name: 'Prince Edward Island' },
  { code: 'QC', name: 'Quebec' },
  { code: 'SK', name: 'Saskatchewan' },
  { code: 'YT', name: 'Yukon' }
];

export function provinceName(code) {
  return provinces.find((p) => p.code === code)?.name ?? '';
}

// The starter tax code shown as a province's usual rate.
export function defaultTaxCode(province) {
  switch (province) {
    case 'NS':
      return 'HST-NS';
    case 'ON':
      return 'HST-ON';
    case 'NB':
    case 'NL':
    case 'PE':
      return 'HST-15';
    default:
      return 'GST';
  }
}

// Provincial sales taxes the program leaves to the user.
export const provincialSalesTax = { BC: 'PST', MB: 'RST', QC: 'QST', SK: 'PST' };

export const repeatIntervals = {
  weekly: 'Every week',
  biweekly: 'Every 2 weeks',
  monthly: 'Every month',
  quarterly: 'Every 3 months',
  yearly: 'Every year'
};

export const monthNames = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December'
];

// "1010 · Chequing Account"
export function accountLabel(account) {
  return `${account.number} · ${account.name}`;
}

// Basis points as per cent without trailing zeros: 1500 → "15", 1375 → "13.75".
export function percentText(rateBp) {
  return String(Number(rateBp) / 100);
}

// "HST-ON · 13%"
export function taxCodeLabel(taxCode) {
  return `${taxCode.code} · ${percentText(taxCode.rateBp)}%`;
}
