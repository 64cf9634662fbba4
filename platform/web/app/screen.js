// The screen: every window of the program's state, drawn and kept up to date; user input
// turned into events. The program decides everything; the page shows what it is told.
import { keyStrokeName, isCommandKey, mnemonic } from '../core/protocol.js';
import { createControl, updateControl, removeControl, setCaption, Style } from './controls.js';
import { MenuBar } from './menu.js';
import { createPane, updatePane } from './pane.js';
import { cssFont } from './look.js';

const CAPTION_H = 20;
const BORDER = 3;

export class Screen {
  // send(type, fields): an event to the program. isPending(): the program is behind the page.
  constructor(root, send, isPending) {
    this.root = root;
    this.sendRaw = send;
    this.isPending = isPending;
    this.state = null;
    this.windows = new Map(); // handle -> { el, body, controls: Map, panes: Map }
    this.down = new Map();    // e.code -> key name sent as pressed
    this.altAlone = false;
    this.desktop = document.createElement('div');
    this.desktop.className = 'desktop';
    this.layer = document.createElement('div');
    this.layer.className = 'layer';
    root.append(this.desktop);
    this.menu = new MenuBar((type, fields) => this.send(type, { window: this.mainHandle(), ...fields }));
    document.addEventListener('keydown', (e) => this.keyDown(e), true);
    document.addEventListener('keyup', (e) => this.keyUp(e), true);
    root.addEventListener('focusin', (e) => this.focusIn(e));
    window.addEventListener('resize', () => this.fitViewport());
    this.sentSize = null;
  }

  // The main window fills the page: the program is told the room its client area has, once
  // for each size (it may keep a larger minimum).
  fitViewport() {
    const main = this.state?.windows.find((w) => w.kind === 'main');
    const v = main && this.windows.get(main.h);
    if (!v) return;
    const page = document.documentElement;
    const w = Math.max(0, page.clientWidth - (v.el.offsetWidth - v.body.offsetWidth));
    const h = Math.max(0, page.clientHeight - (v.el.offsetHeight - v.body.offsetHeight));
    if (w === main.rect[2] && h === main.rect[3]) return;
    if (this.sentSize && this.sentSize[0] === w && this.sentSize[1] === h) return;
    this.sentSize = [w, h];
    this.send('Resize', { w, h });
  }

  send(type, fields) {
    return this.sendRaw(type, fields);
  }

  mainHandle() {
    return this.state?.windows.find((w) => w.kind === 'main')?.h ?? 0;
  }

  activeWindow() {
    if (!this.state) return null;
    return this.state.windows.find((w) => w.h === this.state.active) ?? null;
  }

  // A message of the program.
  message(m) {
    if (m.t === 'state') {
      this.state = m;
      this.render();
    } else if (m.t === 'ack' || m.t === 'refused') {
      // Nothing visible changed: typing the program refused goes back to what it holds.
      if (this.state) this.render();
      if (m.t === 'refused') this.flashRefused();
    } else if (m.t === 'print') {
      this.printed(m);
    }
  }

  render() {
    const s = this.state;
    document.body.classList.toggle('wait', s.wait);
    const editable = !this.isPending();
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
      this.updateWindow(v, w, order, editable);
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
    // While the program is behind, the page's own focus is the newer one.
    if (!this.menu.isActive() && !this.isPending()) this.applyFocus();
    this.fitViewport();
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
    const body = document.createElement('div');
    body.className = 'body';
    el.append(title);
    if (w.kind === 'main') {
      el.append(this.menu.el);
      body.append(this.layer);
    }
    el.append(body);
    if (w.kind === 'main') this.desktop.append(el);
    else this.layer.append(el);
    const v = { el, body, title: caption, controls: new Map(), panes: new Map(), text: null, icon: null };
    body.addEventListener('click', (e) => this.click(v, e));
    body.addEventListener('dblclick', (e) => this.doubleClick(v, e));
    body.addEventListener('mousedown', (e) => this.mouseDown(v, e));
    body.addEventListener('input', (e) => this.input(v, e));
    body.addEventListener('change', (e) => this.change(v, e));
    body.addEventListener('wheel', (e) => this.wheel(v, e), { passive: false });
    return v;
  }

  updateWindow(v, w, order, editable) {
    v.state = w;
    const [x, y, width, height] = w.rect;
    v.el.classList.toggle('active', w.active);
    v.el.classList.toggle('disabled', !w.enabled);
    v.el.style.zIndex = String(order + 1);
    v.title.textContent = w.caption;
    v.body.style.width = `${width}px`;
    v.body.style.height = `${height}px`;
    v.body.style.font = cssFont(w.font);
    if (w.kind === 'main') {
      this.menu.update(w.menu ?? [], w.enabled);
    } else {
      v.el.style.left = `${x - BORDER}px`;
      v.el.style.top = `${y - BORDER - CAPTION_H}px`;
    }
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
      updateControl(el, c, editable);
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
      this.scrollBar(el, p);
    }
    for (const [id, el] of v.panes) {
      if (!panes.has(id)) {
        el.remove();
        v.panes.delete(id);
      }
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

  scrollBar(el, p) {
    let bar = el.querySelector('.vscroll');
    if (p.vs[1] <= 0) {
      bar?.remove();
      return;
    }
    if (!bar) {
      bar = document.createElement('div');
      bar.className = 'vscroll';
      bar.append(document.createElement('div'));
      bar.firstChild.className = 'thumb';
      bar.addEventListener('mousedown', (e) => {
        e.preventDefault();
        const rect = bar.getBoundingClientRect();
        const cur = Number(bar.dataset.pos);
        const max = Number(bar.dataset.max);
        const at = Math.round(((e.clientY - rect.top) / rect.height) * max);
        const page = Math.max(1, Math.round(max / 10));
        const to = at < cur ? Math.max(0, cur - page) : Math.min(max, cur + page);
        this.send('Scroll', { window: Number(el.closest('[data-window]').dataset.window), control: p.id, on: true, position: to });
      });
      el.append(bar);
    }
    bar.dataset.pos = p.vs[0];
    bar.dataset.max = p.vs[1];
    bar.firstChild.style.top = `${(p.vs[0] / p.vs[1]) * 90}%`;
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
      el.focus({ preventScroll: true });
    }
  }

  // ------------------------------------------------------------------- input

  controlOf(v, target) {
    const el = target.closest?.('[data-control]');
    // Dialogs sit inside the main window's body: a control belongs to its nearest window.
    if (!el || el.closest('[data-window]') !== v.el) return null;
    return v.state.controls.find((c) => c.id === Number(el.dataset.control)) ?? null;
  }

  focusIn(e) {
    const wEl = e.target.closest?.('[data-window]');
    if (!wEl) return;
    const v = this.windows.get(Number(wEl.dataset.window));
    if (!v || !v.state.active) return;
    const c = this.controlOf(v, e.target);
    if (c && c.id !== v.state.focus && c.enabled) this.send('Focus', { window: v.state.h, control: c.id });
  }

  mouseDown(v, e) {
    if (e.target.closest('[data-window]') !== v.el) return;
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

  input(v, e) {
    const c = this.controlOf(v, e.target);
    if (!c) return;
    let text = e.target.value;
    if (c.filter?.upper) {
      text = text.toUpperCase();
      if (text !== e.target.value) {
        const at = e.target.selectionStart;
        e.target.value = text;
        e.target.setSelectionRange(at, at);
      }
    }
    this.send('SetText', { window: v.state.h, control: c.id, text });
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
    const step = Math.sign(across ? e.deltaX || e.deltaY : e.deltaY) * 3;
    const to = Math.max(0, Math.min(max, pos + step));
    if (to !== pos) this.send('Scroll', { window: v.state.h, control: p.id, on: !across, position: to });
  }

  // Tab stops of a window in template order.
  tabStops(w) {
    return w.controls.filter((c) => c.enabled && c.visible && ((c.style & Style.WS_TABSTOP) || c.checked) && c.kind !== 'static' && c.kind !== 'group');
  }

  // The radio buttons of c's group: the run around it, split where WS_GROUP starts one.
  radioGroup(w, c) {
    const list = w.controls;
    const i = list.indexOf(c);
    let first = i;
    while (first > 0 && !(list[first].style & Style.WS_GROUP) && list[first - 1].kind === 'radio') first--;
    const group = [];
    for (let j = first; j < list.length && list[j].kind === 'radio'; j++) {
      if (j !== first && (list[j].style & Style.WS_GROUP)) break;
      group.push(list[j]);
    }
    return group;
  }

  // Alt+letter in a dialog: the control whose caption has that letter; a label passes it
  // on to the control after it.
  mnemonicTarget(w, letter) {
    const list = w.controls;
    for (let i = 0; i < list.length; i++) {
      const c = list[i];
      if (!c.visible || mnemonic(c.text) !== letter || c.kind === 'edit' || c.kind === 'list') continue;
      if (c.kind === 'static' || c.kind === 'group') {
        const next = list.slice(i + 1).find((d) => d.enabled && d.visible && d.kind !== 'static' && d.kind !== 'group');
        if (next) return { control: next, click: false };
        continue;
      }
      if (c.enabled) return { control: c, click: true };
    }
    return null;
  }

  keyDown(e) {
    if (!this.state) return;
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
    if (!w || !w.enabled) return;
    const v = this.windows.get(w.h);
    const focused = v ? this.controlOf(v, document.activeElement) : null;
    const name = keyStrokeName(e);
    if (name === null) return;
    const base = name.replace(/^(Ctrl\+|Alt\+|Shift\+)+/, '');

    if (e.altKey && !e.ctrlKey && /^[A-Z0-9]$/.test(base)) {
      if (w.kind === 'main' && this.menu.openByLetter(base)) {
        e.preventDefault();
        return;
      }
      const t = w.kind !== 'main' ? this.mnemonicTarget(w, base) : null;
      if (t) {
        e.preventDefault();
        if (t.control.kind === 'radio') this.send('Focus', { window: w.h, control: t.control.id });
        if (t.click) this.send('Click', { window: w.h, control: t.control.id });
        else this.send('Focus', { window: w.h, control: t.control.id });
        return;
      }
    }
    if (name === 'F10' && w.kind === 'main') {
      e.preventDefault();
      this.menu.activate();
      return;
    }
    if (name === 'Shift+Tab') {
      e.preventDefault();
      const stops = this.tabStops(w);
      if (!stops.length) return;
      const i = stops.findIndex((c) => c.id === w.focus);
      const prev = stops[i <= 0 ? stops.length - 1 : i - 1];
      this.send('Focus', { window: w.h, control: prev.id });
      return;
    }
    if (focused && focused.kind === 'list' && this.listKey(w, focused, e, name)) return;
    if (focused && focused.kind === 'radio' && /^(Up|Down|Left|Right)$/.test(name)) {
      e.preventDefault();
      const group = this.radioGroup(w, focused).filter((c) => c.enabled && c.visible);
      const i = group.indexOf(focused);
      const step = name === 'Up' || name === 'Left' ? -1 : 1;
      const next = group[(i + step + group.length) % group.length];
      this.send('Focus', { window: w.h, control: next.id });
      this.send('Click', { window: w.h, control: next.id });
      return;
    }
    const inText = focused && (focused.kind === 'edit' || (focused.kind === 'combo' && document.activeElement?.tagName === 'INPUT'));
    const inSelect = document.activeElement?.tagName === 'SELECT';
    const command = isCommandKey(e, name) || (!inText && /^(Home|End|Left|Right|Backspace|Space)$/.test(name));
    if (!command) return;
    if (inSelect && /^(Up|Down|PageUp|PageDown)$/.test(name)) {
      // The drop-down list moves its own selection and reports it through change.
    } else if (!(inText && name === 'Delete')) {
      e.preventDefault();
    }
    if (name === 'Space' && focused && (focused.kind === 'button' || focused.kind === 'check' || focused.kind === 'radio')) {
      this.send('Click', { window: w.h, control: focused.id });
      return;
    }
    this.down.set(e.code, { name, window: w.h, control: focused?.id ?? 0 });
    this.send('KeyDown', { window: w.h, control: focused?.id ?? 0, key: name });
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
    // The press already clicked the button; the browser's own click on release would be a
    // second one.
    if (e.key === ' ' && document.activeElement?.tagName === 'BUTTON') e.preventDefault();
    const d = this.down.get(e.code);
    if (!d) return;
    this.down.delete(e.code);
    e.preventDefault();
    this.send('KeyUp', { window: d.window, control: d.control, key: d.name });
  }

  // Keys in a list box: moving the selection, type-ahead; true when taken.
  listKey(w, c, e, name) {
    const n = c.lines.length;
    const cur = c.sel.length ? c.sel[c.sel.length - 1] : -1;
    const page = Math.max(1, Math.floor(c.rect[3] / (w.font.height + 2)) - 1);
    let to = null;
    if (name === 'Down') to = Math.min(n - 1, cur + 1);
    else if (name === 'Up') to = Math.max(0, cur - 1);
    else if (name === 'PageDown') to = Math.min(n - 1, cur + page);
    else if (name === 'PageUp') to = Math.max(0, cur - page);
    else if (name === 'Home') to = 0;
    else if (name === 'End') to = n - 1;
    else if (/^[A-Z0-9]$/.test(name)) {
      for (let k = 1; k <= n; k++) {
        const j = (cur + k) % n;
        if (c.lines[j].trimStart().toUpperCase().startsWith(name)) { to = j; break; }
      }
      if (to === null) return true;
    } else if (name === 'Space' && c.multi && cur >= 0) {
      e.preventDefault();
      const set = new Set(c.sel);
      if (set.has(cur)) set.delete(cur);
      else set.add(cur);
      this.send('Select', { window: w.h, control: c.id, selection: [...set].sort((a, b) => a - b) });
      return true;
    } else {
      return false;
    }
    e.preventDefault();
    if (n === 0 || to === null || to < 0) return true;
    if (to !== cur || c.sel.length !== 1) this.send('Select', { window: w.h, control: c.id, selection: [to] });
    return true;
  }

  flashRefused() {
    const w = this.activeWindow();
    const v = w && this.windows.get(w.h);
    if (!v) return;
    v.el.classList.remove('refused');
    void v.el.offsetWidth;
    v.el.classList.add('refused');
  }

  printed(m) {
    const note = document.createElement('div');
    note.className = 'printed';
    const text = document.createElement('span');
    text.textContent = `Printed "${m.title}", ${m.pages} ${m.pages === 1 ? 'page' : 'pages'}. `;
    const link = document.createElement('a');
    link.href = `/print/${Number(m.id)}`;
    link.target = '_blank';
    link.rel = 'noopener';
    link.textContent = 'Open the PDF';
    const close = document.createElement('button');
    close.type = 'button';
    close.textContent = '\u00d7';
    close.addEventListener('click', () => note.remove());
    note.append(text, link, close);
    document.getElementById('notes').append(note);
  }
}

export { setCaption };
