// The real program's main window in the browser: a highlighted menu command shows its hint on
// the status line, and a real form gives the focus back to a field that fails its picture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openProgramPage, screenshotPath, windowByCaption } from './harness.mjs';

let opened;
let page;

before(async () => {
  opened = await openProgramPage();
  ({ page } = opened);
});

after(async () => {
  await opened?.close();
});

async function expectStatusHolds(text) {
  await page.waitForFunction(
    (want) => document.querySelector('.window.main .pane canvas')?.textContent.includes(want), text);
}

// The status line is drawn over in place: its canvas holds every text drawn since it was
// last cleared, so a new hint is found by its own words.
test('a highlighted command of the main menu shows its hint on the status line', async () => {
  await page.locator('.menutop', { hasText: 'Sales' }).click();
  await page.locator('.menupopup .menuitem', { hasText: /^\s*Invoice/ }).hover();
  await expectStatusHolds('Creat a new customer invoice');
  await page.locator('.menupopup .menuitem', { hasText: 'Ship Order' }).hover();
  await expectStatusHolds('Ship items from an outstanding customer sales order');
  await page.keyboard.press('Escape');
  await page.locator('.menupopup').waitFor({ state: 'detached' });

  // A command in a cascade: Reports, AR, Revenue Report, by the mouse.
  await page.locator('.menutop', { hasText: 'Reports' }).click();
  await page.locator('.menupopup .menuitem', { hasText: /^\s*AR/ }).hover();
  await page.locator('.menupopup .menuitem', { hasText: 'Revenue Report' }).hover();
  await expectStatusHolds('Print a report of the monetary receipts for a given period of time');
  assert.equal(await page.locator('.menupopup').count(), 2, 'the cascade opens beside its popup');
  await page.screenshot({ path: screenshotPath('korvane-menu.png') });
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.menupopup').count(), 1, 'Escape closes the cascade first');
  await page.keyboard.press('Escape');
  await page.locator('.menupopup').waitFor({ state: 'detached' });

  // From the keyboard: Alt+O, down to Customization, right into it.
  await page.mouse.move(700, 700);
  await page.keyboard.press('Alt+o');
  await page.locator('.menupopup').waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.match(await page.locator('.menupopup .menuitem.active').textContent(), /Customization/);
  await page.keyboard.press('ArrowRight');
  await expectStatusHolds('Customize Korvane for your company');
  await page.keyboard.press('ArrowDown');
  await expectStatusHolds('Edit the invoice disclaimer lines');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.locator('.menupopup').count(), 1, 'ArrowLeft leaves the cascade');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.locator('.menupopup').waitFor({ state: 'detached' });
});

test('Company Information keeps a phone number that fails its picture and focuses it', async () => {
  await page.locator('.menutop', { hasText: 'Options' }).click();
  await page.locator('.menupopup .menuitem', { hasText: 'Customization' }).hover();
  await page.locator('.menupopup .menuitem', { hasText: 'Company Information' }).click();
  const dlg = windowByCaption(page, 'Company Information');
  await dlg.waitFor();
  const phone = dlg.locator('[data-control="107"]');
  await phone.click();
  await page.keyboard.type('555');
  await page.waitForFunction(() => document.querySelector('[data-control="107"]')?.value.startsWith('555'));
  await dlg.locator('[data-control="101"]').click();
  await page.waitForFunction(() => document.activeElement?.dataset.control === '101');
  await page.keyboard.press('Enter'); // OK: the phone number is not whole
  await page.waitForFunction(() => document.activeElement?.dataset.control === '107');
  assert.equal(await dlg.count(), 1, 'the dialog stays open');
  await dlg.screenshot({ path: screenshotPath('company-dialog.png') });
  await page.keyboard.press('Escape');
  await dlg.waitFor({ state: 'detached' });
});
