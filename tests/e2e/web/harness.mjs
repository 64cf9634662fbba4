// Starts a program on the browser display and a headless Chromium for the browser tests.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
// Screenshots go into the build folder (CTest sets KV_SCREENSHOT_DIR), never the source tree.
export const screenshotDir = process.env.KV_SCREENSHOT_DIR ?? path.join(here, 'test-results', 'screenshots');

// The machine has no network: everything that would reach out stays off.
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--font-render-hinting=none',
];

// Runs the program and waits for its first line, "Korvane is at URL".
export async function startProgram(binary, args = []) {
  const dir = mkdtempSync(path.join(tmpdir(), 'korvane-web-'));
  const proc = spawn(binary, ['--program-dir', dir, '--listen', '127.0.0.1:0', ...args], {
    cwd: dir, stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: proc.stdout });
  const first = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the program printed no address')), 10000);
    lines.once('line', (line) => { clearTimeout(timer); resolve(line); });
    proc.once('exit', (code) => reject(new Error(`the program ended (${code}) before printing its address`)));
  });
  const m = /^Korvane is at (http:\/\/[^/]+\/)\?token=([0-9A-Za-z._~-]+)$/.exec(first);
  if (!m) throw new Error(`unexpected first line: ${first}`);
  const exited = new Promise((resolve) => proc.once('exit', (code) => resolve(code)));
  return {
    url: `${m[1]}?token=${m[2]}`,
    base: m[1],
    token: m[2],
    dir,
    exited,
    async stop() {
      if (proc.exitCode === null) proc.kill('SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export function programBinary() {
  const b = process.env.KORVANE;
  if (!b) throw new Error('KORVANE names the program to test');
  return b;
}

export function fixtureBinary() {
  const b = process.env.KORVANE_FIXTURE;
  if (!b) throw new Error('KORVANE_FIXTURE names the fixture program');
  return b;
}

export async function launchBrowser() {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'korvane-chromium-'));
  const context = await chromium.launchPersistentContext(dataDir, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 1100, height: 860 },
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

export function screenshotPath(name) {
  mkdirSync(screenshotDir, { recursive: true });
  return path.join(screenshotDir, name);
}

// The page's window whose title is caption.
export function windowByCaption(page, caption) {
  return page.locator('.window').filter({ has: page.locator(':scope > .title .caption', { hasText: caption }) });
}

// The real program in a page of its own, past the About box: { program, browser, page, close }.
export async function openProgramPage(viewport = null) {
  const program = await startProgram(programBinary());
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10000);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  if (viewport) await page.setViewportSize(viewport);
  await page.goto(program.url);
  const about = windowByCaption(page, 'About');
  await about.waitFor();
  await about.getByRole('button', { name: 'OK' }).click();
  await about.waitFor({ state: 'detached' });
  await page.locator('.window.main').waitFor();
  return {
    program, browser, page,
    async close() {
      await browser.close();
      await program.stop();
    },
  };
}
