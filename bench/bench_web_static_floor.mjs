// The floor under the pick page's first screen: the same first screen (the page's own markup and style as
// it painted them for a snapshot of 10,000 photos, thumbnails left out) put in by one assignment of its
// markup, measured as bench_web_first_screen measures the page: main-thread CPU from the message that
// brings it to the end of the frame that paints it, beside the same browser's JSON.parse of the snapshot.
// No script of the page's runs: what is left is the browser's own style, layout and paint of those cells.
//
//   node bench_web_static_floor.mjs --modules DIR --harness PROGRAM --web FOLDER [--photos N] [--runs N]
import { option, playwright } from '../app/server/web_client/tests/browser/cli_options.mjs';
import { HarnessClient } from '../app/server/web_client/tests/browser/harness_client.mjs';
import { bestParseMs, mainThreadCpuMs, mainThreadSteps, median } from './web_trace.mjs';

const photos = Number(option('--photos', '10000'));
const runs = Number(option('--runs', '5'));
const { chromium } = playwright(option('--modules'));
const harness = await HarnessClient.start(option('--harness'), option('--web'), photos);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-frame-rate-limit', '--disable-gpu-vsync'] });

// The page's first screen as it painted it (thumbnail addresses dropped), its style sheet, and the snapshot.
const source = await browser.newPage({ viewport: { width: 1280, height: 800 } });
let snapshotText = null;
source.on('websocket', (socket) => socket.on('framereceived', ({ payload }) => { snapshotText ??= String(payload); }));
await source.route('**/pick/api/thumb**', (route) => route.abort());
await source.goto(harness.links.pick);
await source.waitForFunction(() => performance.getEntriesByName('pick-first-screen-painted').length > 0);
const { markup, style } = await source.evaluate(() => {
  const app = document.getElementById('app').cloneNode(true);
  for (const img of app.querySelectorAll('img')) img.removeAttribute('src');
  const sheet = [...document.styleSheets].flatMap((s) => [...s.cssRules].map((rule) => rule.cssText)).join('\n');
  return { markup: app.innerHTML, style: sheet };
});
await source.close();
await harness.stop();

const cpu = [];
const parses = [];
let steps = [];
for (let run = 0; run < runs; run++) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.setContent(`<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><style>${style}</style></head>` +
    '<body><div id="app"></div></body></html>');
  // The same hand-over as the page's: a message whose handler puts the screen in, a mark from the frame that
  // paints it and another in the task after that frame.
  await page.evaluate((html) => {
    // As the page does while it connects: the fonts set up once by a hidden sample of the cells, another name.
    const sample = document.createElement('div');
    sample.className = 'type-sample';
    sample.innerHTML = html;
    for (const name of sample.querySelectorAll('.name')) name.textContent = 'IMG_0.jpg';
    document.body.append(sample);
    requestAnimationFrame(() => setTimeout(() => sample.remove(), 100));
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => {
      performance.mark('first-frame', { startTime: event.timeStamp });
      document.getElementById('app').innerHTML = html;
      requestAnimationFrame(() => {
        const after = new MessageChannel();
        after.port1.onmessage = () => performance.mark('pick-first-screen-painted');
        after.port2.postMessage(null);
      });
    };
    window.handOver = () => channel.port2.postMessage(null);
  }, markup);
  await page.waitForTimeout(300);
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing', 'devtools.timeline'] });
  await page.evaluate(() => window.handOver());
  await page.waitForFunction(() => performance.getEntriesByName('pick-first-screen-painted').length > 0);
  const trace = await browser.stopTracing();
  cpu.push(mainThreadCpuMs(trace, 'first-frame', 'pick-first-screen-painted'));
  if (run === Math.floor(runs / 2)) steps = mainThreadSteps(trace, 'first-frame', 'pick-first-screen-painted');
  parses.push(await bestParseMs(page, snapshotText));
  await page.close();
}
await browser.close();
const floor = median(cpu);
const parse = median(parses);
console.log(`static first screen of ${photos} photos (${markup.length} characters of markup): main-thread CPU to painted ` +
  `${floor.toFixed(1)} ms (median of ${runs}: ${cpu.map((ms) => ms.toFixed(1)).join(', ')}), JSON.parse ${parse.toFixed(1)} ms: ` +
  `${(floor / parse).toFixed(2)}× (limit 3×: ${floor < 3 * parse ? 'met' : 'MISSED'})`);
console.log(`  steps (wall clock, self time): ${steps.slice(0, 10).map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join(', ')}`);
