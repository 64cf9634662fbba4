import { startProgram, launchBrowser, windowByCaption } from './harness.mjs';
const program = await startProgram(process.env.KORVANE_FIXTURE);
const browser = await launchBrowser();
const page = await browser.context.newPage();
await page.addInitScript(() => {
  const b = { rows: [] };
  window.b = b;
  document.addEventListener('keydown', (e) => {
    const row = { t0: e.timeStamp, h0: performance.now() }; b.rows.push(row); b.cur = row;
    requestAnimationFrame(() => { row.raf = performance.now() - row.t0; });
  }, true);
  window.addEventListener('keydown', () => { b.cur.h1 = performance.now() - b.cur.t0; });
  const R = WebSocket;
  window.WebSocket = class extends R { constructor(...a) { super(...a); this.addEventListener('message', () => { if (b.cur && !b.cur.msg) b.cur.msg = performance.now() - b.cur.t0; }); } };
});
await page.goto(program.url);
await page.locator('.window.main').waitFor();
await page.keyboard.press('F2');
await windowByCaption(page, 'Customer').waitFor();
await page.keyboard.press('Tab');
await page.waitForTimeout(200);
await page.evaluate(() => { window.b.rows = []; window.b.loaf = []; new PerformanceObserver((l) => { for (const e of l.getEntries()) window.b.loaf.push([e.startTime, e.duration, e.renderStart - e.startTime, e.styleAndLayoutStart - e.renderStart, e.startTime + e.duration - e.styleAndLayoutStart, (e.scripts || []).map((s) => s.invoker + ':' + s.duration.toFixed(1)).join(',')]); }).observe({ type: 'long-animation-frame', buffered: false }); });
const cdp = await page.context().newCDPSession(page);
const events = [];
cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
await cdp.send('Tracing.start', { categories: 'devtools.timeline,blink,toplevel', transferMode: 'ReportEvents' });
for (let i = 0; i < 20; i++) { await page.keyboard.press('a'); await page.waitForTimeout(40); }
await cdp.send('Tracing.end'); await done;
const sums = new Map();
for (const e of events) { if (e.ph !== 'X' || !e.dur) continue; const k = e.name; const v = sums.get(k) ?? [0, 0]; v[0] += e.dur; v[1]++; sums.set(k, v); }
console.log([...sums].sort((a, b) => b[1][0] - a[1][0]).slice(0, 30).map(([k, [d, n]]) => `${(d / 1000).toFixed(1)}ms x${n} ${k}`).join('\n'));
const rows = await page.evaluate(() => window.b.rows);
const loaf = await page.evaluate(() => window.b.loaf);
for (const l of loaf.slice(0, 12)) console.log('loaf', l.map((x) => (typeof x === 'number' ? x.toFixed(1) : x)).join(' '));
for (const r of rows) console.log(['h1', 'raf', 'msg'].map((k) => `${k}=${(r[k] ?? -1).toFixed(1)}`).join(' '));
await browser.close(); await program.stop();
