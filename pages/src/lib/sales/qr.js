// The QR symbol of a payment link as an SVG drawing: error-correction level M, no quiet
// zone, one unit per module, so the box it is drawn in decides its size.
import qrcode from 'qrcode-generator';

export function qrSvg(text) {
  const code = qrcode(0, 'M');
  // The encoder takes one character per byte: hand it the text's UTF-8 bytes so.
  const bytes = new TextEncoder().encode(text);
  code.addData(String.fromCharCode(...bytes), 'Byte');
  code.make();
  const size = code.getModuleCount();
  let path = '';
  for (let row = 0; row < size; row++)
    for (let col = 0; col < size; col++) if (code.isDark(row, col)) path += `M${col} ${row}h1v1h-1z`;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" width="100%" height="100%" ` +
    `shape-rendering="crispEdges" role="img" aria-label="QR code of the payment link">` +
    `<path d="${path}" fill="#000"/></svg>`
  );
}
