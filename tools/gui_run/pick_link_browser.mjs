// A client opening the photographer's pick link in headless Chromium, as the desktop run hands it over: the
// first photo not yet ticked is ticked with the pointer, "ticked <photo id>" is printed once the page shows it
// pressed; then, after the line "invalidated" arrives on standard input, the page must turn to the invalid-link
// view. Screenshots of both go to --shots. Exits 0 when both were seen.
//
//   node pick_link_browser.mjs --modules DIR --link URL --shots FOLDER
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';

import { option, playwright } from '../../app/server/web_client/tests/browser/cli_options.mjs';
import { thumbnailsShown } from '../../app/server/web_client/tests/browser/helpers.mjs';

const link = option('--link');
const shots = option('--shots');
mkdirSync(shots, { recursive: true });
const lines = createInterface({ input: process.stdin })[Symbol.asyncIterator]();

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
    cells.find((c) => c.querySelector('.tick')?.getAttribute('aria-pressed') !== 'true')?.dataset.photoId);
  if (untickedId === undefined) throw new Error('every photo in view is ticked already');
  const tick = page.locator(`.cell[data-photo-id="${untickedId}"] .tick`);
  await tick.click();
  await page.waitForFunction((id) =>
    document.querySelector(`.cell[data-photo-id="${id}"] .tick`)?.getAttribute('aria-pressed') === 'true', untickedId);
  await page.screenshot({ path: path.join(shots, 'browser_ticked.png') });
  console.log(`ticked ${untickedId}`);
  for (;;) {
    const { value, done } = await lines.next();
    if (done) throw new Error('the desktop run ended before invalidating the link');
    if (value.trim() === 'invalidated') break;
  }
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
