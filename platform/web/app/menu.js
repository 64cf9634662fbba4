// The menu bar of the main window and its drop-down menus. Highlighting an item tells the
// program (for the hint on the status line); choosing one sends its command. Whichever way the
// menu closes, the program hears of it once it heard of a highlight.
import { captionParts, mnemonic, shortcutOf } from '../core/protocol.js';
import { setCaption } from './controls.js';

export class MenuBar {
  // send(type, fields): an event to the program for the main window.
  constructor(send) {
    this.send = send;
    this.el = document.createElement('div');
    this.el.className = 'menubar';
    this.el.setAttribute('role', 'menubar');
    this.items = [];
    this.open = -1;       // index of the open top item, -1 none
    this.keyboard = false; // the bar is active from the keyboard (Alt, F10)
    this.levels = [];      // the open popups: { items, el, highlight }
    this.enabled = true;
    this.told = 0;         // the command the program was last told is highlighted
    this.pointer = null;   // where the mouse last moved
    document.addEventListener('mousemove', (e) => { this.pointer = [e.clientX, e.clientY]; }, true);
    this.el.addEventListener('mousedown', (e) => {
      const top = e.target.closest('.menutop');
      if (!top || !this.enabled) return;
      e.preventDefault();
      const i = Number(top.dataset.index);
      if (this.open === i) this.close();
      else this.openAt(i);
    });
    this.el.addEventListener('mouseover', (e) => {
      const top = e.target.closest('.menutop');
      if (top && this.open >= 0 && Number(top.dataset.index) !== this.open && this.moved(e)) this.openAt(Number(top.dataset.index));
    });
    document.addEventListener('mousedown', (e) => {
      if (this.isActive() && !e.target.closest('.menubar, .menupopup')) this.close();
    });
  }

  isActive() {
    return this.open >= 0 || this.keyboard;
  }

  // The browser also reports what comes under a still mouse when the screen moves (a new
  // size from the program, say): only the user's moving the mouse opens or highlights.
  moved(e) {
    return !this.pointer || this.pointer[0] !== e.clientX || this.pointer[1] !== e.clientY;
  }

  update(items, enabled) {
    this.enabled = enabled;
    this.el.classList.toggle('disabled', !enabled);
    // A window of the program's took the main window's input.
    if (!enabled && this.isActive()) this.close();
    const key = JSON.stringify(items);
    if (key === this.itemsKey) return;
    this.itemsKey = key;
    this.items = items;
    this.el.replaceChildren(...items.map((item, i) => {
      const d = document.createElement('div');
      d.className = 'menutop';
      d.dataset.index = i;
      d.setAttribute('role', 'menuitem');
      setCaption(d, item.text ?? '');
      if (item.enabled === false) d.classList.add('gray');
      return d;
    }));
    if (this.open >= 0) {
      const open = this.open;
      const path = this.levels.map((l) => l.highlight);
      this.closePopup();
      if (open < items.length) {
        this.openAt(open, false);
        // Back down the same way, as far as the new items allow.
        path.forEach((j, depth) => {
          if (depth >= this.levels.length || j < 0 || j >= this.levels[depth].items.length) return;
          this.mark(depth, j);
          if (depth + 1 < path.length) this.openSub(depth, j);
        });
      } else this.close();
    }
  }

  // Alt+letter: opens the top item with that letter; false when there is none.
  openByLetter(letter) {
    const i = this.items.findIndex((it) => mnemonic(it.text ?? '') === letter);
    if (i < 0 || !this.enabled) return false;
    this.openAt(i);
    this.setHighlight(this.firstEnabled());
    return true;
  }

  // Alt or F10 alone: the bar takes the keyboard, the first item marked.
  activate() {
    if (!this.enabled || !this.items.length) return;
    this.keyboard = true;
    this.marked = 0;
    this.markTop();
  }

  markTop() {
    const at = this.open >= 0 ? this.open : this.keyboard ? this.marked : -1;
    [...this.el.children].forEach((d, i) => d.classList.toggle('active', i === at));
  }

  // The open popups, the drop-down of the top item first and each cascade after it.
  get popup() {
    return this.levels.length ? this.levels[this.levels.length - 1].el : null;
  }

  get highlight() {
    return this.levels.length ? this.levels[this.levels.length - 1].highlight : -1;
  }

  openAt(i, fresh = true) {
    this.closePopup();
    this.open = i;
    this.markTop();
    const item = this.items[i];
    if (!item || !item.items) {
      return;
    }
    const top = this.el.children[i];
    this.addLevel(item.items, top.offsetLeft, this.el.offsetTop + this.el.offsetHeight);
    if (fresh) this.levels[0].highlight = -1;
  }

  addLevel(items, left, top) {
    const depth = this.levels.length;
    const popup = document.createElement('div');
    popup.className = 'menupopup';
    popup.setAttribute('role', 'menu');
    items.forEach((sub, j) => popup.append(this.entry(sub, j, depth)));
    popup.style.left = `${left}px`;
    popup.style.top = `${top}px`;
    this.el.parentElement.append(popup);
    this.levels.push({ items, el: popup, highlight: -1 });
  }

  // Opens the cascade of item j of the popup at depth, next to that item.
  openSub(depth, j) {
    this.closeBelow(depth);
    const level = this.levels[depth];
    const item = level?.items[j];
    if (!item || !item.items || item.enabled === false) return false;
    const row = level.el.querySelector(`.menuitem[data-index="${j}"]`);
    this.addLevel(item.items, level.el.offsetLeft + level.el.offsetWidth - 4,
      level.el.offsetTop + (row ? row.offsetTop : 0));
    return true;
  }

  closeBelow(depth) {
    while (this.levels.length > depth + 1) this.levels.pop().el.remove();
  }

  entry(sub, j, depth) {
    const d = document.createElement('div');
    if (sub.sep) {
      d.className = 'menusep';
      return d;
    }
    d.className = 'menuitem';
    d.dataset.index = j;
    d.setAttribute('role', 'menuitem');
    if (!sub.enabled) d.classList.add('gray');
    if (sub.items) d.classList.add('cascade');
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.textContent = sub.checked ? '\u2713' : '';
    const label = document.createElement('span');
    label.className = 'label';
    setCaption(label, sub.text);
    const key = document.createElement('span');
    key.className = 'shortcut';
    key.textContent = sub.items ? '\u25b8' : shortcutOf(sub.text);
    d.append(mark, label, key);
    d.addEventListener('mouseenter', (e) => {
      if (!this.moved(e)) return;
      this.closeBelow(depth);
      this.setHighlight(j);
      if (sub.items) this.openSub(depth, j);
    });
    d.addEventListener('mousedown', (e) => e.preventDefault());
    d.addEventListener('click', () => {
      if (sub.items) return; // hovering opened it
      this.closeBelow(depth);
      this.setHighlight(j);
      this.choose(j);
    });
    return d;
  }

  subItems() {
    return this.levels.length ? this.levels[this.levels.length - 1].items : [];
  }

  firstEnabled(from = 0, step = 1) {
    const items = this.subItems();
    for (let k = 0, j = from; k < items.length; k++, j = (j + step + items.length) % items.length) {
      if (!items[j].sep) return j;
    }
    return -1;
  }

  mark(depth, j) {
    const level = this.levels[depth];
    level.highlight = j;
    [...level.el.children].forEach((d) => d.classList.toggle('active', Number(d.dataset.index) === j && d.classList.contains('menuitem')));
  }

  // Highlights item j of the innermost popup.
  setHighlight(j) {
    if (!this.levels.length || j === this.highlight) return;
    this.mark(this.levels.length - 1, j);
    const item = this.subItems()[j];
    if (item && !item.sep && item.id) this.tell(item.id);
  }

  // Tells the program the highlighted command, 0 when the menu closed.
  tell(command) {
    if (command === this.told) return;
    this.told = command;
    this.send('MenuSelect', { command });
  }

  // Chooses item j of the innermost popup: a cascade opens, a command is sent.
  choose(j) {
    const item = this.subItems()[j];
    if (!item || item.sep || !item.enabled) return;
    if (item.items) {
      if (this.openSub(this.levels.length - 1, j)) this.setHighlight(this.firstEnabled());
      return;
    }
    if (!item.id) return;
    // As on the desktop: the menu closes (and says so) before the command runs.
    this.close();
    this.send('MenuCommand', { command: item.id });
  }

  closePopup() {
    for (const level of this.levels) level.el.remove();
    this.levels = [];
  }

  close() {
    this.closePopup();
    this.open = -1;
    this.keyboard = false;
    this.markTop();
    this.tell(0);
  }

  // The connection is gone: the menu closes without a word, as the program's end closes its
  // own for the next connection.
  drop() {
    this.told = 0;
    this.close();
  }

  // Keys while the menu is active; true when taken.
  key(e) {
    if (!this.isActive()) return false;
    const items = this.subItems();
    switch (e.key) {
      case 'Escape':
        if (this.levels.length > 1) this.closeBelow(this.levels.length - 2);
        else if (this.open >= 0 && !this.keyboard) this.close();
        else if (this.open >= 0) { this.closePopup(); this.marked = this.open; this.open = -1; this.markTop(); }
        else this.close();
        return true;
      case 'ArrowLeft':
      case 'ArrowRight': {
        if (e.key === 'ArrowLeft' && this.levels.length > 1) {
          this.closeBelow(this.levels.length - 2);
          return true;
        }
        if (e.key === 'ArrowRight' && items[this.highlight]?.items) {
          this.choose(this.highlight);
          return true;
        }
        const n = this.items.length;
        const from = this.open >= 0 ? this.open : this.marked;
        const to = (from + (e.key === 'ArrowLeft' ? n - 1 : 1)) % n;
        if (this.open >= 0) { this.openAt(to); this.setHighlight(this.firstEnabled()); } else { this.marked = to; this.markTop(); }
        return true;
      }
      case 'ArrowDown':
      case 'ArrowUp':
        if (this.open < 0) { this.openAt(this.marked); this.setHighlight(this.firstEnabled()); return true; }
        if (items.length) {
          const step = e.key === 'ArrowDown' ? 1 : -1;
          const start = this.highlight < 0 ? (step > 0 ? 0 : items.length - 1) : (this.highlight + step + items.length) % items.length;
          this.setHighlight(this.firstEnabled(start, step));
        }
        return true;
      case 'Enter':
        if (this.open < 0) { this.openAt(this.marked); this.setHighlight(this.firstEnabled()); return true; }
        this.choose(this.highlight);
        return true;
      default: {
        if (e.key.length !== 1) return true;
        const letter = e.key.toUpperCase();
        if (this.open < 0) {
          if (!this.openByLetter(letter)) return true;
          return true;
        }
        const j = items.findIndex((it) => !it.sep && mnemonic(it.text ?? '') === letter);
        if (j >= 0) { this.setHighlight(j); this.choose(j); }
        return true;
      }
    }
  }
}

export { captionParts };
