// The program's mark: a rounded square with a gradient, three rising bars and a trend line.
// Each copy names its own gradient, so several can stand on one page.
export function logoSvg(gradientId, { size = 48, title = '' } = {}) {
  const t = title ? `<title>${title}</title>` : '';
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48" width="${size}" height="${size}"` +
    `${title ? ' role="img"' : ' aria-hidden="true"'}>${t}` +
    `<defs><linearGradient id="${gradientId}" x1="0" y1="0" x2="1" y2="1">` +
    `<stop offset="0" stop-color="#818cf8"/><stop offset="1" stop-color="#4f46e5"/></linearGradient></defs>` +
    `<rect width="48" height="48" rx="12" fill="url(#${gradientId})"/>` +
    `<rect x="11" y="27" width="6" height="10" rx="1.5" fill="#fff" fill-opacity="0.45"/>` +
    `<rect x="21" y="22" width="6" height="15" rx="1.5" fill="#fff" fill-opacity="0.6"/>` +
    `<rect x="31" y="16" width="6" height="21" rx="1.5" fill="#fff" fill-opacity="0.75"/>` +
    `<polyline points="10,24 20,17 27,20 38,10" fill="none" stroke="#fff" stroke-width="3" ` +
    `stroke-linecap="round" stroke-linejoin="round"/>` +
    `<circle cx="38" cy="10" r="2.5" fill="#fff"/></svg>`
  );
}

export const logoIconHref =
  'data:image/svg+xml,' + encodeURIComponent(logoSvg('bexlor-icon', { title: 'Bexlor Accounting' }));
