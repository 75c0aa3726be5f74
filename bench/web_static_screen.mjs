// The pick page's first screen as static markup: taken from the page as it painted it for a snapshot (its
// thumbnails left out), then put in by one assignment of that markup in a page of the same style sheet and
// timed as the page is timed: main-thread CPU from the message that brings it to the end of the frame that
// paints it. No script of the page's runs: what is left is the browser's own style, layout and paint.
import { bestParseMs, mainThreadCpuMs, mainThreadSteps } from './web_trace.mjs';

// The page's first screen as it painted it (thumbnail addresses dropped), its style sheet, and the snapshot's text.
// The screen is taken when the page marks it painted: the rows either side of the view, which the page builds a
// frame later, are no part of it.
export async function captureFirstScreen(browser, link) {
  const source = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  let snapshotText = null;
  source.on('websocket', (socket) => socket.on('framereceived', ({ payload }) => { snapshotText ??= String(payload); }));
  await source.addInitScript(() => {
    const mark = performance.mark.bind(performance);
    performance.mark = (name, options) => {
      if (name === 'pick-first-screen-painted') window.firstScreen = document.getElementById('app').cloneNode(true);
      return mark(name, options);
    };
  });
  await source.route('**/pick/api/thumb**', (route) => route.abort());
  await source.goto(link);
  await source.waitForFunction(() => performance.getEntriesByName('pick-first-screen-painted').length > 0);
  const { markup, style } = await source.evaluate(() => {
    const app = window.firstScreen;
    for (const img of app.querySelectorAll('img')) img.removeAttribute('src');
    const sheet = [...document.styleSheets].flatMap((s) => [...s.cssRules].map((rule) => rule.cssText)).join('\n');
    return { markup: app.innerHTML, style: sheet };
  });
  await source.close();
  return { markup, style, snapshotText };
}

// One timed hand-over of the static screen in a fresh page: its main-thread CPU, its steps and the browser's
// JSON.parse of the snapshot's text.
export async function staticScreenRun(browser, { markup, style, snapshotText }) {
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
  const run = {
    cpu: mainThreadCpuMs(trace, 'first-frame', 'pick-first-screen-painted'),
    steps: mainThreadSteps(trace, 'first-frame', 'pick-first-screen-painted'),
    parse: await bestParseMs(page, snapshotText),
  };
  await page.close();
  return run;
}
