// The screen: every window of the program's state, drawn and kept up to date; user input
// turned into events. The program decides everything; the page shows what it is told, and
// in the meantime what it can tell of its own input (core/typing.js).
//
// Keys go to the program in the order they were pressed, each to whatever has the focus
// when the program takes it, so that a fast typist or a scanner's code and Tab land where
// the program puts them. The browser keeps only what it does better: moving the caret in an
// edit (the program hears where it went before the next key) and the clipboard.
import { keyStrokeName } from '../core/protocol.js';
import { predict, bytesOf, takesTyping, isReadOnly, isMultiLine } from '../core/typing.js';
import { createControl, updateControl, removeControl } from './controls.js';
import { MenuBar } from './menu.js';
import { createPane, updatePane } from './pane.js';
import { cssFont } from './look.js';

const CAPTION_H = 20;
const BORDER = 3;
// The program answers a key within a millisecond or two. A guess shown before that would only
// put the answer behind a frame of its own; one the program has not answered by then shows
// at once, still in time for the next frame of a 60 Hz screen most of the time.
const ECHO_MS = 4;
const NOTE_MS = 20000; // a print notice closes itself after this long
const MAX_NOTES = 3;

// Keys the browser's own edits handle: they move the caret and select, nothing else.
const CARET_KEYS = /^(?:Ctrl\+)?(?:Shift\+)?(Left|Right|Home|End)$/;
const LINE_KEYS = /^(?:Ctrl\+)?(?:Shift\+)?(Up|Down|PageUp|PageDown)$/;
const CLIPBOARD_KEYS = new Set(['Ctrl+C', 'Ctrl+X', 'Ctrl+V', 'Ctrl+Insert', 'Shift+Insert', 'Shift+Delete', 'Ctrl+A']);

// A character the key types, or null.
function typedChar(e) {
  if (e.metaKey || e.isComposing) return null;
  const altGraph = e.getModifierState?.('AltGraph') ?? false;
  if ((e.ctrlKey || e.altKey) && !altGraph) return null;
  return [...e.key].length === 1 ? e.key : null;
}

// Which window and control have the focus in a view.
function focusOf(view) {
  return `${view.active}:${view.windows.find((w) => w.h === view.active)?.focus ?? 0}`;
}

export class Screen {
  // send(type, fields): an event to the program, answering its number (0 when not sent).
  constructor(root, send) {
    this.root = root;
    this.sendRaw = send;
    this.state = null;        // the program's last word
    this.view = null;         // what the page shows: the state and the guesses on top
    this.pending = [];        // events sent and not yet answered: { seq, e }
    this.guessing = true;     // the events so far could be guessed
    this.windows = new Map(); // handle -> { el, body, controls: Map, panes: Map }
    this.down = new Map();    // e.code -> key name sent as pressed
    this.altAlone = false;
    this.focusing = false;    // the page itself is moving the focus
    this.caretMoved = false;  // the browser may have moved an edit's caret
    this.drag = null;         // a window being moved or sized, or a scroll thumb
    this.echo = 0;            // the timer that shows the page's guess
    this.focusTimer = 0;      // the timer that moves the focus where the program has it
    this.desktop = document.createElement('div');
    this.desktop.className = 'desktop';
    this.layer = document.createElement('div');
    this.layer.className = 'layer';
    root.append(this.desktop);
    this.notes = document.getElementById('notes');
    this.menu = new MenuBar((type, fields) => this.send(type, { window: this.mainHandle(), ...fields }));
    document.addEventListener('keydown', (e) => this.keyDown(e), true);
    document.addEventListener('keyup', (e) => this.keyUp(e), true);
    document.addEventListener('mousemove', (e) => this.dragMove(e));
    document.addEventListener('mouseup', (e) => this.dragEnd(e));
    root.addEventListener('focusin', (e) => this.focusIn(e));
    root.addEventListener('mousedown', () => { this.flushFocus(); this.flushEcho(); this.caretMoved = true; }, true);
    root.addEventListener('mouseup', () => { this.caretMoved = true; this.syncCaret(); });
    root.addEventListener('paste', (e) => this.paste(e));
    root.addEventListener('cut', (e) => this.cut(e));
    root.addEventListener('beforeinput', (e) => this.beforeInput(e));
    root.addEventListener('compositionend', (e) => this.compositionEnd(e));
    window.addEventListener('resize', () => this.fitViewport());
    this.sentSize = null;
  }

  // Sends an event and shows at once what the page can tell of it.
  send(type, fields = {}) {
    const seq = this.sendRaw(type, fields);
    if (!seq) return 0;
    document.body.dataset.sent = String(seq);
    const e = { type, ...fields };
    this.pending.push({ seq, e });
    if (this.view && this.guessing) {
      const shown = this.view;
      const next = this.guess(shown, e);
      // The focus moves at once: the keys after it are the page's to place.
      if (focusOf(next) !== focusOf(shown)) this.showGuess(next);
      else if (next !== shown) this.echoLater(next);
    }
    return seq;
  }

  // What the page guessed goes on the page now: the browser is about to act on it itself.
  flushEcho() {
    if (!this.echo) return;
    clearTimeout(this.echo);
    this.echo = 0;
    this.showGuess(this.view);
  }

  echoLater(view) {
    this.view = view;
    if (this.echo) return;
    this.echo = setTimeout(() => {
      this.echo = 0;
      this.showGuess(this.view);
    }, ECHO_MS);
  }

  // The view after e, or the same view when e cannot be guessed (and guessing stops).
  guess(view, e) {
    const h = e.window || view.active;
    const w = view.windows.find((x) => x.h === h);
    if (!w || h !== view.active) {
      this.guessing = false;
      return view;
    }
    const r = predict(w, e);
    if (!r) {
      this.guessing = false;
      return view;
    }
    if (!r.sure) this.guessing = false;
    return { ...view, windows: view.windows.map((x) => (x.h === h ? r.window : x)) };
  }

  // The program's state with the events it has not answered yet guessed on top.
  replay() {
    let view = this.state;
    this.guessing = true;
    for (const { e } of this.pending) {
      if (!this.guessing) break;
      view = this.guess(view, e);
    }
    this.view = view;
  }

  showGuess(view) {
    this.view = view;
    if (this.focusTimer) {
      clearTimeout(this.focusTimer);
      this.focusTimer = 0;
    }
    const w = view.windows.find((x) => x.h === view.active);
    const v = w && this.windows.get(w.h);
    if (!v) return;
    this.updateWindow(v, w, this.state.windows.findIndex((x) => x.h === w.h));
    this.applyFocus();
  }

  // The connection is gone: what was sent will not be answered, and the menu the program
  // knew of is closed on its side.
  disconnected() {
    this.pending = [];
    this.down.clear();
    this.menu.drop();
  }

  mainHandle() {
    return this.state?.windows.find((w) => w.kind === 'main')?.h ?? 0;
  }

  activeWindow() {
    const s = this.view;
    if (!s) return null;
    return s.windows.find((w) => w.h === s.active) ?? null;
  }

  // A message of the program.
  message(m) {
    if (typeof m.ack === 'number') {
      this.pending = this.pending.filter((p) => p.seq > m.ack);
      document.body.dataset.ack = String(m.ack);
    }
    if (m.t === 'state') {
      // A window the page has as it is comes as a mark.
      const had = new Map((this.state?.windows ?? []).map((w) => [w.h, w]));
      m.windows = m.windows.map((w) => (w.same ? had.get(w.h) : w)).filter(Boolean);
      this.state = m;
      this.syncCaret();
      this.replay();
      this.render();
    } else if (m.t === 'ack' || m.t === 'refused') {
      if (this.state) {
        this.syncCaret();
        this.replay();
        this.render();
      }
      if (m.t === 'refused') this.flashRefused();
    } else if (m.t === 'print') {
      this.printed(m);
    }
  }

  render() {
    if (this.echo) {
      clearTimeout(this.echo);
      this.echo = 0;
    }
    const s = this.view;
    document.body.classList.toggle('wait', s.wait);
    const main = s.windows.find((w) => w.kind === 'main');
    const [mw, mh] = main ? [main.rect[2], main.rect[3]] : [s.screen.w, s.screen.h];
    this.desktop.style.width = `${mw + 2 * BORDER}px`;
    const seen = new Set();
    s.windows.forEach((w, order) => {
      seen.add(w.h);
      let v = this.windows.get(w.h);
      if (!v) {
        v = this.createWindow(w);
        this.windows.set(w.h, v);
      }
      // A window the page has shown as it is needs nothing.
      if (v.state !== w || v.order !== order) this.updateWindow(v, w, order);
    });
    for (const [h, v] of this.windows) {
      if (!seen.has(h)) {
        v.el.remove();
        this.windows.delete(h);
      }
    }
    if (!main) {
      this.desktop.style.height = `${mh}px`;
      if (this.layer.parentElement !== this.desktop) this.desktop.append(this.layer);
    }
    if (!this.menu.isActive()) this.focusLater();
    this.placeNotes(main);
    if (!main || !this.sentSize || main.rect[2] !== this.sentSize[0] || main.rect[3] !== this.sentSize[1]) this.fitViewport();
  }

  // The main window fills the page: the program is told the room its client area has, once
  // for each size (it may keep a larger minimum). A maximized viewer follows.
  fitViewport() {
    const main = this.state?.windows.find((w) => w.kind === 'main');
    const v = main && this.windows.get(main.h);
    if (!v) return;
    const page = document.documentElement;
    const w = Math.max(0, page.clientWidth - (v.el.offsetWidth - v.body.offsetWidth));
    const h = Math.max(0, page.clientHeight - (v.el.offsetHeight - v.body.offsetHeight));
    if (!(this.sentSize && this.sentSize[0] === w && this.sentSize[1] === h) && !(w === main.rect[2] && h === main.rect[3])) {
      this.sentSize = [w, h];
      this.send('Resize', { w, h });
    } else if (!this.sentSize) {
      this.sentSize = [w, h];
    }
    for (const x of this.state.windows) {
      if (!x.maximized) continue;
      const [ax, ay, aw, ah] = this.maximizedRect();
      if (x.rect[0] !== ax || x.rect[1] !== ay || x.rect[2] !== aw || x.rect[3] !== ah) {
        this.send('Move', { window: x.h, x: ax, y: ay, w: aw, h: ah });
      }
    }
  }

  // The client rectangle of a window that fills the desktop, frame and caption included.
  maximizedRect() {
    const main = this.state.windows.find((w) => w.kind === 'main');
    const [, , w, h] = main ? main.rect : [0, 0, this.state.screen.w, this.state.screen.h];
    return [BORDER, BORDER + CAPTION_H, Math.max(1, w - 2 * BORDER), Math.max(1, h - 2 * BORDER - CAPTION_H)];
  }

  createWindow(w) {
    const el = document.createElement('div');
    el.className = `window ${w.kind}`;
    el.dataset.window = w.h;
    const title = document.createElement('div');
    title.className = 'title';
    const caption = document.createElement('span');
    caption.className = 'caption';
    title.append(caption);
    const v = { el, body: null, title: caption, controls: new Map(), panes: new Map(), text: null, icon: null, maximize: null };
    if (w.sizable) {
      const max = document.createElement('button');
      max.type = 'button';
      max.className = 'maximize';
      max.tabIndex = -1;
      max.addEventListener('click', () => this.toggleMaximized(v));
      title.append(max);
      v.maximize = max;
      title.addEventListener('dblclick', (e) => { if (!e.target.closest('button')) this.toggleMaximized(v); });
    }
    if (w.kind !== 'message' && w.kind !== 'progress') {
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'close';
      close.tabIndex = -1;
      close.title = 'Close';
      close.textContent = '\u00d7';
      close.addEventListener('click', () => this.send('Close', { window: w.h }));
      title.append(close);
    }
    if (w.kind !== 'main') title.addEventListener('mousedown', (e) => this.dragStart(v, e, 'move'));
    const body = document.createElement('div');
    body.className = 'body';
    v.body = body;
    el.append(title);
    if (w.kind === 'main') {
      el.append(this.menu.el);
      body.append(this.layer);
    }
    el.append(body);
    if (w.sizable) {
      for (const edge of ['e', 's', 'se']) {
        const grip = document.createElement('div');
        grip.className = `grip grip-${edge}`;
        grip.addEventListener('mousedown', (e) => this.dragStart(v, e, edge));
        el.append(grip);
      }
    }
    if (w.kind === 'main') this.desktop.append(el);
    else this.layer.append(el);
    body.addEventListener('click', (e) => this.click(v, e));
    body.addEventListener('dblclick', (e) => this.doubleClick(v, e));
    body.addEventListener('mousedown', (e) => this.mouseDown(v, e));
    body.addEventListener('input', (e) => this.input(v, e));
    body.addEventListener('change', (e) => this.change(v, e));
    body.addEventListener('wheel', (e) => this.wheel(v, e), { passive: false });
    return v;
  }

  updateWindow(v, w, order) {
    v.state = w;
    v.order = order;
    const held = this.drag?.v === v && this.drag.kind !== 'thumb';
    const key = held ? null : JSON.stringify([w.rect, w.active, w.enabled, w.maximized, w.caption, w.font, order]);
    if (key === null || v.key !== key) {
      v.key = key;
      this.updateFrame(v, w, order, held);
    }
    if (w.kind === 'main') this.menu.update(w.menu ?? [], w.enabled);
    if (w.kind === 'message') this.messageText(v, w);
    // Labels often share the id -1: a control is known by its place and id together.
    const seen = new Set();
    w.controls.forEach((c, i) => {
      const key = `${i}:${c.id}`;
      seen.add(key);
      let el = v.controls.get(key);
      if (!el || el.dataset.kind !== c.kind) {
        if (el) removeControl(el);
        el = createControl(c);
        v.controls.set(key, el);
        v.body.append(el);
      }
      updateControl(el, c, w.focus === c.id);
    });
    for (const [key, el] of v.controls) {
      if (!seen.has(key)) {
        removeControl(el);
        v.controls.delete(key);
      }
    }
    const panes = new Set();
    for (const p of w.panes) {
      panes.add(p.id);
      let el = v.panes.get(p.id);
      if (!el) {
        el = createPane();
        v.panes.set(p.id, el);
        v.body.append(el);
      }
      updatePane(el, p);
      this.scrollBar(el, p, true);
      this.scrollBar(el, p, false);
    }
    for (const [id, el] of v.panes) {
      if (!panes.has(id)) {
        el.remove();
        v.panes.delete(id);
      }
    }
  }

  // The frame: place, size, caption, state.
  updateFrame(v, w, order, held) {
    const [x, y, width, height] = w.rect;
    v.el.classList.toggle('active', w.active);
    v.el.classList.toggle('disabled', !w.enabled);
    v.el.classList.toggle('maximized', !!w.maximized);
    v.el.style.zIndex = String(order + 1);
    if (v.title.textContent !== w.caption) v.title.textContent = w.caption;
    if (v.maximize) {
      v.maximize.textContent = w.maximized ? '\u2750' : '\u25a1';
      v.maximize.title = w.maximized ? 'Restore' : 'Maximize';
    }
    if (!held) {
      v.body.style.width = `${width}px`;
      v.body.style.height = `${height}px`;
    }
    v.body.style.font = cssFont(w.font);
    if (w.kind !== 'main' && !held) {
      v.el.style.left = `${x - BORDER}px`;
      v.el.style.top = `${y - BORDER - CAPTION_H}px`;
    }
  }

  messageText(v, w) {
    if (!v.text) {
      v.icon = document.createElement('div');
      v.text = document.createElement('div');
      v.text.className = 'msgtext';
      v.body.append(v.icon, v.text);
    }
    v.icon.className = `icon ${w.icon}`;
    v.icon.textContent = { information: 'i', exclamation: '!', question: '?', stop: '\u00d7' }[w.icon] ?? '';
    v.icon.hidden = w.icon === 'none';
    v.text.textContent = w.text;
    v.text.style.left = `${w.icon === 'none' ? 16 : 64}px`;
    v.text.style.width = `${w.rect[2] - (w.icon === 'none' ? 32 : 80)}px`;
  }

  // A pane's scroll bar across (vertical false) or down, with a thumb that can be dragged.
  scrollBar(el, p, vertical) {
    const cls = vertical ? 'vscroll' : 'hscroll';
    const [pos, max] = vertical ? p.vs : p.hs;
    let bar = el.querySelector(`:scope > .${cls}`);
    if (max <= 0) {
      bar?.remove();
      el.classList.toggle(vertical ? 'has-v' : 'has-h', false);
      return;
    }
    el.classList.toggle(vertical ? 'has-v' : 'has-h', true);
    if (!bar) {
      bar = document.createElement('div');
      bar.className = `scrollbar ${cls}`;
      const thumb = document.createElement('div');
      thumb.className = 'thumb';
      bar.append(thumb);
      bar.addEventListener('mousedown', (e) => {
        e.preventDefault();
        e.stopPropagation();
        const v = this.windows.get(Number(el.closest('[data-window]').dataset.window));
        if (!v) return;
        const cur = Number(bar.dataset.pos);
        const most = Number(bar.dataset.max);
        if (e.target === thumb) {
          this.drag = { kind: 'thumb', v, bar, pane: p.id, vertical, from: vertical ? e.clientY : e.clientX, start: cur, max: most, sent: cur };
          return;
        }
        const rect = bar.getBoundingClientRect();
        const at = vertical ? (e.clientY - rect.top) / rect.height : (e.clientX - rect.left) / rect.width;
        const page = Math.max(1, Math.round(most / 10));
        const to = at * most < cur ? Math.max(0, cur - page) : Math.min(most, cur + page);
        this.send('Scroll', { window: v.state.h, control: p.id, on: vertical, position: to });
      });
      el.append(bar);
    }
    bar.dataset.pos = pos;
    bar.dataset.max = max;
    if (this.drag?.bar === bar) return;
    const share = pos / max;
    if (vertical) bar.firstChild.style.top = `${share * 90}%`;
    else bar.firstChild.style.left = `${share * 90}%`;
  }

  // Giving an edit the focus lays the page out at once; the screen goes on the page first.
  // A key or a click that comes before the focus has moved moves it first (flushFocus).
  focusLater() {
    if (this.focusTimer) return;
    this.focusTimer = setTimeout(() => {
      this.focusTimer = 0;
      if (!this.menu.isActive()) this.applyFocus();
    }, 0);
  }

  flushFocus() {
    if (!this.focusTimer) return;
    clearTimeout(this.focusTimer);
    this.focusTimer = 0;
    if (!this.menu.isActive()) this.applyFocus();
  }

  applyFocus() {
    const w = this.activeWindow();
    if (!w) return;
    const v = this.windows.get(w.h);
    if (!v) return;
    const index = w.focus ? w.controls.findIndex((c) => c.id === w.focus) : -1;
    const target = index >= 0 ? v.controls.get(`${index}:${w.focus}`) : null;
    const el = target && !target.hidden ? target : v.el;
    if (el === v.el && v.el.contains(document.activeElement)) return;
    if (document.activeElement !== el) {
      if (el === v.el) v.el.tabIndex = -1;
      this.focusing = true;
      el.focus({ preventScroll: true });
      this.focusing = false;
    }
    if (el.pendingSelection) {
      el.setSelectionRange(...el.pendingSelection);
      el.pendingSelection = null;
    }
  }

  controlOf(v, target) {
    const el = target?.closest?.('[data-control]');
    // Dialogs sit inside the main window's body: a control belongs to its nearest window.
    if (!el || el.closest('[data-window]') !== v.el) return null;
    return v.state.controls.find((c) => c.id === Number(el.dataset.control)) ?? null;
  }

  // The focused edit of the active window: its element and its state in the view.
  focusedEdit() {
    const w = this.activeWindow();
    const v = w && this.windows.get(w.h);
    const el = document.activeElement;
    if (!v || !el || (el.tagName !== 'INPUT' && el.tagName !== 'TEXTAREA')) return null;
    const c = this.controlOf(v, el);
    return c && takesTyping(c) && c.id === w.focus ? { w, c, el } : null;
  }

  // Where the browser left the caret, when the user moved it there: the program hears of it
  // before anything else, so that the next key lands there.
  // force: look whatever happened (a paste or a drop may come after a selection the page
  // heard nothing of).
  syncCaret(force = false) {
    if (!this.caretMoved && !force) return;
    this.caretMoved = false;
    const f = this.focusedEdit();
    if (!f || !f.el.shown) return;
    const { el, c, w } = f;
    const [value, start, end] = f.el.shown;
    if (el.value !== value || (el.selectionStart === start && el.selectionEnd === end)) return;
    el.shown = [el.value, el.selectionStart, el.selectionEnd];
    const selection = [bytesOf(el.value, el.selectionStart), bytesOf(el.value, el.selectionEnd)];
    if (c.caret && c.caret[0] === selection[0] && c.caret[1] === selection[1]) return;
    this.send('Caret', { window: w.h, control: c.id, selection });
  }

  focusIn(e) {
    if (this.focusing) return;
    // The user put the caret there; what the program had for it waits no more.
    if (e.target.pendingSelection) e.target.pendingSelection = null;
    const wEl = e.target.closest?.('[data-window]');
    if (!wEl) return;
    const v = this.windows.get(Number(wEl.dataset.window));
    if (!v || !v.state.active) return;
    const c = this.controlOf(v, e.target);
    if (c && c.id !== v.state.focus && c.enabled) this.send('Focus', { window: v.state.h, control: c.id });
  }

  mouseDown(v, e) {
    if (e.target.closest('[data-window]') !== v.el) return;
    this.syncCaret();
    if (!v.state.active && v.state.enabled) {
      this.send('Focus', { window: v.state.h, control: 0 });
    }
    const c = this.controlOf(v, e.target);
    if (c && (c.kind === 'check' || c.kind === 'radio' || c.kind === 'list')) {
      // Focus follows the click; the program is told through focusin.
      const el = e.target.closest('[data-control]');
      if (el && document.activeElement !== el) el.focus({ preventScroll: true });
    }
  }

  click(v, e) {
    const c = this.controlOf(v, e.target);
    if (!c || !c.enabled) return;
    if (c.kind === 'button' || c.kind === 'check' || c.kind === 'radio') {
      e.preventDefault();
      this.send('Click', { window: v.state.h, control: c.id });
    } else if (c.kind === 'list') {
      const line = e.target.closest('.line');
      if (!line) return;
      const i = Number(line.dataset.index);
      let sel = [i];
      if (c.multi) {
        const set = new Set(c.sel);
        if (set.has(i)) set.delete(i);
        else set.add(i);
        sel = [...set].sort((a, b) => a - b);
      }
      this.send('Select', { window: v.state.h, control: c.id, selection: sel });
    }
  }

  doubleClick(v, e) {
    const c = this.controlOf(v, e.target);
    if (!c || !c.enabled || c.kind !== 'list') return;
    const line = e.target.closest('.line');
    if (!line) return;
    this.send('DoubleClick', { window: v.state.h, control: c.id, selection: [Number(line.dataset.index)] });
  }

  // Text that reached an edit some other way (an input method, a drop): the whole text goes
  // to the program, which filters it as typed.
  input(v, e) {
    if (e.isComposing) return;
    const c = this.controlOf(v, e.target);
    if (!c || !takesTyping(c) || e.target.tagName === 'SELECT') return;
    const el = e.target;
    this.send('SetText', { window: v.state.h, control: c.id, text: el.value });
    this.send('Caret', { window: v.state.h, control: c.id, selection: [bytesOf(el.value, el.selectionStart), bytesOf(el.value, el.selectionEnd)] });
  }

  compositionEnd(e) {
    const f = this.focusedEdit();
    if (f && e.target === f.el) this.input(this.windows.get(f.w.h), e);
  }

  // Typing that does not come as a key (a drop, a word the browser offers) goes as keys do.
  beforeInput(e) {
    if (e.isComposing || e.inputType === 'insertCompositionText') return;
    const f = this.focusedEdit();
    if (!f || e.target !== f.el) return;
    if (e.inputType === 'deleteByCut' || e.inputType === 'insertFromPaste') return; // cut, paste
    if (!e.cancelable) return;
    e.preventDefault();
    if (isReadOnly(f.c)) return;
    if (e.inputType.startsWith('insert')) {
      this.typeText(e.data ?? e.dataTransfer?.getData('text/plain') ?? '', true);
    } else if (e.inputType.startsWith('delete') && f.el.selectionStart !== f.el.selectionEnd) {
      this.typeText('', true);
    }
  }

  // Text typed, pasted or cut (as '') over the selection of the focused control.
  typeText(text, force = false) {
    this.syncCaret(force);
    const f = this.focusedEdit();
    if (f && !isMultiLine(f.c)) {
      // One line takes the text up to its first line break.
      text = text.split(/\r\n|\r|\n/)[0];
    } else {
      text = text.replace(/\r\n?/g, '\n');
    }
    this.send('Char', { window: 0, control: 0, text });
  }

  paste(e) {
    const f = this.focusedEdit();
    if (!f || e.target !== f.el) return;
    e.preventDefault();
    if (isReadOnly(f.c)) return;
    this.typeText(e.clipboardData?.getData('text/plain') ?? '', true);
  }

  cut(e) {
    const f = this.focusedEdit();
    if (!f || e.target !== f.el) return;
    const { el } = f;
    if (el.selectionStart === el.selectionEnd) return;
    e.preventDefault();
    e.clipboardData?.setData('text/plain', el.value.slice(el.selectionStart, el.selectionEnd));
    if (!isReadOnly(f.c)) this.typeText('', true);
  }

  change(v, e) {
    const c = this.controlOf(v, e.target);
    if (!c || e.target.tagName !== 'SELECT') return;
    const i = e.target.selectedIndex;
    this.send('Select', { window: v.state.h, control: c.id, selection: i < 0 ? [] : [i] });
  }

  wheel(v, e) {
    const paneEl = e.target.closest('.pane');
    if (!paneEl || paneEl.closest('[data-window]') !== v.el) return;
    const p = v.state.panes.find((q) => q.id === Number(paneEl.dataset.pane));
    if (!p) return;
    // Shift and the wheel, or a sideways wheel, scroll across.
    const across = e.shiftKey || Math.abs(e.deltaX) > Math.abs(e.deltaY);
    const [pos, max] = across ? p.hs : p.vs;
    if (max <= 0) return;
    e.preventDefault();
    const step = Math.sign(across ? e.deltaX || e.deltaY : e.deltaY) * (across ? Math.max(1, Math.round(max / 20)) : 3);
    const to = Math.max(0, Math.min(max, pos + step));
    if (to !== pos) this.send('Scroll', { window: v.state.h, control: p.id, on: !across, position: to });
  }

  toggleMaximized(v) {
    if (!v.state?.sizable || !v.state.enabled) return;
    const [x, y, w, h] = this.maximizedRect();
    this.send('Maximize', { window: v.state.h, on: !v.state.maximized, x, y, w, h });
  }

  // kind: 'move' by the caption, or the edge a grip sizes ('e', 's', 'se').
  dragStart(v, e, kind) {
    if (e.button !== 0 || e.target.closest('button') || !v.state?.enabled || v.state.maximized) return;
    e.preventDefault();
    const [x, y, w, h] = v.state.rect;
    this.drag = { v, kind, mouse: [e.clientX, e.clientY], rect: [x, y, w, h], to: [x, y, w, h], last: 0 };
  }

  dragMove(e) {
    const d = this.drag;
    if (!d) return;
    if (d.kind === 'thumb') {
      const rect = d.bar.getBoundingClientRect();
      const length = d.vertical ? rect.height : rect.width;
      const moved = (d.vertical ? e.clientY : e.clientX) - d.from;
      const to = Math.max(0, Math.min(d.max, Math.round(d.start + (moved / (length * 0.9)) * d.max)));
      const thumb = d.bar.firstChild;
      if (d.vertical) thumb.style.top = `${(to / d.max) * 90}%`;
      else thumb.style.left = `${(to / d.max) * 90}%`;
      if (to !== d.sent) {
        d.sent = to;
        this.send('Scroll', { window: d.v.state.h, control: d.pane, on: d.vertical, position: to });
      }
      return;
    }
    const dx = e.clientX - d.mouse[0];
    const dy = e.clientY - d.mouse[1];
    let [x, y, w, h] = d.rect;
    if (d.kind === 'move') {
      const main = this.state.windows.find((q) => q.kind === 'main');
      const [mw, mh] = main ? [main.rect[2], main.rect[3]] : [this.state.screen.w, this.state.screen.h];
      x = Math.max(40 - w, Math.min(mw - 40, x + dx));
      y = Math.max(BORDER + CAPTION_H, Math.min(mh - 40, y + dy));
      d.v.el.style.left = `${x - BORDER}px`;
      d.v.el.style.top = `${y - BORDER - CAPTION_H}px`;
    } else {
      if (d.kind.includes('e')) w = Math.max(160, w + dx);
      if (d.kind.includes('s')) h = Math.max(80, h + dy);
      d.v.body.style.width = `${w}px`;
      d.v.body.style.height = `${h}px`;
      // The program draws the new room; a few times a second while the mouse moves.
      const now = performance.now();
      if (now - d.last > 80) {
        d.last = now;
        this.send('Move', { window: d.v.state.h, x, y, w, h });
      }
    }
    d.to = [x, y, w, h];
  }

  dragEnd() {
    const d = this.drag;
    if (!d) return;
    this.drag = null;
    // Drawn again from the program's answer, even one that leaves the window where it was.
    d.v.order = -1;
    if (d.kind === 'thumb') return;
    const [x, y, w, h] = d.to;
    const [ox, oy, ow, oh] = d.rect;
    if (x === ox && y === oy && w === ow && h === oh) return;
    if (d.kind === 'move') this.send('Move', { window: d.v.state.h, x, y, w: 0, h: 0 });
    else this.send('Move', { window: d.v.state.h, x, y, w, h });
  }

  keyDown(e) {
    if (!this.view) return;
    this.flushFocus();
    if (e.key === 'Alt') {
      this.altAlone = true;
      e.preventDefault();
      return;
    }
    this.altAlone = false;
    if (this.menu.isActive()) {
      e.preventDefault();
      this.menu.key(e);
      return;
    }
    const w = this.activeWindow();
    if (!w) return;
    // A caret the user moved with the mouse or the browser's keys goes first.
    this.syncCaret();
    const name = keyStrokeName(e);
    if (w.kind === 'main' && w.enabled && e.altKey && !e.ctrlKey && name && /^Alt\+(Shift\+)?[A-Z0-9]$/.test(name)) {
      if (this.menu.openByLetter(name.slice(-1))) {
        e.preventDefault();
        return;
      }
    }
    if (name === 'F10' && w.kind === 'main' && w.enabled) {
      e.preventDefault();
      this.menu.activate();
      return;
    }
    const edit = this.focusedEdit();
    if (edit && name) {
      const multi = edit.el.tagName === 'TEXTAREA';
      // The browser's own: the clipboard, and the caret moving along the text.
      if (CLIPBOARD_KEYS.has(name) || CARET_KEYS.test(name) || (multi && LINE_KEYS.test(name)) ||
          (isReadOnly(edit.c) && LINE_KEYS.test(name))) {
        this.flushEcho();
        this.caretMoved = true;
        return;
      }
    }
    const typed = typedChar(e);
    if (typed !== null) {
      e.preventDefault();
      this.typeText(typed);
      return;
    }
    if (name === null) return;
    e.preventDefault();
    this.down.set(e.code, name);
    this.send('KeyDown', { window: 0, control: 0, key: name });
  }

  keyUp(e) {
    if (e.key === 'Alt') {
      if (this.altAlone) {
        e.preventDefault();
        const w = this.activeWindow();
        if (this.menu.isActive()) this.menu.close();
        else if (w && w.kind === 'main' && w.enabled) this.menu.activate();
      }
      this.altAlone = false;
      return;
    }
    // A key on a button acts when pressed; the browser's own click on release would be a
    // second press.
    if ((e.key === ' ' || e.key === 'Enter') && document.activeElement?.tagName === 'BUTTON') e.preventDefault();
    const name = this.down.get(e.code);
    if (!name) return;
    this.down.delete(e.code);
    e.preventDefault();
    this.send('KeyUp', { window: 0, control: 0, key: name });
  }

  flashRefused() {
    const w = this.activeWindow();
    const v = w && this.windows.get(w.h);
    if (!v) return;
    v.el.classList.remove('refused');
    void v.el.offsetWidth;
    v.el.classList.add('refused');
  }

  // The notices keep clear of the status line, along the bottom of the main window's client
  // area above its bands.
  placeNotes(main) {
    if (!this.notes || !main) return;
    const h = main.rect[3];
    const top = Math.min(h, ...main.panes.filter((p) => p.rect[1] + p.rect[3] >= h).map((p) => p.rect[1]));
    const below = h - top;
    const value = `${below + BORDER + 8}px`;
    if (this.notes.style.bottom !== value) this.notes.style.bottom = value;
  }

  printed(m) {
    if (!this.notes) return;
    while (this.notes.children.length >= MAX_NOTES) this.notes.firstChild.remove();
    const note = document.createElement('div');
    note.className = 'printed';
    note.setAttribute('role', 'status');
    const text = document.createElement('span');
    const what = m.document ? `${m.document} (${m.title})` : m.title;
    const pages = `${m.pages} ${m.pages === 1 ? 'page' : 'pages'}`;
    text.textContent = m.queue ? `Printed ${what}, ${pages}, on ${m.queue}.` : `Printed ${what}, ${pages}.`;
    const link = document.createElement('a');
    link.href = `/print/${Number(m.id)}`;
    link.target = '_blank';
    link.rel = 'noopener';
    link.textContent = m.queue ? 'Open the PDF' : 'Open the PDF to print it';
    const close = document.createElement('button');
    close.type = 'button';
    close.title = 'Close';
    close.textContent = '\u00d7';
    const timer = setTimeout(() => note.remove(), NOTE_MS);
    close.addEventListener('click', () => { clearTimeout(timer); note.remove(); });
    note.append(text, link, close);
    this.notes.append(note);
  }
}
