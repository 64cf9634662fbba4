// The page's channel and protocol, with a fake socket: no browser, no program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Channel, State } from '../../../../platform/web/core/channel.js';
import { keyStrokeName, mnemonic, captionParts, shortcutOf, parseMessage } from '../../../../platform/web/core/protocol.js';

class FakeSocket {
  constructor() { this.sent = []; }
  send(text) { this.sent.push(JSON.parse(text)); }
  open() { this.onopen?.(); }
  receive(m) { this.onmessage?.({ data: typeof m === 'string' ? m : JSON.stringify(m) }); }
  drop() { this.onclose?.(); }
}

function rig() {
  const sockets = [];
  const states = [];
  const messages = [];
  const timers = [];
  const channel = new Channel(
    () => { const s = new FakeSocket(); sockets.push(s); return s; },
    { onState: (s) => states.push(s), onMessage: (m) => messages.push(m) },
    (fn, ms) => timers.push({ fn, ms }),
  );
  return { channel, sockets, states, messages, timers };
}

test('events are numbered, and pending until the program acknowledges them', () => {
  const { channel, sockets, states } = rig();
  channel.connect();
  assert.equal(channel.send('Click', { control: 1 }), 0, 'nothing goes out before the socket opens');
  sockets[0].open();
  assert.deepEqual(states, [State.CONNECTING, State.CONNECTED]);
  assert.equal(channel.send('SetText', { window: 3, control: 101, text: 'A' }), 1);
  assert.equal(channel.send('SetText', { window: 3, control: 101, text: 'AB' }), 2);
  assert.deepEqual(sockets[0].sent.map((m) => [m.t, m.seq, m.type, m.text]),
    [['event', 1, 'SetText', 'A'], ['event', 2, 'SetText', 'AB']]);
  assert.equal(channel.pending, true);
  sockets[0].receive({ t: 'state', ack: 1, windows: [] });
  assert.equal(channel.pending, true, 'one event is still on its way');
  sockets[0].receive({ t: 'ack', ack: 2 });
  assert.equal(channel.pending, false);
  sockets[0].receive({ t: 'state', ack: 0, windows: [] });
  assert.equal(channel.pending, false, 'an older ack does not take back a newer one');
});

test('a dropped connection is tried again, more slowly each time, and a new one starts clean', () => {
  const { channel, sockets, states, timers, messages } = rig();
  channel.connect();
  sockets[0].open();
  channel.send('Click', { control: 1 });
  sockets[0].drop();
  assert.equal(channel.state, State.DISCONNECTED);
  assert.equal(channel.pending, false, 'what was lost is not waited for');
  assert.equal(timers.length, 1);
  timers[0].fn();
  assert.equal(sockets.length, 2);
  sockets[1].drop();
  assert.ok(timers[1].ms > timers[0].ms, 'the second wait is longer');
  timers[1].fn();
  sockets[2].open();
  assert.equal(channel.state, State.CONNECTED);
  // Messages of a socket that was replaced are not heard.
  sockets[0].receive({ t: 'state', ack: 99 });
  assert.equal(channel.acked, 1);
  assert.deepEqual(messages, []);
  assert.deepEqual(states.slice(0, 3), [State.CONNECTING, State.CONNECTED, State.DISCONNECTED]);
});

test('a page that another page replaced, or whose program ended, stays quiet', () => {
  for (const [message, state] of [['replaced', State.REPLACED], ['ended', State.ENDED]]) {
    const { channel, sockets, timers, messages } = rig();
    channel.connect();
    sockets[0].open();
    sockets[0].receive({ t: message });
    assert.equal(channel.state, state);
    sockets[0].drop();
    assert.equal(timers.length, 0, `no reconnecting once ${message}`);
    assert.equal(channel.send('Click', { control: 1 }), 0);
    assert.deepEqual(messages, []);
  }
});

test('malformed messages are ignored', () => {
  const { channel, sockets, messages } = rig();
  channel.connect();
  sockets[0].open();
  for (const bad of ['', 'not json', '42', 'null', '{"no":"type"}']) sockets[0].receive(bad);
  assert.deepEqual(messages, []);
  assert.equal(parseMessage('{"t":"ack","ack":1}').t, 'ack');
});

test('keys get the names the program knows', () => {
  const cases = [
    [{ key: 'F1', code: 'F1' }, 'F1'],
    [{ key: 'Enter', code: 'Enter' }, 'Enter'],
    [{ key: 'ArrowDown', code: 'ArrowDown' }, 'Down'],
    [{ key: 'x', code: 'KeyX', altKey: true }, 'Alt+X'],
    [{ key: '\u2248', code: 'KeyX', altKey: true }, 'Alt+X'],
    [{ key: 'p', code: 'KeyP', ctrlKey: true, shiftKey: true }, 'Ctrl+Shift+P'],
    [{ key: 'Tab', code: 'Tab', shiftKey: true }, 'Shift+Tab'],
    [{ key: 'a', code: 'KeyA' }, 'A'],
    [{ key: 'Shift', code: 'ShiftLeft', shiftKey: true }, null],
    [{ key: ',', code: 'Comma' }, null],
  ];
  for (const [e, name] of cases) assert.equal(keyStrokeName(e), name, JSON.stringify(e));
});

test('captions: the underlined letter, a doubled ampersand, the shortcut after a tab', () => {
  const cases = [
    ['&File', 'F', [['F', true], ['ile', false]], ''],
    ['E&xit\tAlt+X', 'X', [['E', false], ['x', true], ['it', false]], 'Alt+X'],
    ['Sales && &Returns', 'R', [['Sales & ', false], ['R', true], ['eturns', false]], ''],
    ['Plain', '', [['Plain', false]], ''],
    ['Trailing&', '', [['Trailing&', false]], ''],
  ];
  for (const [text, letter, parts, shortcut] of cases) {
    assert.equal(mnemonic(text), letter, text);
    assert.deepEqual(captionParts(text).map((p) => [p.text, p.underline]), parts, text);
    assert.equal(shortcutOf(text), shortcut, text);
  }
});

test('a program that ends on an error leaves its text and is not called again', () => {
  const { channel, sockets, states, timers, messages } = rig();
  channel.connect();
  sockets[0].open();
  sockets[0].receive({ t: 'failed', text: 'ERROR WHILE READING FILE - Record Number 0\nFile: /d/ID.IDX' });
  sockets[0].drop();
  assert.equal(channel.state, State.FAILED);
  assert.equal(channel.failure, 'ERROR WHILE READING FILE - Record Number 0\nFile: /d/ID.IDX');
  assert.deepEqual(states, [State.CONNECTING, State.CONNECTED, State.FAILED]);
  assert.equal(timers.length, 0, 'no new connection is planned');
  assert.equal(messages.length, 0);
  channel.connect();
  assert.equal(sockets.length, 1);
});
