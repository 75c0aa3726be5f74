// Thumbnails: the image element loads them; a failed one is looked at: a busy server is asked again after
// Retry-After, a refused token ends the page, one cut off on the way is asked again a few times with growing
// waits, anything else leaves the cell without a picture.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { kThumbRetries, retryDelayMs, ThumbLoader } from '../../src/thumbs.ts';
import { FakeClock } from './fake_clock.ts';

const flush = () => new Promise((resolve) => setImmediate(resolve));

// What the loader uses of an image element.
class FakeImage {
  onerror: (() => void) | null = null;
  dataset: Record<string, string> = {};
  isConnected = true;
  loads: string[] = [];
  // Whether the element names a picture (no address: the cell shows its placeholder).
  hasSrc = false;
  set src(url: string) { this.loads.push(url); this.hasSrc = true; }
  removeAttribute(name: string): void { if (name === 'src') this.hasSrc = false; }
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

// A server that was not reached at all: the fetch rejects.
const unreachable = 'unreachable' as const;

function loaderWith(answers: (Response | typeof unreachable)[], clock = new FakeClock()) {
  const asked: string[] = [];
  let refusals = 0;
  const frames = new Queue();
  const tasks = new Queue();
  const loader = new ThumbLoader(async (url) => {
    asked.push(url);
    const next = answers.shift() ?? answer(200);
    if (next === unreachable) throw new TypeError('Failed to fetch');
    return next;
  }, () => refusals++, { setTimeout: clock.setTimeout, clearTimeout: clock.clearTimeout, nextFrame: frames.add,
    afterTask: tasks.add });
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

test('a thumbnail cut off on the way is asked again with growing waits, the placeholder shown until the last try', async () => {
  // The image fails each time; what looking at the failure finds (no answer, or the picture sent now), and
  // when the cell stops failing.
  const cases: { name: string; looks: (Response | typeof unreachable)[]; failures: number }[] = [
    { name: 'no answer, then the picture', looks: [unreachable], failures: 1 },
    { name: 'the picture is sent when looked at', looks: [answer(200)], failures: 1 },
    { name: 'cut off again and again, then the picture', looks: [unreachable, answer(200), unreachable], failures: 3 },
    { name: 'never shown', looks: Array(kThumbRetries + 1).fill(unreachable), failures: kThumbRetries + 1 },
  ];
  for (const { name, looks, failures } of cases) {
    const { show, clock, asked } = loaderWith([...looks]);
    const img = new FakeImage();
    show(img, '/t?id=1');
    const waits: number[] = [];
    for (let failure = 0; failure < failures; failure++) {
      img.fail();
      await flush();
      waits.push(...clock.pendingDelays());
      if (clock.pendingDelays().length === 0) break;
      assert.equal(img.hasSrc, false, `${name}: the placeholder while waiting`);
      clock.advance(clock.pendingDelays()[0]);
      assert.equal(img.hasSrc, true, `${name}: asked again`);
    }
    const retries = Math.min(failures, kThumbRetries);
    assert.deepEqual(waits, [1000, 2000, 4000, 8000].slice(0, retries), `${name}: growing waits`);
    assert.deepEqual(img.loads, Array(retries + 1).fill('/t?id=1'), name);
    assert.equal(asked.length, failures, `${name}: each failure looked at`);
    assert.equal(img.hasSrc, true, `${name}: the last try's outcome is what the cell shows`);
    assert.deepEqual(clock.pendingDelays(), [], `${name}: nothing more`);
    // Another photo in the same cell has its own tries.
    show(img, '/t?id=2');
    img.fail();
    await flush();
    assert.deepEqual(clock.pendingDelays(), [1000], `${name}: another photo starts over`);
  }
});

test('a cell scrolled away, shown with another photo, or a page given up while waiting asks no more', async () => {
  type Loaded = ReturnType<typeof loaderWith>;
  const cases: { name: string; meanwhile: (img: FakeImage, loaded: Loaded) => void; loads: string[] }[] = [
    { name: 'left alone', meanwhile: () => {}, loads: ['/t?id=1', '/t?id=1'] },
    { name: 'another photo', meanwhile: (img, { show }) => show(img, '/t?id=2'), loads: ['/t?id=1', '/t?id=2'] },
    { name: 'scrolled away', meanwhile: (img) => { img.isConnected = false; }, loads: ['/t?id=1'] },
    { name: 'page given up', meanwhile: (_, { loader }) => loader.stop(), loads: ['/t?id=1'] },
  ];
  for (const status of [unreachable, 503] as const) {
    for (const { name, meanwhile, loads } of cases) {
      const loaded = loaderWith([status === 503 ? answer(503, { 'Retry-After': '1' }) : unreachable]);
      const img = new FakeImage();
      loaded.show(img, '/t?id=1');
      img.fail();
      await flush();
      assert.deepEqual(loaded.clock.pendingDelays(), [1000], `${status} ${name}`);
      meanwhile(img, loaded);
      loaded.clock.advance(60000);
      assert.deepEqual(img.loads, loads, `${status} ${name}`);
    }
  }
  // A failure looked at while the cell scrolls away is not asked for again when its answer comes.
  const { show, clock } = loaderWith([unreachable]);
  const img = new FakeImage();
  show(img, '/t?id=1');
  img.fail();
  img.isConnected = false;
  await flush();
  assert.deepEqual(clock.pendingDelays(), []);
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
