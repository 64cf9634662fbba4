// The real program in the browser: the About box at start, the main window, and the door
// shut to anyone without the token.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startProgram, programBinary, launchBrowser, screenshotPath, windowByCaption } from './harness.mjs';

let program;
let browser;

before(async () => {
  program = await startProgram(programBinary());
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await program?.stop();
});

test('the About box shows the version and OK closes it', async () => {
  const page = await browser.context.newPage();
  await page.goto(program.url);
  const about = windowByCaption(page, 'About');
  await about.waitFor();
  await assert.doesNotReject(about.getByText('Version 4.00').waitFor());
  await about.screenshot({ path: screenshotPath('about-dialog.png') });
  await about.getByRole('button', { name: 'OK' }).click();
  await about.waitFor({ state: 'detached' });
  const main = page.locator('.window.main');
  await main.waitFor();
  assert.match(await main.locator('.title .caption').textContent(), /Korvane 4\.00/);
  await main.screenshot({ path: screenshotPath('main-window.png') });

  // F1 opens the help window, Escape closes it.
  await page.keyboard.press('F1');
  const help = page.locator('.window.help');
  await help.waitFor();
  assert.ok((await help.locator('.title .caption').textContent()).length > 0, 'the topic has a title');
  await help.screenshot({ path: screenshotPath('help-window.png') });
  await page.keyboard.press('Escape');
  await help.waitFor({ state: 'detached' });
  await page.close();
});

function request(url, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, { headers }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('error', reject);
  });
}

test('without the token the page, its files and the WebSocket are refused', async () => {
  const wrong = program.token.replace(/.$/, (c) => (c === '0' ? '1' : '0'));
  for (const target of ['', 'index.html', 'app/main.js', `?token=${wrong}`, '?token=']) {
    const res = await request(program.base + target);
    assert.equal(res.status, 403, `GET /${target}`);
    assert.equal(res.headers['set-cookie'], undefined, `GET /${target} sets no cookie`);
  }
  const socket = await request(`${program.base}ws`, {
    Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', Origin: program.base.replace(/\/$/, ''),
  });
  assert.equal(socket.status, 403);

  // In a browser that holds no cookie: the refusal, and no screen.
  await browser.context.clearCookies();
  const page = await browser.context.newPage();
  const res = await page.goto(program.base);
  assert.equal(res.status(), 403);
  assert.match(await page.textContent('body'), /refused/);
  assert.equal(await page.locator('.window').count(), 0);
  await page.close();
});

test('the token buys a cookie that is HttpOnly and SameSite=Strict, with strict headers', async () => {
  const res = await request(program.url);
  assert.equal(res.status, 303);
  const cookie = res.headers['set-cookie']?.[0] ?? '';
  assert.match(cookie, /HttpOnly/);
  assert.match(cookie, /SameSite=Strict/);
  assert.equal(res.headers.location, '/');
  const page = await request(program.base, { Cookie: cookie.split(';')[0] });
  assert.equal(page.status, 200);
  assert.equal(page.headers['x-frame-options'], 'DENY');
  assert.equal(page.headers['x-content-type-options'], 'nosniff');
  assert.match(page.headers['content-security-policy'], /script-src 'self'/);
  assert.match(page.headers['content-security-policy'], /frame-ancestors 'none'/);
  assert.doesNotMatch(page.headers['content-security-policy'], /unsafe/);
  // A WebSocket from another origin is refused even with the cookie.
  const foreign = await request(`${program.base}ws`, {
    Cookie: cookie.split(';')[0], Connection: 'Upgrade', Upgrade: 'websocket',
    'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
    Origin: 'http://evil.example',
  });
  assert.equal(foreign.status, 403);
  // Nothing outside the page's own files, whatever the path says.
  for (const target of ['../CMakeLists.txt', '%2e%2e/CMakeLists.txt', 'print/1', 'print/../../etc/passwd', 'help/x']) {
    const r = await request(program.base + target, { Cookie: cookie.split(';')[0] });
    assert.equal(r.status, 404, `GET /${target}`);
  }
});

test('Alt+X ends the program and the page says so', async () => {
  await browser.context.clearCookies();
  const page = await browser.context.newPage();
  await page.goto(program.url);
  await page.locator('.window.main').waitFor();
  if (await windowByCaption(page, 'About').count()) await page.keyboard.press('Enter');
  await windowByCaption(page, 'About').waitFor({ state: 'detached' });
  await page.keyboard.press('Alt+x');
  assert.equal(await program.exited, 0);
  await page.waitForFunction(() => document.body.dataset.connection === 'ended');
  assert.match(await page.locator('#connection').textContent(), /has ended/);
  await page.close();
});
