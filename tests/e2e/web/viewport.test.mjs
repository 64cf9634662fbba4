// The main window fills the browser's page and follows its size, so the status line stays in
// sight on common screens.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openProgramPage, screenshotPath } from './harness.mjs';

let opened;
let page;

before(async () => {
  opened = await openProgramPage({ width: 1366, height: 768 });
  ({ page } = opened);
});

after(async () => {
  await opened?.close();
});

// The main window's box and its status line's, once the window has taken the page's width.
async function fitted(width) {
  await page.waitForFunction(
    (w) => Math.round(document.querySelector('.window.main')?.getBoundingClientRect().width) === w, width);
  return page.evaluate(() => {
    const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const main = document.querySelector('.window.main');
    const panes = main.querySelectorAll('.pane');
    return { main: box(main), status: box(panes[panes.length - 1]) };
  });
}

for (const [width, height] of [[1366, 768], [1920, 1080], [1280, 800]]) {
  test(`at ${width}x${height} the main window fills the page and its status line is in sight`, async () => {
    await page.setViewportSize({ width, height });
    const { main, status } = await fitted(width);
    assert.equal(main.left, 0);
    assert.equal(main.top, 0);
    assert.equal(Math.round(main.bottom), height);
    assert.ok(status.bottom <= height, `the status line ends at ${status.bottom}, below ${height}`);
    assert.ok(status.top > height - 60, 'the status line keeps to the bottom');
    await page.screenshot({ path: screenshotPath(`main-window-${width}x${height}.png`) });
  });
}
