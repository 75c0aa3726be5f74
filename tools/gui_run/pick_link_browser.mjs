// A client opening the photographer's pick link in headless Chromium, as the desktop run hands it over, in
// tick mode. Each step prints a line once the page shows its outcome; the last one waits for a line from
// the desktop run on standard input first:
//   the first photo not yet ticked is ticked with the pointer           -> "ticked <photo id>"
//   "选好了", then the summary's submit, until the page shows it confirmed -> "confirmed"
//   after "invalidated": the page turns to the invalid-link view          -> "invalid link shown"
// Screenshots of each step go to --shots. Exits 0 when every step was seen.
//
//   node pick_link_browser.mjs --modules DIR --link URL --shots FOLDER
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';

import { option, playwright } from '../../app/server/web_client/tests/browser/cli_options.mjs';
import { cell, thumbnailsShown } from '../../app/server/web_client/tests/browser/helpers.mjs';

const link = option('--link');
const shots = option('--shots');
mkdirSync(shots, { recursive: true });
const lines = createInterface({ input: process.stdin })[Symbol.asyncIterator]();

async function awaitLine(expected) {
  for (;;) {
    const { value, done } = await lines.next();
    if (done) throw new Error(`the desktop run ended before "${expected}"`);
    if (value.trim() === expected) return;
  }
}

const { chromium } = playwright(option('--modules'));
// CI runs as root, where Chromium refuses its sandbox.
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
let status = 1;
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(link);
  await page.locator('.cell').first().waitFor({ timeout: 20000 });
  await thumbnailsShown(page);
  const untickedId = await page.locator('.cell').evaluateAll((cells) =>
    cells.find((c) => c.querySelector('.tick') && c.querySelector('.tick').getAttribute('aria-pressed') !== 'true')
      ?.dataset.photoId);
  if (untickedId === undefined) throw new Error('no photo in view offers a tick that is not pressed');
  await cell(page, untickedId).locator('.tick').click();
  await page.waitForFunction((id) =>
    document.querySelector(`.cell[data-photo-id="${id}"] .tick`)?.getAttribute('aria-pressed') === 'true', untickedId);
  await page.screenshot({ path: path.join(shots, 'browser_ticked.png') });
  console.log(`ticked ${untickedId}`);

  await page.locator('.done').click();
  await page.locator('.overlay.summary .submit').click();
  await page.locator('.confirmed').waitFor({ timeout: 10000 });
  await thumbnailsShown(page);
  await page.screenshot({ path: path.join(shots, 'browser_confirmed.png') });
  console.log('confirmed');

  await awaitLine('invalidated');
  await page.locator('.invalid').filter({ hasText: '链接无效或已过期' }).waitFor({ timeout: 10000 });
  await page.screenshot({ path: path.join(shots, 'browser_invalid_link.png') });
  console.log('invalid link shown');
  status = 0;
} catch (error) {
  console.error(error.stack);
} finally {
  await browser.close();
}
process.exit(status);
