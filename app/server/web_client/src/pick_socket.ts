// The pick connection: opens the socket, hands each known message on, and reconnects after a drop with a
// growing delay. A refused link (close 4001) ends it for good; the page then shows the link as invalid. A
// network held back for sending many wrong links (close 4029) waits the time the close names, then tries
// again: the link may well be valid once the wait is over.
import { Backoff } from './backoff.ts';
import type { ClientMessage, ServerMessage } from './protocol.ts';
import { readServerFrame, type SnapshotHead } from './snapshot_head.ts';

export const kTokenInvalidClose = 4001;
export const kRateLimitedClose = 4029;
const kRateLimitedDefaultMs = 60000;

// What the connection needs of the browser, so that tests give a fake socket and a fake clock.
export interface SocketLike {
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  readonly readyState: number;
  send(text: string): void;
  close(): void;
}

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface PickSocketEvents {
  message(message: ServerMessage | SnapshotHead): void;
  // Waiting to reconnect, in ms; 0 once connected again.
  connection(state: 'open' | 'waiting', delayMs: number): void;
  invalidLink(): void;
}

const kOpen = 1;

export class PickSocket {
  private socket: SocketLike | null = null;
  private retry: unknown = null;
  private readonly backoff = new Backoff();
  private ended = false;

  constructor(private readonly url: string, private readonly open: (url: string) => SocketLike,
    private readonly timers: Timers, private readonly events: PickSocketEvents) {}

  start(): void {
    if (this.ended) return;
    const socket = this.open(this.url);
    this.socket = socket;
    socket.onopen = () => {
      this.backoff.reset();
      this.events.connection('open', 0);
    };
    socket.onmessage = (event) => {
      if (typeof event.data !== 'string') return;
      const message = readServerFrame(event.data);
      if (message) this.events.message(message);
    };
    socket.onclose = (event) => this.closed(socket, event.code, event.reason);
  }

  // False while no connection is open: the change is not sent, and the next snapshot shows the truth.
  send(message: ClientMessage): boolean {
    if (!this.socket || this.socket.readyState !== kOpen) return false;
    this.socket.send(JSON.stringify(message));
    return true;
  }

  stop(): void {
    this.ended = true;
    if (this.retry !== null) this.timers.clearTimeout(this.retry);
    this.retry = null;
    this.socket?.close();
    this.socket = null;
  }

  private closed(socket: SocketLike, code: number, reason: string | undefined): void {
    if (socket !== this.socket || this.ended) return;
    this.socket = null;
    if (code === kTokenInvalidClose) {
      this.ended = true;
      this.events.invalidLink();
      return;
    }
    const delay = code === kRateLimitedClose ? rateLimitedWaitMs(reason) : this.backoff.take();
    this.events.connection('waiting', delay);
    this.retry = this.timers.setTimeout(() => {
      this.retry = null;
      this.start();
    }, delay);
  }
}

// The wait a rate close names ("... retry_after=SECONDS"); a minute when it names none.
export function rateLimitedWaitMs(reason: string | undefined): number {
  const named = /retry_after=(\d+)/.exec(reason ?? '');
  return named ? Number(named[1]) * 1000 : kRateLimitedDefaultMs;
}
