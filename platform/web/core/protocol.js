// The messages between the page and the program (see WebProtocol.h). No DOM here.

const NAMED_KEYS = new Map([
  ['Enter', 'Enter'], ['NumpadEnter', 'Enter'], ['Escape', 'Escape'], ['Tab', 'Tab'],
  ['Backspace', 'Backspace'], ['Insert', 'Insert'], ['Delete', 'Delete'], ['Home', 'Home'],
  ['End', 'End'], ['PageUp', 'PageUp'], ['PageDown', 'PageDown'], ['ArrowLeft', 'Left'],
  ['ArrowRight', 'Right'], ['ArrowUp', 'Up'], ['ArrowDown', 'Down'], [' ', 'Space'],
]);
for (let i = 1; i <= 12; i++) NAMED_KEYS.set(`F${i}`, `F${i}`);

// The program's name of a key ("F1", "Alt+X", "Ctrl+Shift+Delete"), or null for keys it has
// no name for (modifier keys alone, punctuation).
export function keyStrokeName(e) {
  let base = NAMED_KEYS.get(e.key) ?? null;
  if (base === null) {
    // e.code keeps the letter when Alt or Ctrl change e.key.
    const m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code ?? '');
    if (m) base = m[1] ?? m[2];
  }
  if (base === null) return null;
  let name = '';
  if (e.ctrlKey) name += 'Ctrl+';
  if (e.altKey) name += 'Alt+';
  if (e.shiftKey) name += 'Shift+';
  return name + base;
}

// Builds one event message. fields: window, control, key, text, selection, on, command, position,
// x, y, w, h.
export function eventMessage(seq, type, fields = {}) {
  return JSON.stringify({ t: 'event', seq, type, ...fields });
}

// Parses a message of the program; null when it is not one.
export function parseMessage(text) {
  let m;
  try {
    m = JSON.parse(text);
  } catch {
    return null;
  }
  if (!m || typeof m !== 'object' || typeof m.t !== 'string') return null;
  return m;
}

// The letter a '&' marks in a caption ("&File" -> "F"; "&&" is a plain '&'), or ''.
export function mnemonic(text) {
  for (let i = 0; i < text.length - 1; i++) {
    if (text[i] !== '&') continue;
    if (text[i + 1] === '&') { i++; continue; }
    return text[i + 1].toUpperCase();
  }
  return '';
}

// A caption split for drawing: [{text, underline}], without the '&' markers and the
// shortcut after a tab.
export function captionParts(text) {
  const parts = [];
  const main = text.split('\t')[0];
  let plain = '';
  for (let i = 0; i < main.length; i++) {
    const c = main[i];
    if (c === '&' && i + 1 < main.length) {
      if (main[i + 1] === '&') { plain += '&'; i++; continue; }
      if (plain) parts.push({ text: plain, underline: false });
      plain = '';
      parts.push({ text: main[i + 1], underline: true });
      i++;
      continue;
    }
    plain += c;
  }
  if (plain) parts.push({ text: plain, underline: false });
  return parts;
}

export function shortcutOf(text) {
  const tab = text.indexOf('\t');
  return tab < 0 ? '' : text.slice(tab + 1);
}
