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

// The main thread's top-level tasks of the page that overlap the span, outermost only, in order.
function topLevelTasks(events, from, to) {
  const tasks = events.filter((event) => event.ph === 'X' && event.cat.includes('toplevel') && event.pid === from.pid &&
    event.tid === from.tid && event.ts + event.dur > from.ts && event.ts < to.ts).sort((a, b) => a.ts - b.ts);
  const outer = [];
  for (const task of tasks) if (!outer.length || task.ts >= outer.at(-1).ts + outer.at(-1).dur) outer.push(task);
  return outer;
}

// The thread time of the part of a task between two instants, by its share of the task's wall time.
function cpuWithin(task, startUs, endUs) {
  const overlap = Math.min(task.ts + task.dur, endUs) - Math.max(task.ts, startUs);
  return task.dur > 0 ? Math.max(0, overlap) * ((task.tdur ?? task.dur) / task.dur) : 0;
}

// The page's main-thread CPU time from one mark to another in a Chromium trace: the thread time of its
// top-level tasks within the span (a shared, busy machine stretches the wall-clock figures, not these). A
// task under way at the first mark counts from the mark: what it did before (Chromium receiving a message
// whose handler sets the mark) is the browser's, measured apart by receiveMs.
export function mainThreadCpuMs(trace, fromMark, toMark) {
  const { events, from, to } = traceBetween(trace, fromMark, toMark);
  if (!from || !to) return NaN;
  return topLevelTasks(events, from, to).reduce((sum, task) => sum + cpuWithin(task, from.ts, to.ts + 1e9), 0) / 1000;
}

// The main-thread CPU time of the task under way at the mark, before it: for a message, what the browser did
// to receive it before its handler ran.
export function receiveMs(trace, mark) {
  const { events, from } = traceBetween(trace, mark, mark);
  if (!from) return NaN;
  const [task] = topLevelTasks(events, from, from);
  return task && task.ts < from.ts ? cpuWithin(task, task.ts, from.ts) / 1000 : 0;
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
