// The page: one channel to the program and the screen it draws.
import { Channel, State } from '../core/channel.js';
import { Screen } from './screen.js';

const line = document.getElementById('connection');
const texts = {
  [State.CONNECTING]: 'Connecting to Korvane\u2026',
  [State.DISCONNECTED]: 'The connection to Korvane was lost. Trying again\u2026',
  [State.REPLACED]: 'Korvane is now open in another window. Reload this page to use it here.',
  [State.ENDED]: 'Korvane has ended. You may close this page.',
};

let channel = null;
const screen = new Screen(
  document.getElementById('screen'),
  (type, fields) => channel.send(type, fields),
  () => channel.pending,
);

channel = new Channel(
  () => new WebSocket(`ws://${location.host}/ws`),
  {
    onState(state) {
      line.textContent = texts[state] ?? '';
      line.hidden = state === State.CONNECTED;
      document.body.dataset.connection = state;
    },
    onMessage(m) {
      screen.message(m);
    },
  },
);
channel.connect();
