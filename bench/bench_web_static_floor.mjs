// The floor under the pick page's first screen: the same first screen (the page's own markup and style as
// it painted them for a snapshot of 10,000 photos, thumbnails left out) put in by one assignment of its
// markup, measured as bench_web_first_screen measures the page: main-thread CPU from the message that
// brings it to the end of the frame that paints it, beside the same browser's JSON.parse of the snapshot.
// No script of the page's runs: what is left is the browser's own style, layout and paint of those cells.
// bench_web_first_screen measures this floor too, in the same run as the page.
//
//   node bench_web_static_floor.mjs --modules DIR --harness PROGRAM --web FOLDER [--photos N] [--runs N]
import { option, playwright } from '../app/server/web_client/tests/browser/cli_options.mjs';
import { HarnessClient } from '../app/server/web_client/tests/browser/harness_client.mjs';
import { median } from './web_trace.mjs';
import { captureFirstScreen, staticScreenRun } from './web_static_screen.mjs';
import { Verdicts } from './web_verdicts.mjs';

const photos = Number(option('--photos', '10000'));
const runs = Number(option('--runs', '5'));
const { chromium } = playwright(option('--modules'));
const harness = await HarnessClient.start(option('--harness'), option('--web'), photos);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-frame-rate-limit', '--disable-gpu-vsync'] });

const screen = await captureFirstScreen(browser, harness.links.pick);
await harness.stop();

const timed = [];
for (let run = 0; run < runs; run++) timed.push(await staticScreenRun(browser, screen));
await browser.close();
const cpu = timed.map((run) => run.cpu);
const floor = median(cpu);
const parse = median(timed.map((run) => run.parse));
const steps = timed[Math.floor(runs / 2)].steps;
const cells = screen.markup.match(/class="cell"/g)?.length ?? 0;
console.log(`static first screen of ${photos} photos (${cells} cells, ${screen.markup.length} characters of markup): main-thread CPU to painted ` +
  `${floor.toFixed(1)} ms (median of ${runs}: ${cpu.map((ms) => ms.toFixed(1)).join(', ')}), JSON.parse ${parse.toFixed(1)} ms: ` +
  `${(floor / parse).toFixed(2)}×`);
console.log(`  steps (wall clock, self time): ${steps.slice(0, 10).map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join(', ')}`);
const verdicts = new Verdicts();
verdicts.below('static first screen CPU / JSON.parse, medians', floor / parse, 3, '×');
verdicts.finish();
