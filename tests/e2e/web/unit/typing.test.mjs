// What the page shows of its own typing before the program answers: plain edits only, and
// nothing after a key whose outcome is the program's to tell.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { predict, bytesOf, indexOf } from '../../../../platform/web/core/typing.js';

const WS_TABSTOP = 1 << 12;
const ES_MULTILINE = 1 << 1;

function edit(id, text, caret, filter = {}, style = WS_TABSTOP) {
  return {
    id, kind: 'edit', text, caret, style, enabled: true, visible: true, checked: false,
    filter: { max: 0, upper: false, picture: '', plain: true, ...filter },
  };
}

function dialog(focus, ...controls) {
  return { h: 7, kind: 'dialog', focus, controls };
}

const control = (w, id) => w.controls.find((c) => c.id === id);

test('plain typing goes in at the caret, upper case and within the room the field has', () => {
  const cases = [
    [edit(1, 'AlphaCharlie', [5, 5]), 'x', 'AlphaxCharlie', [6, 6]],
    [edit(1, '0.00', [0, 4]), '5', '5', [1, 1]],
    [edit(1, 'ab', [2, 2], { upper: true }), 'cd', 'abCD', [4, 4]],
    [edit(1, 'abcd', [2, 2], { max: 5 }), 'xyz', 'abxcd', [3, 3]],
    [edit(1, 'ab', [1, 1], { picture: 'X(9)' }), 'a\tb', 'aabb', [3, 3]],
    [edit(1, 'caf\u00e9', [5, 5]), '!', 'caf\u00e9!', [6, 6]],
  ];
  for (const [c, typed, text, caret] of cases) {
    const r = predict(dialog(1, c), { type: 'Char', text: typed });
    assert.ok(r?.sure, `${c.text} <- ${typed}`);
    assert.equal(control(r.window, 1).text, text);
    assert.deepEqual(control(r.window, 1).caret, caret);
  }
});

test('what the page cannot tell is left to the program', () => {
  const phone = edit(1, '207', [3, 3], { picture: "999'-'9999", plain: false });
  assert.equal(predict(dialog(1, phone), { type: 'Char', text: '5' }), null, 'a picture fills in literals');
  assert.equal(predict(dialog(1, edit(1, 'a', [1, 1])), { type: 'KeyDown', key: 'Enter' }), null, 'Enter may press OK');
  assert.equal(predict(dialog(1, edit(1, 'a', [1, 1])), { type: 'KeyDown', key: 'F2' }), null);
  assert.equal(predict(dialog(2, { id: 2, kind: 'button', style: WS_TABSTOP, enabled: true, visible: true }), { type: 'Char', text: 'n' }), null);
  // Tab moves the focus at once, and the field takes the selection the program said it would.
  const w = dialog(1, edit(1, 'a', [1, 1]), { ...edit(2, '0.00', [4, 4]), tabcaret: [0, 4] }, { ...edit(3, '', [0, 0]), enabled: false });
  const tab = predict(w, { type: 'KeyDown', key: 'Tab' });
  assert.equal(tab.window.focus, 2);
  assert.deepEqual(control(tab.window, 2).caret, [0, 4]);
  assert.equal(control(predict(tab.window, { type: 'Char', text: '5' }).window, 2).text, '5');
  assert.equal(predict(tab.window, { type: 'KeyDown', key: 'Tab' }).window.focus, 1, 'a disabled field is no stop');
  assert.equal(predict(w, { type: 'KeyDown', key: 'Shift+Tab' }).window.focus, 2);
});

test('Backspace, Delete and Enter in a multi-line edit, and the caret the user placed', () => {
  const notes = edit(1, 'AlphaCharlie', [12, 12], {}, WS_TABSTOP | ES_MULTILINE);
  let w = dialog(1, notes);
  w = predict(w, { type: 'Caret', control: 1, selection: [5, 5] }).window;
  w = predict(w, { type: 'KeyDown', key: 'Enter' }).window;
  assert.equal(control(w, 1).text, 'Alpha\nCharlie');
  w = predict(w, { type: 'KeyDown', key: 'Backspace' }).window;
  w = predict(w, { type: 'KeyDown', key: 'Delete' }).window;
  assert.equal(control(w, 1).text, 'Alphaharlie');
  assert.deepEqual(control(w, 1).caret, [5, 5]);
});

test('offsets in the program\'s bytes and the page\'s characters', () => {
  for (const [text, index, bytes] of [['abc', 2, 2], ['\u00e9t\u00e9', 2, 3], ['a\u20acb', 3, 5], ['\ud83d\ude00x', 2, 4]]) {
    assert.equal(bytesOf(text, index), bytes, text);
    assert.equal(indexOf(text, bytes), index, text);
  }
});
