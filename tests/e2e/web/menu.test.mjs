// The page's menu and the program's: whatever the timing, the program hears of every menu the
// page closes, and the page opens a menu only for the user.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, fixtureBinary, launchBrowser, windowByCaption } from './harness.mjs';

let browser;
const programs = [];

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const p of programs) await p.stop();
});

// A program and a page of their own, the page showing its main window. The page's connection
// goes through a relay the test steers: the program's messages are kept back from `hold()`
// (with holdAfterFirst, from after its first screen) until `release()`; `cut()` ends the
// connection as a network would.
async function openPage(holdAfterFirst = false) {
  const program = await startProgram(fixtureBinary());
  programs.push(program);
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10000);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  const relay = { holding: false, held: [], sockets: [] };
  await page.routeWebSocket(/\/ws$/, (ws) => {
    const server = ws.connectToServer();
    relay.sockets.push(ws);
    server.onMessage((m) => {
      if (relay.holding) {
        relay.held.push(m);
        return;
      }
      ws.send(m);
      relay.holding = holdAfterFirst;
      holdAfterFirst = false;
    });
    ws.onMessage((m) => server.send(m));
  });
  relay.hold = () => { relay.holding = true; };
  relay.release = () => {
    relay.holding = false;
    const ws = relay.sockets.at(-1);
    for (const m of relay.held.splice(0)) ws.send(m);
  };
  relay.cut = () => relay.sockets.at(-1).close();
  await page.goto(program.url);
  await page.locator('.window.main').waitFor();
  return { program, page, relay };
}

const statusOf = (page) => page.evaluate(() => document.querySelector('.window.main .pane canvas')?.textContent);

async function expectStatus(page, text) {
  await page.waitForFunction(
    (want) => document.querySelector('.window.main .pane canvas')?.textContent === want, text);
}

// No menu is left to take the keys: F2 opens the Customer dialog and Escape closes it.
async function expectKeysReachTheProgram(page) {
  await page.keyboard.press('F2');
  await windowByCaption(page, 'Customer').waitFor();
  await page.keyboard.press('Escape');
  await windowByCaption(page, 'Customer').waitFor({ state: 'detached' });
}

// The top items marked on the bar and the open popups' texts.
const menuShown = (page) => page.evaluate(() => ({
  tops: [...document.querySelectorAll('.menutop.active')].map((e) => e.textContent),
  popups: [...document.querySelectorAll('.menupopup')].map((e) => e.textContent),
}));

test('the screen moving under a still mouse opens no other menu', async () => {
  // The answer to the page's first word of its size is kept back: the main window sits where
  // it first came, in the middle, and moves to the left edge once the answer arrives.
  const { page, relay } = await openPage(true);
  await expectStatus(page, 'Ready');
  await page.waitForFunction(() => Number(document.body.dataset.sent) > 0);
  const shift = (await page.locator('.window.main').boundingBox()).x;
  const file = await page.locator('.menutop', { hasText: 'File' }).boundingBox();
  const help = await page.locator('.menutop', { hasText: 'Help' }).boundingBox();
  assert.ok(shift > 4 && shift < file.width + help.width / 2, `the main window at ${shift}`);
  // A point of File that Help comes under once the window has moved.
  const x = Math.min(file.x + file.width - 2, Math.max(file.x + 2, help.x + help.width / 2 - shift));
  const at = [x, file.y + file.height / 2];
  await page.mouse.click(...at);
  await page.locator('.menupopup', { hasText: 'Customer' }).waitFor();
  // Heard on the document, after the menu bar has had the same event.
  await page.evaluate(() => {
    globalThis.overs = [];
    document.addEventListener('mouseover', (e) => globalThis.overs.push(e.target.closest('.menutop')?.textContent ?? ''));
  });
  relay.release();
  await page.waitForFunction(() => document.querySelector('.window.main').getBoundingClientRect().x === 0);
  const under = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest('.menutop')?.textContent ?? null, at);
  assert.equal(under, 'Help', 'the move puts Help under the mouse');
  // The browser tells of what is now under the mouse; the page does not take it for the user.
  await page.waitForFunction(() => globalThis.overs.includes('Help'));
  assert.deepEqual(await menuShown(page), { tops: ['File'], popups: ['Customer...F2NotesLockedPrintExitAlt+X'] });
  await page.locator('.menupopup .menuitem', { hasText: 'Customer' }).hover();
  await expectStatus(page, 'Enter or change a customer');
  await page.keyboard.press('Escape');
  await expectStatus(page, 'Ready');
  await expectKeysReachTheProgram(page);
  await page.close();
});

test('a menu opened from the keyboard under a still mouse keeps the keyboard\'s highlight', async () => {
  const { page } = await openPage();
  await page.locator('.menutop', { hasText: 'File' }).click();
  const notes = await page.locator('.menupopup .menuitem', { hasText: 'Notes' }).boundingBox();
  await page.keyboard.press('Escape');
  await page.locator('.menupopup').waitFor({ state: 'detached' });
  await expectStatus(page, 'Ready');
  await page.mouse.move(notes.x + notes.width / 2, notes.y + notes.height / 2);
  await page.evaluate(() => {
    globalThis.overs = [];
    document.addEventListener('mouseover', (e) => globalThis.overs.push(e.target.closest('.menuitem')?.textContent ?? ''));
  });
  await page.keyboard.press('Alt+f');
  await page.waitForFunction(() => globalThis.overs.some((t) => t.startsWith('Notes')));
  await expectStatus(page, 'Enter or change a customer');
  assert.match(await page.locator('.menupopup .menuitem.active').textContent(), /^Customer/);
  await page.waitForFunction(() => document.body.dataset.ack === document.body.dataset.sent);
  assert.equal(await statusOf(page), 'Enter or change a customer');
  await page.keyboard.press('Escape');
  await expectStatus(page, 'Ready');
  await page.close();
});

test('a menu opened while the program opens a dialog closes when the dialog comes', async () => {
  const { page, relay } = await openPage();
  await expectStatus(page, 'Ready');
  relay.hold();
  await page.keyboard.press('F2');
  await page.locator('.menutop', { hasText: 'File' }).click();
  await page.locator('.menupopup', { hasText: 'Customer' }).waitFor();
  relay.release();
  const dlg = windowByCaption(page, 'Customer');
  await dlg.waitFor();
  await page.locator('.menupopup').waitFor({ state: 'detached' });
  assert.deepEqual(await menuShown(page), { tops: [], popups: [] });
  // The keys are the dialog's.
  await page.waitForFunction(() => document.activeElement?.dataset.control === '101');
  await page.keyboard.type('42');
  await page.waitForFunction(() => document.activeElement?.value === '42');
  await page.keyboard.press('Escape');
  await dlg.waitFor({ state: 'detached' });
  await expectStatus(page, 'Cancelled');
  await page.close();
});

// Each way out of a menu after a command was highlighted; the status line shows "Ready" only
// once the program has heard the menu closed.
const ways = [
  {
    name: 'the mouse on to the other top item, then a click on the desktop',
    async run(page) {
      await page.locator('.menutop', { hasText: 'File' }).click();
      await page.locator('.menupopup .menuitem', { hasText: 'Customer' }).hover();
      await expectStatus(page, 'Enter or change a customer');
      await page.locator('.menutop', { hasText: 'Help' }).hover();
      await page.locator('.menupopup', { hasText: 'Index' }).waitFor();
      await page.mouse.click(600, 500);
    },
  },
  {
    name: 'F10, down into File, Escape back to the bar, Escape',
    async run(page) {
      await page.mouse.move(600, 500);
      await page.keyboard.press('F10');
      await page.keyboard.press('ArrowDown');
      await expectStatus(page, 'Enter or change a customer');
      await page.keyboard.press('Escape');
      await page.locator('.menupopup').waitFor({ state: 'detached' });
      await page.keyboard.press('Escape');
    },
  },
  {
    name: 'Alt and F into File, Alt alone',
    async run(page) {
      await page.mouse.move(600, 500);
      await page.keyboard.press('Alt+f');
      await expectStatus(page, 'Enter or change a customer');
      await page.keyboard.press('Alt');
    },
  },
];

test('the program hears of the menu closing, whichever way it closes', async () => {
  const { page } = await openPage();
  for (const way of ways) {
    await expectStatus(page, 'Ready');
    await way.run(page);
    await page.locator('.menupopup').waitFor({ state: 'detached' });
    await page.waitForFunction(() => document.body.dataset.ack === document.body.dataset.sent);
    assert.equal(await statusOf(page), 'Ready', way.name);
    assert.deepEqual(await menuShown(page), { tops: [], popups: [] }, way.name);
  }
  await expectKeysReachTheProgram(page);
  await page.close();
});

test('a page that loses its connection or is reloaded with a menu open starts with none open', async () => {
  const { page, relay } = await openPage();
  await expectStatus(page, 'Ready');

  await page.locator('.menutop', { hasText: 'File' }).click();
  await page.locator('.menupopup .menuitem', { hasText: 'Customer' }).hover();
  await expectStatus(page, 'Enter or change a customer');
  await page.waitForFunction(() => document.body.dataset.ack === document.body.dataset.sent);
  relay.cut();
  await page.waitForFunction(() => document.body.dataset.connection === 'disconnected');
  await page.waitForFunction(() => document.body.dataset.connection === 'connected');
  await expectStatus(page, 'Ready');
  assert.deepEqual(await menuShown(page), { tops: [], popups: [] });

  await page.locator('.menutop', { hasText: 'File' }).click();
  await page.locator('.menupopup .menuitem', { hasText: 'Notes' }).hover();
  await expectStatus(page, 'Show the notes in a window');
  await page.waitForFunction(() => document.body.dataset.ack === document.body.dataset.sent);
  await page.reload();
  await page.locator('.window.main').waitFor();
  await expectStatus(page, 'Ready');
  assert.deepEqual(await menuShown(page), { tops: [], popups: [] });
  await page.close();
});
