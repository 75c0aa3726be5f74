// The goals one browser benchmark run checks, in the lines and with the exit status of the native benchmarks'
// bench::Verdicts: a verdict line for each goal as it is taken, then "verdict: N of M goals met", and a
// non-zero exit when a goal was missed or could not be measured.
import { loadavg } from 'node:os';

const load = () => `load ${loadavg().map((value) => value.toFixed(2)).join(' ')}`;

export class Verdicts {
  #met = 0;
  #missed = 0;
  #notMeasured = 0;

  atMost(what, value, goal, unit) { return this.#record(what, value, goal, unit, value <= goal, 'at most'); }

  below(what, value, goal, unit) { return this.#record(what, value, goal, unit, value < goal, 'under'); }

  notMeasured(what, why) {
    this.#notMeasured++;
    console.log(`  ${what}: NOT MEASURED (${why})`);
  }

  // Prints the closing line and sets the process's exit status: 0 only when every goal was measured and met.
  finish() {
    const goals = this.#met + this.#missed + this.#notMeasured;
    const unmeasured = this.#notMeasured > 0 ? `, ${this.#notMeasured} not measured` : '';
    console.log(`verdict: ${this.#met} of ${goals} goals met${unmeasured}`);
    process.exitCode = goals > 0 && this.#met === goals ? 0 : 1;
  }

  #record(what, value, goal, unit, met, wording) {
    this.#met += met ? 1 : 0;
    this.#missed += met ? 0 : 1;
    const figure = (number) => Number.isFinite(number) ? number.toFixed(2) : String(number);
    console.log(`  ${what}: ${figure(value)} ${unit}, goal ${wording} ${figure(goal)} ${unit}: ` +
      `${met ? 'met' : 'NOT MET'} (${load()})`);
    return met;
  }
}
