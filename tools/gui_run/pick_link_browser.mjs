// A client opening the photographer's pick link in headless Chromium, as the desktop run hands it over, in
// tick mode. Each step prints a line once the page shows its outcome; the last one waits for a line from
// the desktop run on standard input first:
//   the first photo not yet ticked is ticked with the pointer           -> "ticked <photo id>"
//   "选好了", then the summary's submit, until the page shows it confirmed -> "confirmed"
//   after "watermarked": every photo in view shows a thumbnail of a new
//   watermark revision, the first one a different picture                 -> "watermarked thumbnails shown"
//   after "invalidated": the page turns to the invalid-link view          -> "invalid link shown"
// Screenshots of each step go to --shots. Exits 0 when every step was seen. With --ports the browser reaches
// the public ports the link and the page name on the ports the app's servers listen on instead.
//
//   node pick_link_browser.mjs --modules DIR --link URL --shots FOLDER [--ports HTTP,WS]
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';

import { option, playwright } from '../../app/server/web_client/tests/browser/cli_options.mjs';
import { cell, thumbnailsShown } from '../../app/server/web_client/tests/browser/helpers.mjs';
import { parsePortsOption, publicPortsSwitch } from '../../app/server/web_client/tests/browser/pick_ports.mjs';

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

// The watermark revision each thumbnail in view was asked for with (its address's "wm").
function watermarkRevisionsInView() {
  return [...document.querySelectorAll('.cell img')].map((img) =>
    (img.src ? new URL(img.src, location.href).searchParams.get('wm') : null));
}

// A digest of the bytes the first cell's thumbnail address answers with now (FNV-1a: the page may not be a
// secure context, where the browser's own digests are missing).
async function firstThumbnailDigest() {
  const reply = await fetch(document.querySelector('.cell img').src);
  const bytes = new Uint8Array(await reply.arrayBuffer());
  let hash = 0x811c9dc5;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return `${bytes.length}:${hash}`;
}

const { chromium } = playwright(option('--modules'));
// CI runs as root, where Chromium refuses its sandbox.
const ports = option('--ports', '');
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', ...(ports ? [publicPortsSwitch(parsePortsOption(ports))] : [])],
});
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
  const revisionsBefore = await page.evaluate(watermarkRevisionsInView);
  const firstThumbnailBefore = await page.evaluate(firstThumbnailDigest);
  console.log('confirmed');

  await awaitLine('watermarked');
  // Runs in the page, so it repeats the reading above rather than calling it.
  await page.waitForFunction((before) => {
    const now = [...document.querySelectorAll('.cell img')].map((img) =>
      (img.src ? new URL(img.src, location.href).searchParams.get('wm') : null));
    return now.length > 0 && now.every((revision) => revision !== null && !before.includes(revision));
  }, revisionsBefore, { timeout: 20000 }).catch(async (error) => {
    const after = await page.evaluate(watermarkRevisionsInView);
    const distinct = (revisions) => [...new Set(revisions)].join(', ');
    throw new Error(`thumbnails kept their watermark revision (${distinct(revisionsBefore)} -> ${distinct(after)}): ${error.message}`);
  });
  // Every photo in view is watermarked anew by the server, which the sanitized build does slowly.
  await thumbnailsShown(page, 60000);
  if ((await page.evaluate(firstThumbnailDigest)) === firstThumbnailBefore) {
    throw new Error('the first photo\'s thumbnail is the same picture as before the watermark was switched on');
  }
  await page.screenshot({ path: path.join(shots, 'browser_watermarked.png') });
  console.log('watermarked thumbnails shown');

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
