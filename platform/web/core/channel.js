// The WebSocket channel to the program: connection states, event numbering, and the wait for
// the program to catch up with what the page sent. No DOM here; the socket comes from a
// factory so that tests can hand in a fake one.
import { eventMessage, parseMessage } from './protocol.js';

export const State = Object.freeze({
  CONNECTING: 'connecting',
  CONNECTED: 'connected',
  DISCONNECTED: 'disconnected',
  REPLACED: 'replaced', // another page took over: no reconnecting
  ENDED: 'ended',       // the program has ended: nothing to call
  FAILED: 'failed',     // the program ended on an error (in failure): nothing to call
});

const FINAL = new Set([State.REPLACED, State.ENDED, State.FAILED]);

export class Channel {
  // makeSocket(): a WebSocket-like object. listener: { onState(state), onMessage(msg) }.
  // schedule(fn, ms): a timer, for reconnecting.
  constructor(makeSocket, listener, schedule = (fn, ms) => setTimeout(fn, ms)) {
    this.makeSocket = makeSocket;
    this.listener = listener;
    this.schedule = schedule;
    this.state = State.DISCONNECTED;
    this.seq = 0;    // the last event sent
    this.acked = 0;  // the last event the program has handled
    this.retryMs = 250;
    this.socket = null;
    this.failure = '';  // what the program said when it ended on an error
  }

  // True while the program has not yet handled everything the page sent.
  get pending() {
    return this.acked < this.seq;
  }

  connect() {
    if (FINAL.has(this.state)) return;
    this.setState(State.CONNECTING);
    const s = this.makeSocket();
    this.socket = s;
    s.onopen = () => {
      if (s !== this.socket) return;
      this.retryMs = 250;
      this.setState(State.CONNECTED);
    };
    s.onmessage = (e) => {
      if (s !== this.socket) return;
      const m = parseMessage(e.data);
      if (!m) return;
      if (typeof m.ack === 'number') this.acked = Math.max(this.acked, m.ack);
      if (m.t === 'failed') this.failure = typeof m.text === 'string' ? m.text : '';
      if (m.t === 'replaced' || m.t === 'ended' || m.t === 'failed') {
        this.setState(m.t);
        return;
      }
      this.listener.onMessage(m);
    };
    s.onclose = () => {
      if (s !== this.socket) return;
      this.socket = null;
      if (FINAL.has(this.state)) return;
      this.setState(State.DISCONNECTED);
      // What was sent and not handled is lost with the connection; the program sends the
      // whole screen again on the next one.
      this.acked = this.seq;
      const wait = this.retryMs;
      this.retryMs = Math.min(this.retryMs * 2, 4000);
      this.schedule(() => this.connect(), wait);
    };
  }

  // Sends one input event; answers its number, or 0 when there is no connection.
  send(type, fields) {
    if (this.state !== State.CONNECTED || !this.socket) return 0;
    this.seq += 1;
    this.socket.send(eventMessage(this.seq, type, fields));
    return this.seq;
  }

  setState(state) {
    if (this.state === state) return;
    this.state = state;
    this.listener.onState(state);
  }
}
