// Thumbnail loading: a busy server is asked again after Retry-After, a refused token ends the page, and one
// address is fetched once however many cells ask for it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { retryDelayMs, ThumbLoader } from '../../src/thumbs.ts';
import { FakeClock } from './fake_clock.ts';

const flush = () => new Promise((resolve) => setImmediate(resolve));

function answer(status: number, headers: Record<string, string> = {}): Response {
  return new Response(status === 200 ? new Uint8Array([0xff, 0xd8, 0xff]) : 'busy', { status, headers });
}

test('a 503 is retried after its Retry-After', async () => {
  const clock = new FakeClock();
  const answers = [answer(503, { 'Retry-After': '3' }), answer(200)];
  const asked: string[] = [];
  const loader = new ThumbLoader(async (url) => { asked.push(url); return answers.shift() as Response; }, () => assert.fail(), clock);
  const loading = loader.load('/pick/api/thumb?id=1');
  await flush();
  assert.equal(asked.length, 1);
  assert.deepEqual(clock.pendingDelays(), [3000]);
  clock.advance(2999);
  await flush();
  assert.equal(asked.length, 1);
  clock.advance(1);
  const url = await loading;
  assert.equal(asked.length, 2);
  assert.match(url ?? '', /^blob:/);
});

test('403 and 429 report a refused link; other failures give no picture', async () => {
  const cases: [number, boolean][] = [[403, true], [429, true], [404, false], [500, false]];
  for (const [status, refused] of cases) {
    let refusals = 0;
    const loader = new ThumbLoader(async () => answer(status), () => refusals++, new FakeClock());
    assert.equal(await loader.load('/t'), null, String(status));
    assert.equal(refusals, refused ? 1 : 0, String(status));
  }
});

test('one address is fetched once and kept', async () => {
  let fetched = 0;
  const loader = new ThumbLoader(async () => { fetched++; return answer(200); }, () => {}, new FakeClock());
  const [a, b] = await Promise.all([loader.load('/t?id=1'), loader.load('/t?id=1')]);
  assert.equal(a, b);
  assert.equal(await loader.load('/t?id=1'), a);
  assert.equal(fetched, 1);
  assert.deepEqual(loader.requested, ['/t?id=1']);
});

test('Retry-After is read in seconds, with a default for anything else', () => {
  const cases: [string | null, number][] = [['5', 5000], [' 0 ', 0], [null, 2000], ['soon', 2000], ['-1', 2000]];
  for (const [header, ms] of cases) assert.equal(retryDelayMs(header), ms, String(header));
});
