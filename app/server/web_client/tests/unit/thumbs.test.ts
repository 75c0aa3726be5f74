// Thumbnails: the image element loads them; a failed one is looked at: a busy server is asked again after
// Retry-After, a refused token ends the page, anything else leaves the cell without a picture.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { retryDelayMs, ThumbLoader } from '../../src/thumbs.ts';
import { FakeClock } from './fake_clock.ts';

const flush = () => new Promise((resolve) => setImmediate(resolve));

// What the loader uses of an image element.
class FakeImage {
  onerror: (() => void) | null = null;
  private source: string | null = null;
  loads: string[] = [];
  get src(): string { return this.source ?? ''; }
  set src(url: string) { this.source = url; this.loads.push(url); }
  getAttribute(): string | null { return this.source; }
  removeAttribute(): void { this.source = null; }
  fail(): void { this.onerror?.(); }
}

function answer(status: number, headers: Record<string, string> = {}): Response {
  return new Response('x', { status, headers });
}

function loaderWith(answers: Response[], clock = new FakeClock()) {
  const asked: string[] = [];
  let refusals = 0;
  const loader = new ThumbLoader(async (url) => { asked.push(url); return answers.shift() ?? answer(200); },
    () => refusals++, clock);
  return { loader, asked, clock, refusals: () => refusals };
}

test('the image element itself asks for the thumbnail; nothing else is fetched while it loads', () => {
  const { loader, asked } = loaderWith([]);
  const img = new FakeImage();
  loader.show(img as unknown as HTMLImageElement, '/pick/api/thumb?id=1');
  assert.deepEqual(img.loads, ['/pick/api/thumb?id=1']);
  assert.deepEqual(asked, []);
});

test('a thumbnail refused with 503 loads again after Retry-After', async () => {
  const { loader, asked, clock } = loaderWith([answer(503, { 'Retry-After': '3' })]);
  const img = new FakeImage();
  loader.show(img as unknown as HTMLImageElement, '/t?id=1');
  img.fail();
  await flush();
  assert.deepEqual(asked, ['/t?id=1'], 'the failure is looked at once');
  assert.deepEqual(clock.pendingDelays(), [3000]);
  clock.advance(2999);
  assert.equal(img.loads.length, 1);
  clock.advance(1);
  assert.deepEqual(img.loads, ['/t?id=1', '/t?id=1']);
});

test('a cell that moved on to another photo is not reloaded with the old one', async () => {
  const { loader, clock } = loaderWith([answer(503, { 'Retry-After': '1' })]);
  const img = new FakeImage();
  loader.show(img as unknown as HTMLImageElement, '/t?id=1');
  img.fail();
  await flush();
  loader.show(img as unknown as HTMLImageElement, '/t?id=2');
  clock.advance(1000);
  assert.deepEqual(img.loads, ['/t?id=1', '/t?id=2']);
});

test('403 and 429 report a refused link; other failures do nothing more', async () => {
  const cases: [number, boolean][] = [[403, true], [429, true], [404, false], [500, false]];
  for (const [status, refused] of cases) {
    const { loader, clock, refusals } = loaderWith([answer(status)]);
    const img = new FakeImage();
    loader.show(img as unknown as HTMLImageElement, '/t');
    img.fail();
    await flush();
    assert.equal(refusals(), refused ? 1 : 0, String(status));
    assert.deepEqual(clock.pendingDelays(), [], String(status));
    assert.equal(img.loads.length, 1, String(status));
  }
});

test('Retry-After is read in seconds, with a default for anything else', () => {
  const cases: [string | null, number][] = [['5', 5000], [' 0 ', 0], [null, 2000], ['soon', 2000], ['-1', 2000]];
  for (const [header, ms] of cases) assert.equal(retryDelayMs(header), ms, String(header));
});
