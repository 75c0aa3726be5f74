// The pick page's first screen for a snapshot of 10,000 photos: the time from the snapshot's arrival to the
// painted screen with its thumbnails asked for, beside the same browser's JSON.parse of the snapshot's text.
// Limit: under 3 times the parse (a page that builds a cell per photo does not meet it). The first screen
// ends when the frame that paints it begins (the page marks it in that frame's animation callback); the end
// of that frame's painting and the page's own steps before it are reported beside it.
//
//   node bench_web_first_screen.mjs --modules DIR --harness PROGRAM --web FOLDER [--photos N] [--runs N]
import { option, playwright } from '../app/server/web_client/tests/browser/cli_options.mjs';
import { HarnessClient } from '../app/server/web_client/tests/browser/harness_client.mjs';

const photos = Number(option('--photos', '10000'));
const runs = Number(option('--runs', '5'));
const { chromium } = playwright(option('--modules'));
const harness = await HarnessClient.start(option('--harness'), option('--web'), photos);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const screens = [];
const painted = [];
const handled = [];
const pageParses = [];
const parses = [];
let thumbsAsked = 0;
let firstScreenThumbs = 0;
for (let run = 0; run < runs; run++) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  // The first frame's arrival: a listener added before the page's own handler notes the event's time. The
  // page's handler is wrapped to note when its own work on that frame ends, and its parse of the text is timed.
  await page.addInitScript(() => {
    const Native = WebSocket;
    const handlerSetter = Object.getOwnPropertyDescriptor(Native.prototype, 'onmessage').set;
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', (event) => {
          if (!performance.getEntriesByName('first-frame').length) performance.mark('first-frame', { startTime: event.timeStamp });
        });
      }

      set onmessage(handler) {
        handlerSetter.call(this, (event) => {
          handler(event);
          if (!performance.getEntriesByName('first-frame-handled').length) performance.mark('first-frame-handled');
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
    // The end of that frame's own work (style, layout, paint): a message posted in its animation callback
    // is handled once the frame is done.
    // The thumbnails the page asked for by the first screen: the image elements given a thumbnail address.
    let thumbsSet = 0;
    const source = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
    Object.defineProperty(HTMLImageElement.prototype, 'src', {
      ...source,
      set(url) {
        if (String(url).includes('/pick/api/thumb')) thumbsSet++;
        source.set.call(this, url);
      },
    });
    const mark = performance.mark.bind(performance);
    performance.mark = (name, ...rest) => {
      if (name === 'pick-first-screen') {
        window.firstScreenThumbs = thumbsSet;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => mark('pick-first-screen-painted');
        channel.port2.postMessage(null);
      }
      return mark(name, ...rest);
    };
  });
  let snapshotText = null;
  page.on('websocket', (socket) => socket.on('framereceived', ({ payload }) => { snapshotText ??= String(payload); }));
  let asked = 0;
  page.on('request', (request) => { if (request.url().includes('/pick/api/thumb')) asked++; });
  await page.goto(harness.links.pick);
  await page.waitForFunction(() => performance.getEntriesByName('pick-first-screen-painted').length > 0, null, { timeout: 60000 });
  const since = (name) => page.evaluate((end) =>
    performance.getEntriesByName(end)[0].startTime - performance.getEntriesByName('first-frame')[0].startTime, name);
  screens.push(await since('pick-first-screen'));
  painted.push(await since('pick-first-screen-painted'));
  handled.push(await since('first-frame-handled'));
  pageParses.push(await page.evaluate(() => performance.getEntriesByName('page-parse')[0]?.duration ?? NaN));
  // The parse of the same text in the same page, best of a few to leave out a collection's pause.
  parses.push(await page.evaluate((text) => {
    let best = Infinity;
    for (let n = 0; n < 5; n++) {
      const start = performance.now();
      JSON.parse(text);
      best = Math.min(best, performance.now() - start);
    }
    return best;
  }, snapshotText));
  thumbsAsked = asked;
  firstScreenThumbs = await page.evaluate(() => window.firstScreenThumbs);
  await page.close();
}
await browser.close();
await harness.stop();
const screen = median(screens);
const parse = median(parses);
console.log(`snapshot of ${photos} photos: first screen ${screen.toFixed(1)} ms (median of ${runs}), ` +
  `JSON.parse ${parse.toFixed(1)} ms: ${(screen / parse).toFixed(2)}× (limit 3×: ${screen < 3 * parse ? 'met' : 'MISSED'}); ` +
  `${firstScreenThumbs} thumbnails asked by the first screen, ${thumbsAsked} by the page's end`);
// Where the time goes: the page's own parse of the text inside its handling of it, the end of that handling
// (cells built), the frame's start (the first screen above) and the end of that frame's painting.
console.log(`  page's own parse ${median(pageParses).toFixed(1)} ms, handled at ${median(handled).toFixed(1)} ms, ` +
  `frame begun at ${screen.toFixed(1)} ms, painted at ${median(painted).toFixed(1)} ms`);
