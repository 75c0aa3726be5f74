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
  dataset: Record<string, string> = {};
  loads: string[] = [];
  set src(url: string) { this.loads.push(url); }
  removeAttribute(): void {}
  fail(): void { this.onerror?.(); }
}

// Frames, and the page's next tasks, run when the test says so.
class Queue {
  private due: (() => void)[] = [];
  add = (run: () => void) => { this.due.push(run); };
  run(): void {
    const due = this.due;
    this.due = [];
    for (const run of due) run();
  }
}

function answer(status: number, headers: Record<string, string> = {}): Response {
  return new Response('x', { status, headers });
}

function loaderWith(answers: Response[], clock = new FakeClock()) {
  const asked: string[] = [];
  let refusals = 0;
  const frames = new Queue();
  const tasks = new Queue();
  const loader = new ThumbLoader(async (url) => { asked.push(url); return answers.shift() ?? answer(200); },
    () => refusals++, { setTimeout: clock.setTimeout, nextFrame: frames.add, afterTask: tasks.add });
  const show = (img: FakeImage, url: string) => {
    loader.show(img as unknown as HTMLImageElement, url);
    frames.run();
  };
  return { loader, asked, clock, frames, tasks, show, refusals: () => refusals };
}

test('the image elements ask for their thumbnails after the building task or at the next frame, once', () => {
  // Which comes first once the cells are built: the page's next task, or the frame (a busy page).
  for (const first of ['task', 'frame'] as const) {
    const { loader, asked, frames, tasks } = loaderWith([]);
    const [a, b] = [new FakeImage(), new FakeImage()];
    loader.show(a as unknown as HTMLImageElement, '/pick/api/thumb?id=1');
    loader.show(b as unknown as HTMLImageElement, '/pick/api/thumb?id=2');
    assert.deepEqual(a.loads, [], `${first}: not while the cells are being built`);
    (first === 'task' ? tasks : frames).run();
    assert.deepEqual(a.loads, ['/pick/api/thumb?id=1'], first);
    assert.deepEqual(b.loads, ['/pick/api/thumb?id=2'], first);
    (first === 'task' ? frames : tasks).run();
    assert.deepEqual([a.loads, b.loads], [['/pick/api/thumb?id=1'], ['/pick/api/thumb?id=2']], `${first}: asked once`);
    assert.deepEqual(asked, [], first);
  }
});

test('a cell shown again before its thumbnail is asked for asks only for its last photo', () => {
  const { loader, frames, tasks } = loaderWith([]);
  const img = new FakeImage();
  loader.show(img as unknown as HTMLImageElement, '/t?id=1');
  loader.show(img as unknown as HTMLImageElement, '/t?id=2');
  tasks.run();
  frames.run();
  assert.deepEqual(img.loads, ['/t?id=2']);
});

test('a screen built after the last batch was asked for is asked for in its own turn', () => {
  const { loader, frames, tasks } = loaderWith([]);
  const [a, b] = [new FakeImage(), new FakeImage()];
  loader.show(a as unknown as HTMLImageElement, '/t?id=1');
  tasks.run();
  loader.show(b as unknown as HTMLImageElement, '/t?id=2');
  assert.deepEqual(b.loads, [], 'not while its cells are being built');
  frames.run();
  assert.deepEqual([a.loads, b.loads], [['/t?id=1'], ['/t?id=2']]);
});

test('a fresh screen asks for its thumbnails in the task after the frame that paints it, every one of them', () => {
  // Whether a batch of the screen before was still waiting when the fresh screen began.
  for (const earlierWaiting of [false, true]) {
    const { loader, frames, tasks } = loaderWith([]);
    const [old, a, b] = [new FakeImage(), new FakeImage(), new FakeImage()];
    if (earlierWaiting) loader.show(old as unknown as HTMLImageElement, '/t?id=0');
    loader.holdUntilPainted();
    loader.show(a as unknown as HTMLImageElement, '/t?id=1');
    loader.show(b as unknown as HTMLImageElement, '/t?id=2');
    tasks.run();
    assert.deepEqual([old.loads, a.loads, b.loads], [[], [], []], `${earlierWaiting}: not before the frame`);
    frames.run();
    assert.deepEqual([old.loads, a.loads, b.loads], [[], [], []], `${earlierWaiting}: not inside the frame`);
    tasks.run();
    assert.deepEqual([a.loads, b.loads], [['/t?id=1'], ['/t?id=2']], `${earlierWaiting}: after the paint`);
    assert.deepEqual(old.loads, earlierWaiting ? ['/t?id=0'] : [], `${earlierWaiting}: the waiting one too`);
    frames.run();
    tasks.run();
    assert.equal(a.loads.length + b.loads.length, 2, `${earlierWaiting}: asked once`);
    // The cells built after that screen (scrolling) ask as soon as their building task is done again.
    const later = new FakeImage();
    loader.show(later as unknown as HTMLImageElement, '/t?id=3');
    tasks.run();
    assert.deepEqual(later.loads, ['/t?id=3'], `${earlierWaiting}: a later screen is not held`);
  }
});

test('a thumbnail refused with 503 or 429 loads again after Retry-After, the link kept', async () => {
  for (const status of [503, 429]) {
    const { show, asked, clock, refusals } = loaderWith([answer(status, { 'Retry-After': '3' })]);
    const img = new FakeImage();
    show(img, '/t?id=1');
    img.fail();
    await flush();
    assert.deepEqual(asked, ['/t?id=1'], `${status}: the failure is looked at once`);
    assert.deepEqual(clock.pendingDelays(), [3000], String(status));
    clock.advance(2999);
    assert.equal(img.loads.length, 1, String(status));
    clock.advance(1);
    assert.deepEqual(img.loads, ['/t?id=1', '/t?id=1'], String(status));
    assert.equal(refusals(), 0, `${status}: not an invalid link`);
  }
});

test('a cell that moved on to another photo is not reloaded with the old one', async () => {
  const { show, clock } = loaderWith([answer(503, { 'Retry-After': '1' })]);
  const img = new FakeImage();
  show(img, '/t?id=1');
  img.fail();
  await flush();
  show(img, '/t?id=2');
  clock.advance(1000);
  assert.deepEqual(img.loads, ['/t?id=1', '/t?id=2']);
});

test('a thumbnail that failed but is sent when looked at is asked for once more, and only once', async () => {
  const { show, clock } = loaderWith([answer(200), answer(200)]);
  const img = new FakeImage();
  show(img, '/t?id=1');
  img.fail();
  await flush();
  assert.deepEqual(img.loads, ['/t?id=1', '/t?id=1'], 'asked again at once');
  assert.deepEqual(clock.pendingDelays(), []);
  img.fail();
  await flush();
  assert.equal(img.loads.length, 2, 'a picture that cannot be shown is not asked for again and again');
  show(img, '/t?id=2');
  img.fail();
  await flush();
  assert.deepEqual(img.loads.slice(2), ['/t?id=2', '/t?id=2'], 'another photo has its own second asking');
});

test('403 reports a refused link; other failures do nothing more', async () => {
  const cases: [number, boolean][] = [[403, true], [404, false], [500, false]];
  for (const [status, refused] of cases) {
    const { show, clock, refusals } = loaderWith([answer(status)]);
    const img = new FakeImage();
    show(img, '/t');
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
