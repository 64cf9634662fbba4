// The real program in the browser asks the record-file questions in the page: a file that
// cannot be opened brings "Unable to open required file." with Retry and Cancel, and Retry
// after the file is mended goes on.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, renameSync, rmdirSync, statSync } from 'node:fs';
import path from 'node:path';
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

test('a file that cannot be opened is asked about in the page, and Retry goes on', async () => {
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(program.url);
  const about = windowByCaption(page, 'About');
  await about.waitFor();
  await about.getByRole('button', { name: 'OK' }).click();
  await about.waitFor({ state: 'detached' });

  const newUser = async (id) => {
    await page.locator('.menutop', { hasText: 'User' }).click();
    await page.locator('.menupopup .menuitem', { hasText: 'New User' }).click();
    const entry = windowByCaption(page, 'User Information');
    await entry.waitFor();
    await entry.locator('[data-control="101"]').fill(id);
    await entry.getByRole('button', { name: 'OK' }).click();
    await entry.waitFor({ state: 'detached' });
  };
  const users = path.join(program.dir, 'ID.DAT');
  const usersAside = path.join(program.dir, 'ID.SAVED');
  // However long the save takes: a save that never comes is caught by the test's time limit.
  const waitForSize = async (size) => {
    while (!(existsSync(users) && statSync(users).size === size)) await new Promise((r) => setTimeout(r, 50));
    assert.equal(statSync(users).size, size);
  };
  await newUser('CLERK');
  await waitForSize(2 * 198);

  // The user file put aside and a directory in its place: it cannot be opened for writing.
  renameSync(users, usersAside);
  mkdirSync(users);
  await newUser('CASHIER');
  const question = windowByCaption(page, 'Error');
  await question.waitFor();
  await assert.doesNotReject(question.getByText('Unable to open required file.').waitFor());
  assert.equal(await question.getByRole('button', { name: 'Retry' }).count(), 1);
  assert.equal(await question.getByRole('button', { name: 'Cancel' }).count(), 1);
  await page.screenshot({ path: screenshotPath('open-failure-question.png') });

  // Mended: Retry opens it and the new user is written after CLERK.
  rmdirSync(users);
  renameSync(usersAside, users);
  await question.getByRole('button', { name: 'Retry' }).click();
  await question.waitFor({ state: 'detached' });
  await waitForSize(3 * 198);
  const bytes = readFileSync(users);
  assert.equal(bytes.subarray(198 + 4, 198 + 9).toString('latin1'), 'CLERK');
  assert.equal(bytes.subarray(2 * 198 + 4, 2 * 198 + 11).toString('latin1'), 'CASHIER');
});
