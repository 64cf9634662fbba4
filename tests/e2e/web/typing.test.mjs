// The real program typed at as a clerk and a scanner type, 5 ms a key: every key lands where
// a desktop dialog puts it, and the files hold what was typed. Also the report viewer, moving
// windows, and the help window beside its dialog. At 1366x768, as a store's screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { openProgramPage, screenshotPath, windowByCaption } from './harness.mjs';

let opened;
let program;
let page;

before(async () => {
  opened = await openProgramPage({ width: 1366, height: 768 });
  ({ program, page } = opened);
});

after(async () => {
  await opened?.close();
});

// Texts typed at 5 ms a key and named keys ({ key: 'Tab' }) pressed between them, without a
// pause to wait for the program.
async function typeKeys(...items) {
  for (const item of items) {
    if (typeof item === 'string') await page.keyboard.type(item, { delay: 5 });
    else await page.keyboard.press(item.key);
  }
}
const TAB = { key: 'Tab' };
const ENTER = { key: 'Enter' };

// The program has answered everything the page sent.
const settled = () => page.waitForFunction(() => (document.body.dataset.ack ?? '0') === (document.body.dataset.sent ?? '0'));

async function menu(...captions) {
  await page.locator('.menutop', { hasText: captions[0] }).click();
  for (const caption of captions.slice(1, -1)) {
    await page.locator('.menupopup .menuitem', { hasText: caption }).first().hover();
  }
  await page.locator('.menupopup .menuitem', { hasText: captions[captions.length - 1] }).last().click();
}

// KVINFO.DAT in the data directory: a text field, or a float, at its offset.
function config() {
  const bytes = readFileSync(path.join(program.dir, 'KVINFO.DAT'));
  return {
    text: (offset, size) => bytes.subarray(offset, offset + size).toString('latin1').replace(/\0.*$/s, ''),
    float: (offset) => bytes.readFloatLE(offset),
  };
}

const boxOf = (locator) => locator.evaluate((el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

test('five fields and a phone number typed without pauses land in their fields, five times over', async () => {
  for (let run = 1; run <= 5; run++) {
    await menu('Options', 'Customization', 'Company Information');
    const dlg = windowByCaption(page, 'Company Information');
    await dlg.waitFor();
    // The name is selected as the dialog opens: typing replaces the last run's.
    await typeKeys(`Alpha${run}`, TAB, `Bravo${run}`, TAB, `Charlie${run}`, TAB, `Delta${run}`, TAB,
      `Echo${run}`, TAB, `0410${run}`, TAB, '2075551234', ENTER);
    await dlg.waitFor({ state: 'detached' });
    await settled();
    const c = config();
    assert.deepEqual(
      [c.text(4, 37), c.text(41, 37), c.text(78, 37), c.text(115, 21), c.text(136, 21), c.text(157, 11), c.text(168, 13)],
      [`ALPHA${run}`, `BRAVO${run}`, `CHARLIE${run}`, `Delta${run}`, `Echo${run}`, `0410${run}`, '207-555-1234'],
      `run ${run}`);
  }
});

test('a number field is selected when it gets the focus; typing replaces it', async () => {
  await menu('Options', 'Customization', 'Default Values');
  const dlg = windowByCaption(page, 'Defaults & Options');
  await dlg.waitFor();
  await typeKeys('8.25', TAB, '5', ENTER);
  await dlg.waitFor({ state: 'detached' });
  await settled();
  assert.equal(config().float(460), 8.25, 'local tax rate');
  assert.equal(config().float(464), 5, 'GST rate');
});

test('Enter in the notes breaks the line where the caret is', async () => {
  await menu('Options', 'Customization', 'Service Order Defaults');
  const dlg = windowByCaption(page, 'Service Order Defaults');
  await dlg.waitFor();
  await dlg.locator('[data-control="104"]').click();
  await typeKeys('AlphaCharlie');
  for (let i = 0; i < 7; i++) await page.keyboard.press('ArrowLeft');
  await typeKeys(ENTER, 'Bravo');
  await settled();
  assert.equal(await dlg.locator('[data-control="104"]').inputValue(), 'Alpha\nBravoCharlie');
  await dlg.getByRole('button', { name: 'OK' }).click();
  await dlg.waitFor({ state: 'detached' });
  await settled();
  assert.equal(config().text(684, 181), 'Alpha\nBravoCharlie');
});

test('the clipboard keys copy, cut and paste in the fields', async () => {
  await menu('Options', 'Customization', 'Company Information');
  const dlg = windowByCaption(page, 'Company Information');
  await dlg.waitFor();
  // The name is selected: copy it, paste it over the street; cut the second address line
  // and put it into the city.
  await page.keyboard.press('Control+c');
  await typeKeys(TAB, { key: 'Control+v' }, TAB, { key: 'Control+x' }, TAB, { key: 'Shift+Insert' }, ENTER);
  await dlg.waitFor({ state: 'detached' });
  await settled();
  const c = config();
  assert.deepEqual([c.text(41, 37), c.text(78, 37), c.text(115, 21)], ['ALPHA5', '', 'CHARLIE5']);
});

test('N answers No in a Yes/No box; the date range is typed as the picture has it', async () => {
  const missing = path.join(program.dir, 'NEWDATA');
  await menu('Options', 'Data Location');
  const dlg = windowByCaption(page, 'Data Location Entry');
  await dlg.waitFor();
  await typeKeys(missing, ENTER);
  const box = page.locator('.window.message');
  await box.waitFor();
  assert.match(await box.locator('.msgtext').textContent(), /does not exist/);
  await page.keyboard.press('n');
  await box.waitFor({ state: 'detached' });
  await dlg.waitFor();
  assert.equal(existsSync(missing), false, 'No creates nothing');
  await page.keyboard.press('Escape');
  await dlg.waitFor({ state: 'detached' });
});

test('a 132-column report in a viewer named after it, read to its last column', async () => {
  await menu('Reports', 'AR', 'Revenue Report');
  const range = windowByCaption(page, 'Date Range Entry');
  await range.waitFor();
  await typeKeys('01152026', TAB, '01312026', ENTER);
  const output = windowByCaption(page, 'Output Destination');
  await output.waitFor();
  await typeKeys('s', ENTER); // the radio has the focus: S is Screen
  const viewer = windowByCaption(page, 'Revenue Report');
  await viewer.waitFor();
  await settled();
  const canvas = viewer.locator('canvas');
  assert.match(await canvas.textContent(), /Sales Revenue Report for 01\/15\/2026 to 01\/31\/2026/);
  assert.equal(await page.locator('.window.viewer .caption', { hasText: 'TMP' }).count(), 0);
  // Across: a bar at the bottom, and End brings the last column into the window.
  const bar = viewer.locator('.hscroll');
  await bar.waitFor();
  const lastColumnShown = async () => {
    const { pos, width } = await viewer.evaluate((el) => ({
      pos: Number(el.querySelector('.hscroll').dataset.pos),
      width: el.querySelector('.pane').clientWidth - el.querySelector('.vscroll').offsetWidth,
    }));
    return Math.floor((pos + width) / 8); // Courier New at 16 px: 8 px a column
  };
  assert.ok(await lastColumnShown() < 132, 'the viewer opens too narrow for the whole line');
  await page.keyboard.press('End');
  await settled();
  assert.ok(await lastColumnShown() >= 132, 'End shows column 132');
  await viewer.screenshot({ path: screenshotPath('report-viewer-end.png') });
  await page.keyboard.press('Home');

  // Maximized, it fills the page below the menu and shows the whole line at once.
  await viewer.locator('.maximize').click();
  await page.waitForFunction(() => document.querySelector('.window.viewer.maximized'));
  await settled();
  const full = await boxOf(viewer);
  assert.ok(full.w >= 1360 && full.h >= 700, `maximized ${JSON.stringify(full)}`);
  assert.ok(await lastColumnShown() >= 132);
  await page.screenshot({ path: screenshotPath('report-viewer-maximized.png') });
  await viewer.locator('.maximize').click();
  await page.waitForFunction(() => !document.querySelector('.window.viewer.maximized'));

  // Moved by its caption and made wider by its corner; the program keeps both.
  const before = await boxOf(viewer);
  const title = viewer.locator('.title .caption');
  const t = await boxOf(title);
  await page.mouse.move(t.x + 20, t.y + 5);
  await page.mouse.down();
  await page.mouse.move(t.x + 120, t.y + 65, { steps: 4 });
  await page.mouse.up();
  const grip = await boxOf(viewer.locator('.grip-se'));
  await page.mouse.move(grip.x + 5, grip.y + 5);
  await page.mouse.down();
  await page.mouse.move(grip.x + 305, grip.y + 5, { steps: 4 });
  await page.mouse.up();
  await settled();
  await page.reload();
  const again = windowByCaption(page, 'Revenue Report');
  await again.waitFor();
  const after = await boxOf(again);
  assert.deepEqual([after.x - before.x, after.y - before.y, after.w - before.w], [100, 60, 300]);
  await again.locator('.close').click();
  await again.waitFor({ state: 'detached' });
});

test('a drop-down choice is taken without a refusal; a file opens in the viewer', async () => {
  const name = path.join(program.dir, 'WIDE.RPT');
  writeFileSync(name, `${'x'.repeat(131)}Z\r\nlast line\r\n`);
  await menu('Options', 'File Viewer');
  const dlg = windowByCaption(page, 'Select File');
  await dlg.waitFor();
  // Each refusal flashes the active window with the class "refused".
  await page.evaluate(() => {
    let refusals = 0;
    new globalThis.MutationObserver((list) => {
      for (const m of list) if (m.target.classList?.contains('refused')) document.body.dataset.refusals = String(++refusals);
    }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });
  });
  await dlg.locator('select').selectOption({ label: 'Report Files (*.RPT)' });
  await page.waitForFunction(() => document.querySelector('.window.dialog .list')?.textContent.includes('WIDE.RPT'));
  // Two quick arrows move the choice two lines.
  await dlg.locator('select').focus();
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await settled();
  assert.equal(await dlg.locator('select').evaluate((s) => s.options[s.selectedIndex].text), 'All Files (*.*)');
  assert.equal(await page.evaluate(() => document.body.dataset.refusals), undefined, 'no refusal');
  await dlg.locator('[data-control="101"]').click();
  await typeKeys(name, ENTER);
  const viewer = windowByCaption(page, name);
  await viewer.waitFor();
  await settled();
  assert.match(await viewer.locator('canvas').textContent(), /Z last line/);
  await viewer.locator('.close').click();
  await viewer.waitFor({ state: 'detached' });
});

test('help stands beside its dialog and outlives it; Exit with help open ends cleanly', async () => {
  await menu('Options', 'Customization', 'Company Information');
  const dlg = page.locator('.window.dialog');
  await dlg.waitFor();
  await page.keyboard.press('F1');
  const help = page.locator('.window.help');
  await help.waitFor();
  assert.equal(overlaps(await boxOf(help), await boxOf(dlg)), false, 'the help window is beside the dialog');
  await page.screenshot({ path: screenshotPath('help-beside-dialog.png') });
  // Cancel while the help is open: every screen after it still describes the help window.
  await dlg.getByRole('button', { name: 'Cancel' }).click();
  await dlg.waitFor({ state: 'detached' });
  await settled();
  assert.equal(await help.count(), 1);
  await help.locator('.close').click();
  await help.waitFor({ state: 'detached' });
  // Help from the main window, then Exit while it is open.
  await page.keyboard.press('F1');
  await help.waitFor();
  await page.keyboard.press('Alt+x');
  assert.equal(await program.exited, 0);
});
