// What the page shows of its own input before the program answers it. The program decides
// everything: each input event goes to it in order, and its answer replaces what the page
// guessed. Until then the page shows what it can tell for certain: plain typing into an edit
// whose picture only limits the length, the caret the user placed, the focus that a Tab moves
// by the dialog's tab order (with the selection the program says a field takes then).
// Anything else (a key that may press a button, a picture that fills in literals) stops the
// guessing until the program has answered. No DOM here.

const ES_MULTILINE = 1 << 1;
const ES_READONLY = 1 << 3;
const CBS_DROPDOWNLIST = 1 << 9;
const WS_TABSTOP = 1 << 12;

// Offsets into a text: the program counts UTF-8 bytes, the page UTF-16 code units.
export function bytesOf(text, index) {
  let bytes = 0;
  for (let i = 0; i < index && i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length) { bytes += 4; i++; } else bytes += 3;
  }
  return bytes;
}

export function indexOf(text, bytes) {
  let i = 0;
  for (let n = 0; i < text.length; i++) {
    if (n >= bytes) break;
    const c = text.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length) { n += 4; i++; } else n += 3;
  }
  return i;
}

// A control that takes typing (an edit, or a combo with an edit part).
export function takesTyping(c) {
  return !!c && (c.kind === 'edit' || (c.kind === 'combo' && !(c.style & CBS_DROPDOWNLIST)));
}

export function isReadOnly(c) {
  return (c.style & ES_READONLY) !== 0;
}

export function isMultiLine(c) {
  return c.kind === 'edit' && (c.style & ES_MULTILINE) !== 0;
}

// Tab stops of a window in tab order, as the program counts them.
export function tabStops(w) {
  return w.controls.filter((c) => c.enabled && c.visible && ((c.style & WS_TABSTOP) || c.checked));
}

function upperAscii(text) {
  return text.replace(/[a-z]+/g, (s) => s.toUpperCase());
}

// The edit whose typing the page can show itself.
function plainEdit(c) {
  return takesTyping(c) && c.enabled && c.visible && !isReadOnly(c) && (c.filter?.plain ?? false);
}

// Text typed over the selection of a plain edit: letters upper case where the field says so,
// cut to the room the field has left.
function insert(c, typed) {
  const text = c.text;
  const [from, to] = (c.caret ?? [0, 0]).map((b) => indexOf(text, b));
  if (c.filter.upper) typed = upperAscii(typed);
  // A picture, even a plain one, takes no control characters.
  if (c.filter.picture) typed = [...typed].filter((ch) => ch.charCodeAt(0) >= 32).join('');
  const max = c.filter.max;
  if (max > 0) {
    const room = Math.max(0, max - bytesOf(text, text.length) + bytesOf(text, to) - bytesOf(text, from));
    let cut = 0;
    while (cut < typed.length && bytesOf(typed, cut + 1) <= room) cut++;
    if (cut < typed.length && typed.charCodeAt(cut) >= 0xdc00 && typed.charCodeAt(cut) < 0xe000) cut--;
    typed = typed.slice(0, Math.max(0, cut));
  }
  const next = text.slice(0, from) + typed + text.slice(to);
  const caret = bytesOf(next, from + typed.length);
  return { ...c, text: next, caret: [caret, caret] };
}

// One character before or after the caret, or the selection.
function erase(c, backwards) {
  const text = c.text;
  let [from, to] = (c.caret ?? [0, 0]).map((b) => indexOf(text, b));
  if (from === to) {
    if (backwards) {
      if (from === 0) return c;
      from -= from >= 2 && text.charCodeAt(from - 1) >= 0xdc00 && text.charCodeAt(from - 1) < 0xe000 ? 2 : 1;
    } else {
      if (to >= text.length) return c;
      to += text.charCodeAt(to) >= 0xd800 && text.charCodeAt(to) < 0xdc00 ? 2 : 1;
    }
  }
  const next = text.slice(0, from) + text.slice(to);
  const caret = bytesOf(next, from);
  return { ...c, text: next, caret: [caret, caret] };
}

function withControl(w, c) {
  return { ...w, controls: w.controls.map((d) => (d.id === c.id ? c : d)) };
}

function focused(w) {
  return w.focus ? w.controls.find((c) => c.id === w.focus) ?? null : null;
}

// The window after event e, as far as the page can tell: { window, sure }, where sure false
// means the events after this one cannot be guessed; null when this one cannot be.
// e: { type, key, text, control, selection } as sent to the program.
export function predict(w, e) {
  const c = focused(w);
  switch (e.type) {
    case 'KeyUp':
      return { window: w, sure: true };
    case 'Char':
      return plainEdit(c) ? { window: withControl(w, insert(c, e.text)), sure: true } : null;
    case 'Caret': {
      const target = w.controls.find((d) => d.id === (e.control || w.focus));
      if (!takesTyping(target)) return null;
      return { window: withControl(w, { ...target, caret: e.selection }), sure: true };
    }
    case 'Focus':
      // A click: the caret is where the browser put it, and the page says so next.
      if (!e.control) return null;
      return { window: { ...w, focus: e.control }, sure: true };
    case 'KeyDown':
      switch (e.key) {
        case 'Backspace':
        case 'Delete':
          return plainEdit(c) ? { window: withControl(w, erase(c, e.key === 'Backspace')), sure: true } : null;
        case 'Enter':
          return plainEdit(c) && isMultiLine(c) ? { window: withControl(w, insert(c, '\n')), sure: true } : null;
        case 'Tab':
        case 'Shift+Tab': {
          if (w.kind === 'main') return null;
          const stops = tabStops(w);
          if (!stops.length) return null;
          const i = stops.findIndex((d) => d.id === w.focus);
          const n = stops.length;
          const next = e.key === 'Tab' ? stops[(i + 1) % n] : stops[i <= 0 ? n - 1 : i - 1];
          const moved = { ...w, focus: next.id };
          return { window: takesTyping(next) ? withControl(moved, { ...next, caret: next.tabcaret }) : moved, sure: true };
        }
        default:
          return null;
      }
    default:
      return null;
  }
}
