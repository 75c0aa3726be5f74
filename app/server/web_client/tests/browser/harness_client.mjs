// The harness program as the browser tests drive it: started with a fresh data folder, its links read from
// its first JSON line, commands sent one per line and answered in order.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export class HarnessClient {
  static async start(program, webFolder, photos = 30, options = []) {
    const child = spawn(program, ['--web', webFolder, '--photos', String(photos), ...options],
      { stdio: ['pipe', 'pipe', 'inherit'] });
    const client = new HarnessClient(child);
    client.links = await client.next();
    return client;
  }

  constructor(child) {
    this.child = child;
    this.waiting = [];
    this.lines = [];
    this.exited = new Promise((resolve) => child.on('exit', (code) => {
      for (const { reject } of this.waiting.splice(0)) reject(new Error(`the harness ended (${code})`));
      resolve(code);
    }));
    // The app's own log lines share standard output; only JSON lines are answers.
    createInterface({ input: child.stdout }).on('line', (line) => {
      if (!line.startsWith('{')) return;
      const answer = JSON.parse(line);
      const waiter = this.waiting.shift();
      if (waiter) waiter.resolve(answer);
      else this.lines.push(answer);
    });
  }

  next() {
    if (this.lines.length) return Promise.resolve(this.lines.shift());
    return new Promise((resolve, reject) => this.waiting.push({ resolve, reject }));
  }

  async send(command) {
    this.child.stdin.write(`${JSON.stringify(command)}\n`);
    const answer = await this.next();
    if (!answer.ok) throw new Error(`harness: ${command.cmd}: ${answer.error}`);
    return answer;
  }

  state() {
    return this.send({ cmd: 'state' });
  }

  // The harness's exit code: not 0 when it failed or its sanitizers found a fault.
  async stop() {
    if (this.child.exitCode === null) this.child.stdin.end(`${JSON.stringify({ cmd: 'quit' })}\n`);
    return this.exited;
  }
}
