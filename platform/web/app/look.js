// Fonts and colours: the program names faces and system colours; the page picks what is
// installed here.

const MONO = '"Courier New", "Liberation Mono", "DejaVu Sans Mono", monospace';
const SANS = '"MS Sans Serif", "Liberation Sans", Arial, "DejaVu Sans", sans-serif';
const SERIF = '"Times New Roman", "Liberation Serif", "DejaVu Serif", serif';

export function isMonospace(face) {
  return /courier|mono|fixed|terminal/i.test(face ?? '');
}

export function fontFamily(face) {
  if (isMonospace(face)) return MONO;
  if (/times|roman|serif/i.test(face ?? '')) return SERIF;
  return SANS;
}

// The size that makes a fixed-pitch face advance exactly the program's character width, so
// that columns laid out by the program line up; other faces follow the character height.
export function fontSizePx(font) {
  if (isMonospace(font.face)) return font.cw / 0.6;
  return Math.max(9, Math.round(font.height * 0.82));
}

export function cssFont(font) {
  const weight = font.weight >= 600 ? 'bold ' : '';
  return `${weight}${fontSizePx(font).toFixed(2)}px ${fontFamily(font.face)}`;
}

const SYSTEM = {
  btnface: '#c0c0c0',
  btnshadow: '#808080',
  btnhighlight: '#ffffff',
  btntext: '#000000',
  window: '#ffffff',
  windowtext: '#000000',
  graytext: '#808080',
};

export function cssColor(c) {
  return SYSTEM[c] ?? (/^#[0-9a-f]{6}$/i.test(c) ? c : '#000000');
}
