// The pick page's first screen for a snapshot of 10,000 photos: the time from the snapshot's arrival to the
// end of the frame that paints the grid's first rows (cells with their placeholders, names and marks; the
// page marks it in a task posted from that frame's animation callback), beside the same screen as static
// markup (the floor: the browser's own style, layout and paint of those cells, see web_static_screen.mjs)
// measured the same way in the same run, one floor run after each page run. Goal: the page's main-thread CPU
// within 1.5 times the floor's. Chromium's own receive of the snapshot's frame, before the page's handler
// runs, is measured apart: it comes before any script of the page's. The same browser's JSON.parse of the
// snapshot is reported beside both. The page asks for the first screen's thumbnails in the task after that
// frame: the end of that task is reported beside it, with the page's own steps before the frame.
//
//   node bench_web_first_screen.mjs --modules DIR --harness PROGRAM --web FOLDER [--photos N] [--runs N]
//     [--frames unthrottled|vsync]
import { option, playwright } from '../app/server/web_client/tests/browser/cli_options.mjs';
import { HarnessClient } from '../app/server/web_client/tests/browser/harness_client.mjs';
import { bestParseMs, mainThreadCpuMs, mainThreadSteps, median, receiveMs } from './web_trace.mjs';
import { captureFirstScreen, staticScreenRun } from './web_static_screen.mjs';
import { Verdicts } from './web_verdicts.mjs';

const photos = Number(option('--photos', '10000'));
const runs = Number(option('--runs', '5'));
const { chromium } = playwright(option('--modules'));
const harness = await HarnessClient.start(option('--harness'), option('--web'), photos);
// By default a frame begins as soon as the page asks for one, so that the figure is the page's own work and
// not where the display's 60 Hz clock happened to stand when the snapshot came in (up to 16.7 ms of waiting);
// "--frames vsync" keeps that clock.
const frames = option('--frames', 'unthrottled');
const frameArgs = frames === 'vsync' ? [] : ['--disable-frame-rate-limit', '--disable-gpu-vsync'];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', ...frameArgs] });

// The floor's screen, taken once from the page as it painted it.
const staticScreen = await captureFirstScreen(browser, harness.links.pick);

const screens = [];
const floors = [];
const receives = [];
const painted = [];
const handled = [];
const pageParses = [];
const parses = [];
const thumbsDone = [];
const paintedCpu = [];
const thumbsCpu = [];
const steps = [];
let heldRuns = 0;
let thumbsAsked = 0;
let firstScreenThumbs = 0;
let thumbsWhenPainted = 0;
for (let run = 0; run < runs; run++) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  // The first frame's arrival: a listener added before the page's own handler notes the event's time. The
  // page's handler is wrapped to note when its own work on that frame ends, and its parse of the text is timed.
  await page.addInitScript(() => {
    // In use the page has painted its frame and its connecting line long before a snapshot comes in, and with
    // it the page's first style, layout and font set-up, and has handled the rest of its loading (its icon):
    // a snapshot that comes before the page has painted, loaded and been idle once is handed to the page
    // then, and its arrival counts from then.
    let loadingPainted = false;
    const held = [];
    const painted = new Promise((resolve) => new PerformanceObserver((entries) => {
      if (entries.getEntriesByName('first-contentful-paint').length) resolve();
    }).observe({ type: 'paint', buffered: true }));
    const loaded = new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    void Promise.all([painted, loaded]).then(() => requestIdleCallback(() => {
      loadingPainted = true;
      for (const deliver of held.splice(0)) deliver();
    }, { timeout: 1000 }));
    const Native = WebSocket;
    const handlerSetter = Object.getOwnPropertyDescriptor(Native.prototype, 'onmessage').set;
    const arrived = (startTime) => {
      if (!performance.getEntriesByName('first-frame').length) performance.mark('first-frame', { startTime });
    };
    window.WebSocket = class extends Native {
      set onmessage(handler) {
        const handle = (event) => {
          handler(event);
          if (!performance.getEntriesByName('first-frame-handled').length) performance.mark('first-frame-handled');
        };
        handlerSetter.call(this, (event) => {
          // The snapshot's text, kept for the parse beside it: asking the driver for the frames would have
          // the browser copy each one to it while the page works.
          if (window.snapshotText === undefined && String(event.data).length > 100000) window.snapshotText = event.data;
          if (loadingPainted && held.length === 0) {
            arrived(event.timeStamp);
            handle(event);
            return;
          }
          window.snapshotHeld = true;
          held.push(() => {
            arrived(performance.now());
            handle(event);
          });
        });
      }
    };
    const parse = JSON.parse;
    JSON.parse = (text, ...rest) => {
      const start = performance.now();
      const value = parse(text, ...rest);
      if (!performance.getEntriesByName('page-parse').length && String(text).length > 100000) {
        performance.measure('page-parse', { start, end: performance.now() });
      }
      return value;
    };
    // The first screen's thumbnails: the image elements given a thumbnail address, those set by the end of
    // the frame that paints the first screen, and the end of the first task that sets any (a message posted
    // from it is handled once it is done).
    let thumbsSet = 0;
    const source = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
    Object.defineProperty(HTMLImageElement.prototype, 'src', {
      ...source,
      set(url) {
        if (String(url).includes('/pick/api/thumb') && thumbsSet++ === 0) {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            window.firstThumbs = thumbsSet;
            performance.mark('first-thumbnails-asked');
          };
          channel.port2.postMessage(null);
        }
        source.set.call(this, url);
      },
    });
    const mark = performance.mark.bind(performance);
    performance.mark = (name, ...rest) => {
      if (name === 'pick-first-screen-painted') window.thumbsWhenPainted = thumbsSet;
      return mark(name, ...rest);
    };
  });
  let asked = 0;
  page.on('request', (request) => { if (request.url().includes('/pick/api/thumb')) asked++; });
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing', 'devtools.timeline'] });
  await page.goto(harness.links.pick);
  await page.waitForFunction(() => ['pick-first-screen-painted', 'first-thumbnails-asked']
    .every((name) => performance.getEntriesByName(name).length > 0), null, { timeout: 60000 });
  const trace = await browser.stopTracing();
  paintedCpu.push(mainThreadCpuMs(trace, 'first-frame', 'pick-first-screen-painted'));
  receives.push(receiveMs(trace, 'first-frame'));
  thumbsCpu.push(mainThreadCpuMs(trace, 'first-frame', 'first-thumbnails-asked'));
  steps.push(mainThreadSteps(trace, 'first-frame', 'pick-first-screen-painted'));
  if (await page.evaluate(() => window.snapshotHeld === true)) heldRuns++;
  const since = (name) => page.evaluate((end) =>
    performance.getEntriesByName(end)[0].startTime - performance.getEntriesByName('first-frame')[0].startTime, name);
  screens.push(await since('pick-first-screen'));
  painted.push(await since('pick-first-screen-painted'));
  handled.push(await since('first-frame-handled'));
  thumbsDone.push(await since('first-thumbnails-asked'));
  pageParses.push(await page.evaluate(() => performance.getEntriesByName('page-parse')[0]?.duration ?? NaN));
  parses.push(await bestParseMs(page, await page.evaluate(() => window.snapshotText)));
  thumbsAsked = asked;
  [firstScreenThumbs, thumbsWhenPainted] = await page.evaluate(() => [window.firstThumbs, window.thumbsWhenPainted]);
  await page.close();
  floors.push((await staticScreenRun(browser, staticScreen)).cpu);
}
await browser.close();
await harness.stop();
const screen = median(painted);
const parse = median(parses);
const thumbs = median(thumbsDone);
const cpu = median(paintedCpu);
const floor = median(floors);
console.log(`snapshot of ${photos} photos (${frames} frames): main-thread CPU from its arrival to the first screen painted ` +
  `${cpu.toFixed(1)} ms (median of ${runs}: ${paintedCpu.map((ms) => ms.toFixed(1)).join(', ')}), the same screen as static ` +
  `markup ${floor.toFixed(1)} ms (${floors.map((ms) => ms.toFixed(1)).join(', ')}): ${(cpu / floor).toFixed(2)}× the floor; ` +
  `JSON.parse ${parse.toFixed(1)} ms (page ${(cpu / parse).toFixed(2)}×, ` +
  `floor ${(floor / parse).toFixed(2)}×)`);
console.log(`  Chromium's receive of the snapshot's frame before the page's handler, apart: ${median(receives).toFixed(1)} ms ` +
  `of main-thread CPU (${receives.map((ms) => ms.toFixed(1)).join(', ')})`);
console.log(`  wall clock: first screen painted at ${screen.toFixed(1)} ms; its ${firstScreenThumbs} thumbnails all asked for at ` +
  `${thumbs.toFixed(1)} ms (${median(thumbsCpu).toFixed(1)} ms of CPU), ${thumbsWhenPainted} of them before the paint, ` +
  `${thumbsAsked} by the page's end`);
// Where the time goes: the page's own parse of the whole text (after the first screen when the page reads a
// large snapshot by its first photos), the end of the page's handling of the frame (cells built), and the
// start of the frame that paints them.
console.log(`  page's own parse of the whole text ${median(pageParses).toFixed(1)} ms, handled at ${median(handled).toFixed(1)} ms, ` +
  `frame begun at ${median(screens).toFixed(1)} ms`);
console.log(`  snapshot handed over once the connecting screen was painted and loaded in ${heldRuns} of ${runs} runs`);
// The steps of the run with the median CPU figure.
const medianRun = paintedCpu.indexOf(cpu);
console.log(`  steps to the first screen painted (wall clock, self time): ${(steps[medianRun] ?? [])
  .slice(0, 12).map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join(', ')}`);
const verdicts = new Verdicts();
verdicts.atMost('first screen main-thread CPU / static floor, medians', cpu / floor, 1.5, '×');
verdicts.finish();
