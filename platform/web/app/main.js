// The page: one channel to the program and the screen it draws.
import { Channel, State } from '../core/channel.js';
import { Screen } from './screen.js';

const line = document.getElementById('connection');
const texts = {
  [State.CONNECTING]: 'Connecting to Korvane\u2026',
  [State.DISCONNECTED]: 'The connection to Korvane was lost. Trying again\u2026',
  [State.REPLACED]: 'Korvane is now open in another window. Reload this page to use it here.',
  [State.ENDED]: 'Korvane has ended. You may close this page.',
  [State.FAILED]: 'Korvane has ended on an error. You may close this page.',
};

// The last word of a program that ended on an error, over the screen like a message box.
function showFailure(text) {
  const box = document.createElement('div');
  box.className = 'failure';
  box.setAttribute('role', 'alertdialog');
  box.setAttribute('aria-labelledby', 'failure-title');
  const title = document.createElement('div');
  title.className = 'failure-title';
  title.id = 'failure-title';
  title.textContent = 'Korvane has ended on an error';
  const body = document.createElement('pre');
  body.className = 'failure-text';
  body.textContent = text;
  const note = document.createElement('p');
  note.textContent = 'Start Korvane again once the file is mended. You may close this page.';
  box.append(title, body, note);
  document.body.append(box);
}

let channel = null;
const screen = new Screen(
  document.getElementById('screen'),
  (type, fields) => channel.send(type, fields),
);

channel = new Channel(
  () => new WebSocket(`ws://${location.host}/ws`),
  {
    onState(state) {
      line.textContent = texts[state] ?? '';
      line.hidden = state === State.CONNECTED;
      document.body.dataset.connection = state;
      if (state !== State.CONNECTED) screen.disconnected();
      if (state === State.FAILED) showFailure(channel.failure);
    },
    onMessage(m) {
      screen.message(m);
    },
  },
);
channel.connect();
