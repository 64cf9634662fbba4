// Controls of a window: created once per id, then updated from each state.
import { captionParts } from '../core/protocol.js';
import { indexOf } from '../core/typing.js';

const ES_UPPERCASE = 1 << 0;
const ES_MULTILINE = 1 << 1;
const ES_PASSWORD = 1 << 2;
const ES_READONLY = 1 << 3;
const CBS_DROPDOWNLIST = 1 << 9;
const WS_GROUP = 1 << 11;
const WS_TABSTOP = 1 << 12;
const SS_RIGHT = 1 << 17;
const SS_CENTER = 1 << 18;
const SS_SUNKEN = 1 << 19;

export const Style = { WS_GROUP, WS_TABSTOP, ES_MULTILINE };

// Puts a caption with its underlined letter into el.
export function setCaption(el, text) {
  if (el.dataset.caption === text) return;
  el.dataset.caption = text;
  el.replaceChildren();
  for (const part of captionParts(text)) {
    if (part.underline) {
      const u = document.createElement('u');
      u.textContent = part.text;
      el.append(u);
    } else {
      el.append(document.createTextNode(part.text));
    }
  }
}

function elementFor(c) {
  switch (c.kind) {
    case 'edit': {
      const multi = (c.style & ES_MULTILINE) !== 0;
      const el = document.createElement(multi ? 'textarea' : 'input');
      if (!multi) el.type = (c.style & ES_PASSWORD) ? 'password' : 'text';
      el.spellcheck = false;
      el.autocomplete = 'off';
      el.className = 'edit';
      return el;
    }
    case 'check':
    case 'radio': {
      const el = document.createElement('div');
      el.className = c.kind;
      el.setAttribute('role', c.kind === 'check' ? 'checkbox' : 'radio');
      const box = document.createElement('span');
      box.className = 'box';
      const label = document.createElement('span');
      label.className = 'label';
      el.append(box, label);
      return el;
    }
    case 'list': {
      const el = document.createElement('div');
      el.className = 'list';
      el.setAttribute('role', 'listbox');
      return el;
    }
    case 'combo': {
      if (c.style & CBS_DROPDOWNLIST) {
        const el = document.createElement('select');
        el.className = 'combo';
        return el;
      }
      const el = document.createElement('input');
      el.className = 'edit combo-edit';
      el.spellcheck = false;
      el.autocomplete = 'off';
      return el;
    }
    case 'group': {
      const el = document.createElement('div');
      el.className = 'group';
      const legend = document.createElement('span');
      legend.className = 'legend';
      el.append(legend);
      return el;
    }
    case 'button': {
      const el = document.createElement('button');
      el.type = 'button';
      el.className = 'button';
      return el;
    }
    default: {
      const el = document.createElement('div');
      el.className = 'static';
      return el;
    }
  }
}

export function createControl(c) {
  const el = elementFor(c);
  el.tabIndex = c.kind === 'static' || c.kind === 'group' ? -2 : -1;
  if (el.tabIndex === -2) el.removeAttribute('tabindex');
  el.dataset.control = c.id;
  el.dataset.kind = c.kind;
  el.classList.add('control');
  return el;
}

function sameLines(el, lines) {
  return el.dataset.lines === JSON.stringify(lines);
}

let lists = 0;

// The lines a typing combo offers, as the browser's suggestion list.
function comboLines(el, lines) {
  if (!el.list) {
    const list = document.createElement('datalist');
    list.id = `combo-lines-${++lists}`;
    el.after(list);
    el.setAttribute('list', list.id);
  }
  if (sameLines(el, lines)) return;
  el.dataset.lines = JSON.stringify(lines);
  el.list.replaceChildren(...lines.map((line) => {
    const o = document.createElement('option');
    o.value = line;
    return o;
  }));
}

// Takes a control off the page, with what belongs to it.
export function removeControl(el) {
  if (el.tagName === 'INPUT' && el.list) el.list.remove();
  el.remove();
}

// The state the page shows is the program's with the page's own guesses on top
// (core/typing.js): an edit shows its text and selection as they are there. Only what changed
// is written: each write to the page can cost it a new layout, and a typed key changes one
// text.
export function updateControl(el, c, focused) {
  const { text, caret, sel, lines, checked, ...shape } = c;
  const shapeKey = JSON.stringify(shape) + focused;
  if (el.shapeKey !== shapeKey) {
    el.shapeKey = shapeKey;
    el.contentKey = null;
    updateShape(el, c, focused);
  }
  const contentKey = JSON.stringify([text, caret, sel, lines, checked]);
  if (el.contentKey === contentKey) return;
  el.contentKey = contentKey;
  updateContent(el, c);
}

// Place, size, style and state.
function updateShape(el, c, focused) {
  const [x, y, w, h] = c.rect;
  Object.assign(el.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
  el.hidden = !c.visible;
  el.classList.toggle('disabled', !c.enabled);
  el.classList.toggle('focused', focused);
  el.dataset.style = c.style;
  switch (c.kind) {
    case 'edit':
    case 'combo':
      el.disabled = !c.enabled;
      if (el.tagName === 'SELECT') {
        // The template's height includes the dropped-down list; the box itself is one line.
        el.style.height = '';
        break;
      }
      el.readOnly = (c.style & ES_READONLY) !== 0;
      el.classList.toggle('upper', (c.style & ES_UPPERCASE) !== 0 || (c.filter?.upper ?? false));
      if (c.filter && c.filter.max > 0) el.maxLength = c.filter.max;
      else el.removeAttribute('maxlength');
      break;
    case 'list':
      el.setAttribute('aria-multiselectable', String(c.multi));
      break;
    case 'button':
      el.disabled = !c.enabled;
      el.classList.toggle('default', c.def);
      break;
    case 'static':
      el.classList.toggle('right', (c.style & SS_RIGHT) !== 0);
      el.classList.toggle('center', (c.style & SS_CENTER) !== 0);
      el.classList.toggle('sunken', (c.style & SS_SUNKEN) !== 0);
      break;
    default:
  }
}

// An edit's text and selection. A new value puts the caret at its end, where typing leaves it
// most of the time; moving it costs the page a layout at once, and an edit without the focus
// shows no caret: it gets its selection when it gets the focus (Screen.applyFocus), so that a
// new dialog is not laid out once for each of its fields.
function updateEdit(el, c) {
  const start = c.caret ? indexOf(c.text, c.caret[0]) : c.text.length;
  const end = c.caret ? indexOf(c.text, c.caret[1]) : c.text.length;
  let shown = el.shown;
  if (el.value !== c.text) {
    el.value = c.text;
    shown = [c.text, c.text.length, c.text.length];
  }
  if (!shown || shown[0] !== c.text || shown[1] !== start || shown[2] !== end) {
    if (document.activeElement === el) el.setSelectionRange(start, end);
    else el.pendingSelection = [start, end];
  }
  // What the page put there: a caret found elsewhere later is the user's doing.
  el.shown = [c.text, start, end];
}

// Text, selection, lines, check.
function updateContent(el, c) {
  switch (c.kind) {
    case 'edit':
    case 'combo':
      if (el.tagName === 'SELECT') {
        if (!sameLines(el, c.lines)) {
          el.dataset.lines = JSON.stringify(c.lines);
          el.replaceChildren(...c.lines.map((line, i) => {
            const o = document.createElement('option');
            o.value = String(i);
            o.textContent = line;
            return o;
          }));
        }
        el.selectedIndex = c.sel.length ? c.sel[0] : -1;
        break;
      }
      if (c.kind === 'combo') comboLines(el, c.lines);
      updateEdit(el, c);
      break;
    case 'check':
    case 'radio':
      setCaption(el.lastChild, c.text);
      el.classList.toggle('checked', c.checked);
      el.setAttribute('aria-checked', String(c.checked));
      break;
    case 'list': {
      if (!sameLines(el, c.lines)) {
        el.dataset.lines = JSON.stringify(c.lines);
        el.replaceChildren(...c.lines.map((line, i) => {
          const d = document.createElement('div');
          d.className = 'line';
          d.dataset.index = i;
          d.textContent = line;
          return d;
        }));
      }
      const chosen = new Set(c.sel);
      for (const d of el.children) d.classList.toggle('selected', chosen.has(Number(d.dataset.index)));
      const first = el.children[c.sel[0]];
      if (first && el.dataset.shown !== String(c.sel[0])) {
        el.dataset.shown = String(c.sel[0]);
        first.scrollIntoView({ block: 'nearest' });
      }
      break;
    }
    case 'group':
      setCaption(el.firstChild, c.text);
      break;
    default:
      setCaption(el, c.text);
  }
}
