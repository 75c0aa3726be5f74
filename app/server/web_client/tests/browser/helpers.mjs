// Waiting for what a user would wait for: a database row to change, a thumbnail to show.
import assert from 'node:assert/strict';

// Polls `read` until `check` holds for its value; fails with the last value after `ms`.
export async function eventually(read, check, what, ms = 10000) {
  const end = Date.now() + ms;
  let value;
  for (;;) {
    value = await read();
    if (check(value)) return value;
    if (Date.now() > end) assert.fail(`${what}: still ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export async function photoRow(harness, id) {
  return (await harness.state()).photos.find((photo) => photo.id === id);
}

export function rowEventually(harness, id, check, what) {
  return eventually(() => photoRow(harness, id), check, what);
}

export function cell(page, id) {
  return page.locator(`.cell[data-photo-id="${id}"]`);
}

// Waits until every cell on screen shows its decoded thumbnail; on a timeout, names the pictures still
// missing.
export async function thumbnailsShown(page, timeout = 20000) {
  await page.waitForFunction(() => {
    const pictures = [...document.querySelectorAll('.cell img')];
    return pictures.length > 0 && pictures.every((img) => img.complete && img.naturalWidth > 0);
  }, null, { timeout }).catch(async (error) => {
    const missing = await page.evaluate(() => [...document.querySelectorAll('.cell img')]
      .filter((img) => !(img.complete && img.naturalWidth > 0))
      .map((img) => `${img.getAttribute('src') ?? '(no address)'}${img.complete ? ' (failed)' : ' (loading)'}`));
    throw new Error(`${missing.length} thumbnails not shown: ${missing.slice(0, 5).join('; ')}: ${error.message}`);
  });
}
