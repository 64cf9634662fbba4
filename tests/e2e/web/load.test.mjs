// The browser display as a user on a busy machine meets it: a screen update larger than one
// frame comes back whole, and a program that ends on a damaged file says so in the page. How
// fast it comes back is measured by bench/ui_roundtrip; that the program's end of the
// connection does not wait for the page's delayed acknowledgement is tested in test_platform.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startProgram, programBinary, launchBrowser, screenshotPath, windowByCaption } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const cleanups = [];
after(async () => {
  for (const clean of cleanups.reverse()) await clean();
});

// Notes, in the page, which events are waiting for the program's answer, each answer's size,
// and each message that did not arrive whole.
function recordRoundTrips() {
  globalThis.roundTrips = { sent: new Set(), answered: 0, sizes: [], broken: [] };
  const Real = globalThis.WebSocket;
  globalThis.WebSocket = class extends Real {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (e) => {
        let m;
        try {
          m = JSON.parse(e.data);
        } catch {
          globalThis.roundTrips.broken.push(e.data.length);
          return;
        }
        if (typeof m.ack !== 'number') return;
        // A key's release changes nothing visible: its answer is a bare ack, not counted.
        if (m.t === 'state') globalThis.roundTrips.sizes.push(e.data.length);
        for (const seq of globalThis.roundTrips.sent) {
          if (seq > m.ack) continue;
          if (m.t === 'state') ++globalThis.roundTrips.answered;
          globalThis.roundTrips.sent.delete(seq);
        }
      });
    }
    send(text) {
      const m = JSON.parse(text);
      if (m.t === 'event') globalThis.roundTrips.sent.add(m.seq);
      super.send(text);
    }
  };
}

test('a screen update larger than one frame comes back whole', async () => {
  const program = await startProgram(programBinary());
  cleanups.push(() => program.stop());
  const browser = await launchBrowser();
  cleanups.push(() => browser.close());
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10000);
  await page.addInitScript(recordRoundTrips);
  await page.goto(program.url);
  await windowByCaption(page, 'About').getByRole('button', { name: 'OK' }).click();
  await page.locator('.menutop', { hasText: 'Sales' }).click();
  await page.waitForFunction(() => globalThis.roundTrips.sent.size === 0);
  await page.evaluate(() => { globalThis.roundTrips.answered = 0; globalThis.roundTrips.sizes = []; });
  // One command highlighted at a time, each answered before the next: each answer is the main
  // window again, its menu and its status line with the command's hint.
  const items = page.locator('.menupopup .menuitem');
  const count = await items.count();
  for (let round = 0; round < 2; ++round) {
    for (let i = 0; i < count; ++i) {
      await items.nth(i).hover();
      await page.waitForFunction(() => globalThis.roundTrips.sent.size === 0);
    }
  }
  const { answered, sizes, broken } = await page.evaluate(() => globalThis.roundTrips);
  assert.ok(answered >= 2 * count - 1, `every highlight was answered (${answered})`);
  assert.deepEqual(broken, [], 'every message arrived whole');
  // Beyond 4 KB a message would go out in several frames.
  assert.ok(Math.min(...sizes) > 4096, `each answer is a main window of more than 4 KB (${Math.min(...sizes)})`);
});

test('a damaged index ends the program with a notice in the page that names the file', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'korvane-fatal-'));
  cleanups.push(() => rmSync(dir, { recursive: true, force: true }));
  const fixture = path.join(here, '..', 'fixtures', 'damaged-index');
  for (const f of readdirSync(fixture)) cpSync(path.join(fixture, f), path.join(dir, f));
  const proc = spawn(programBinary(), ['--program-dir', dir, '--listen', '127.0.0.1:0'], {
    cwd: dir, stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  proc.stdout.on('data', (d) => { out += d; });
  const exited = new Promise((resolve) => proc.once('exit', (code) => resolve(code)));
  cleanups.push(async () => { if (proc.exitCode === null) proc.kill('SIGTERM'); await exited; });
  const deadline = Date.now() + 10000;
  while (!/Korvane is at (\S+)/.test(out) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
  const url = /Korvane is at (\S+)/.exec(out)?.[1];
  assert.ok(url, 'the program printed its address');

  const browser = await launchBrowser();
  cleanups.push(() => browser.close());
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(url);
  const about = windowByCaption(page, 'About');
  await about.getByRole('button', { name: 'OK' }).click();
  const login = windowByCaption(page, 'Login');
  await login.waitFor();
  await login.locator('[data-control="101"]').fill('boss');
  await login.getByRole('button', { name: 'OK' }).click();

  const notice = page.getByRole('alertdialog');
  await notice.waitFor();
  const text = await notice.textContent();
  assert.match(text, /ERROR WHILE READING FILE - Record Number 0/);
  assert.match(text, /File: .*ID\.IDX/);
  await notice.screenshot({ path: screenshotPath('fatal-notice.png') });
  assert.equal(await exited, 1);
  assert.match(out, /\n {2}ERROR WHILE READING FILE - Record Number 0\n {2}File: .*ID\.IDX\n/);
  // The page does not call a program that has ended.
  await page.waitForTimeout(1500);
  const line = await page.locator('#connection').textContent();
  assert.doesNotMatch(line, /Trying again/);
  assert.equal(await page.evaluate(() => document.body.dataset.connection), 'failed');
});
