// What the web benchmarks measure: the page's main thread in a Chromium trace between two of its performance
// marks (its CPU time and where it went), and the same browser's JSON.parse of a text.

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The parse of the text in the page, best of a few to leave out a collection's pause.
export function bestParseMs(page, text) {
  return page.evaluate((body) => {
    let best = Infinity;
    for (let n = 0; n < 5; n++) {
      const start = performance.now();
      JSON.parse(body);
      best = Math.min(best, performance.now() - start);
    }
    return best;
  }, text);
}

// A trace's events with the page's two marks (undefined when one is missing).
function traceBetween(trace, fromMark, toMark) {
  const events = JSON.parse(trace.toString()).traceEvents;
  const markOf = (name) => events.find((event) => event.cat.includes('blink.user_timing') && event.name === name);
  return { events, from: markOf(fromMark), to: markOf(toMark) };
}

// The page's main-thread CPU time from one mark to another in a Chromium trace: the thread time of its
// top-level tasks that overlap the span (a shared, busy machine stretches the wall-clock figures, not these).
export function mainThreadCpuMs(trace, fromMark, toMark) {
  const { events, from, to } = traceBetween(trace, fromMark, toMark);
  if (!from || !to) return NaN;
  const tasks = events.filter((event) => event.ph === 'X' && event.cat.includes('toplevel') && event.pid === from.pid &&
    event.tid === from.tid && event.ts + event.dur > from.ts && event.ts < to.ts).sort((a, b) => a.ts - b.ts);
  let cpu = 0;
  let end = -Infinity;
  for (const task of tasks) {
    if (task.ts < end) continue; // nested in the task counted before
    cpu += task.tdur ?? task.dur;
    end = task.ts + task.dur;
  }
  return cpu / 1000;
}

// Where the main thread's time went from one mark to another: the self time of the timeline's steps (script,
// style, layout, paint, ...) in milliseconds by step name, the largest first.
export function mainThreadSteps(trace, fromMark, toMark) {
  const { events, from, to } = traceBetween(trace, fromMark, toMark);
  if (!from || !to) return [];
  const spans = events.filter((event) => event.ph === 'X' && event.pid === from.pid && event.tid === from.tid &&
    event.ts >= from.ts && event.ts < to.ts && event.dur > 0).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map();
  const open = [];
  for (const span of spans) {
    while (open.length && open.at(-1).ts + open.at(-1).dur <= span.ts) open.pop();
    const parent = open.at(-1);
    if (parent) self.set(parent.name, (self.get(parent.name) ?? 0) - span.dur);
    self.set(span.name, (self.get(span.name) ?? 0) + span.dur);
    open.push(span);
  }
  return [...self].map(([name, us]) => [name, us / 1000]).filter(([, ms]) => ms >= 0.5).sort((a, b) => b[1] - a[1]);
}
