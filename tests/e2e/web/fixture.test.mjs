// The browser display with a program that has a menu, a status line, a form with every
// control kind, a message box and text viewers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, fixtureBinary, launchBrowser, screenshotPath, windowByCaption } from './harness.mjs';

let program;
let browser;
let page;

before(async () => {
  program = await startProgram(fixtureBinary());
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.setDefaultTimeout(10000);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.error('page console:', m.text()); });
  await page.goto(program.url);
  await page.locator('.window.main').waitFor();
});

after(async () => {
  await browser?.close();
  await program?.stop();
});

const focusedControl = () => page.evaluate(() => document.activeElement?.dataset.control ?? null);

async function expectStatus(text) {
  await page.waitForFunction(
    (want) => document.querySelector('.window.main .pane canvas')?.textContent === want, text);
}

test('a highlighted menu command shows its hint on the status line', async () => {
  await expectStatus('Ready');
  await page.locator('.menutop', { hasText: 'File' }).click();
  const item = page.locator('.menupopup .menuitem', { hasText: 'Customer' });
  await item.hover();
  await expectStatus('Enter or change a customer');
  assert.equal(await page.locator('.menupopup .menuitem.gray').count(), 1, 'the gray item is shown gray');
  await page.locator('.menupopup .menuitem', { hasText: 'Exit' }).hover();
  await expectStatus('Leave the program');
  await page.screenshot({ path: screenshotPath('main-window-menu.png') });
  await page.keyboard.press('Escape');
  await page.locator('.menupopup').waitFor({ state: 'detached' });
  await expectStatus('Ready');
  // From the keyboard: Alt and the underlined letter, then an arrow (the mouse out of the way).
  await page.mouse.move(700, 700);
  await page.keyboard.press('Alt+f');
  await page.locator('.menupopup').waitFor();
  await expectStatus('Enter or change a customer');
  await page.keyboard.press('ArrowDown');
  await expectStatus('Show the notes in a window');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await expectStatus('Ready');
});

test('a field that fails its picture gets the focus back; a reload finds the dialog as it was', async () => {
  await page.keyboard.press('F2'); // the accelerator of File, Customer
  const dlg = windowByCaption(page, 'Customer');
  await dlg.waitFor();
  await page.waitForFunction(() => document.activeElement?.dataset.control === '101');
  // The code takes digits only.
  await page.keyboard.type('1a2');
  await page.waitForFunction(() => document.activeElement?.value === '12');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.activeElement?.dataset.control === '102');
  await page.keyboard.type('smith');
  await page.waitForFunction(() => document.activeElement?.value === 'SMITH');
  // The phone wants all seven digits; its dash comes by itself.
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.activeElement?.dataset.control === '103');
  await page.keyboard.type('5551');
  await page.waitForFunction(() => document.activeElement?.value === '555-1');
  await dlg.locator('.check', { hasText: 'Taxable' }).click();
  await dlg.locator('.radio', { hasText: 'Wholesale' }).click();
  await dlg.locator('.list .line', { hasText: 'Hinge' }).click();
  await dlg.locator('select').selectOption({ label: 'Repair shop' });
  await page.waitForFunction(() => document.querySelector('.radio.checked')?.textContent.includes('Wholesale'));
  await dlg.screenshot({ path: screenshotPath('customer-dialog.png') });

  await page.keyboard.press('Enter'); // OK: the phone number is not whole
  await page.waitForFunction(() => document.activeElement?.dataset.control === '103');
  assert.equal(await dlg.count(), 1, 'the dialog stays open');

  await page.reload();
  const again = windowByCaption(page, 'Customer');
  await again.waitFor();
  assert.equal(await again.locator('[data-control="101"]').inputValue(), '12');
  assert.equal(await again.locator('[data-control="102"]').inputValue(), 'SMITH');
  assert.equal(await again.locator('[data-control="103"]').inputValue(), '555-1');
  assert.equal(await again.locator('.check.checked').count(), 0, 'Taxable was switched off');
  assert.match(await again.locator('.radio.checked').textContent(), /Wholesale/);
  assert.match(await again.locator('.list .line.selected').textContent(), /Hinge/);
  assert.equal(await again.locator('select').evaluate((s) => s.options[s.selectedIndex]?.text), 'Repair shop');
  await page.waitForFunction(() => document.activeElement?.dataset.control === '103');
  assert.equal(await focusedControl(), '103');
});

test('the message box is answered and the program goes on', async () => {
  const dlg = windowByCaption(page, 'Customer');
  await dlg.locator('[data-control="103"]').fill('5551234');
  await page.waitForFunction(() => document.querySelector('[data-control="103"]')?.value === '555-1234');
  await page.keyboard.press('Enter');
  const box = page.locator('.window.message');
  await box.waitFor();
  assert.match(await box.locator('.msgtext').textContent(), /Save customer SMITH\?/);
  await box.screenshot({ path: screenshotPath('message-box.png') });
  await page.locator('.window.dialog').waitFor({ state: 'detached' });
  await box.getByRole('button', { name: 'Yes' }).click();
  await box.waitFor({ state: 'detached' });
  await expectStatus('Customer 12 saved');
});

test('Alt and a letter, arrows in a radio group and a list, from the keyboard', async () => {
  await page.keyboard.press('F2');
  const dlg = windowByCaption(page, 'Customer');
  await dlg.waitFor();
  const checked = () => page.evaluate(() => document.querySelector('.radio.checked')?.textContent);
  const focused = () => page.evaluate(() => document.activeElement?.dataset.control);
  await page.keyboard.press('Alt+w');
  await page.waitForFunction(() => document.querySelector('.radio.checked')?.textContent === 'Wholesale');
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => document.querySelector('.radio.checked')?.textContent === 'Retail');
  assert.equal(await checked(), 'Retail');
  assert.equal(await focused(), '105');
  // A label's letter moves to the field after it.
  await page.keyboard.press('Alt+n');
  await page.waitForFunction(() => document.activeElement?.dataset.control === '102');
  // The list is sorted; arrows move its selection.
  await dlg.locator('.list .line', { hasText: 'Bolt' }).click();
  await page.waitForFunction(() => document.querySelector('.list .line.selected')?.textContent.includes('Bolt'));
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => document.querySelector('.list .line.selected')?.textContent.includes('Hinge'));
  await page.keyboard.press('End');
  await page.waitForFunction(() => document.querySelector('.list .line.selected')?.textContent.includes('Lamp'));
  await page.keyboard.press('Escape');
  await dlg.waitFor({ state: 'detached' });
});

test('Escape cancels a dialog, several viewers stay open at once, one page at a time', async () => {
  await page.keyboard.press('F2');
  const dlg = windowByCaption(page, 'Customer');
  await dlg.waitFor();
  await page.keyboard.press('Escape');
  await dlg.waitFor({ state: 'detached' });
  await expectStatus('Cancelled');

  for (let i = 0; i < 2; i++) {
    await page.locator('.menutop', { hasText: 'File' }).click();
    await page.locator('.menupopup .menuitem', { hasText: 'Notes' }).click();
  }
  await windowByCaption(page, 'NOTES2.TXT').waitFor();
  assert.equal(await page.locator('.window.viewer').count(), 2);
  assert.match(await windowByCaption(page, 'NOTES1.TXT').locator('canvas').textContent(), /Note 1\.1/);
  await page.screenshot({ path: screenshotPath('viewers.png') });
  await windowByCaption(page, 'NOTES2.TXT').locator('.close').click();
  await windowByCaption(page, 'NOTES2.TXT').waitFor({ state: 'detached' });

  // A second page takes over; the first says so and stops.
  const second = await browser.context.newPage();
  await second.goto(program.base);
  await windowByCaption(second, 'NOTES1.TXT').waitFor();
  await page.waitForFunction(() => document.body.dataset.connection === 'replaced');
  assert.match(await page.locator('#connection').textContent(), /another window/);
  await second.close();
});

test('a print notice names the job; the notices stack above the status line and go by themselves', async () => {
  // The page of the test before was replaced: a page of its own, with a clock the test runs.
  const page = await browser.context.newPage();
  await page.clock.install();
  await page.goto(program.base);
  await page.locator('.window.main').waitFor();
  const print = async () => {
    await page.locator('.menutop', { hasText: 'File' }).click();
    await page.locator('.menupopup .menuitem', { hasText: 'Print' }).click();
  };
  for (let i = 0; i < 4; i++) await print();
  await page.waitForFunction(() => document.querySelector('#notes')?.textContent.includes('Invoice 4'));
  const notes = page.locator('#notes .printed');
  assert.equal(await notes.count(), 3, 'the oldest gave way');
  assert.match(await notes.last().textContent(), /Printed Invoice 4 \(Invoice Printing\), 1 page\./);
  const href = await notes.last().locator('a').getAttribute('href');
  const pdf = await page.request.get(new URL(href, program.base).href);
  assert.equal(pdf.status(), 200);
  assert.match((await pdf.body()).subarray(0, 5).toString(), /%PDF-/);
  const [stack, status] = await Promise.all(['#notes', '.window.main > .body > .pane'].map((s) => page.locator(s).evaluate((el) => el.getBoundingClientRect().toJSON())));
  assert.ok(stack.bottom <= status.top, `the notices end at ${stack.bottom}, the status line starts at ${status.top}`);
  await page.screenshot({ path: screenshotPath('print-notices.png') });
  await page.clock.fastForward(25000);
  await page.waitForFunction(() => document.querySelectorAll('#notes .printed').length === 0);
  await page.close();
});
