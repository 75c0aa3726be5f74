// Thumbnails load as the cells on screen show them: the image element asks the server itself (far cheaper
// than a script's request per cell) once the work that built the cells is done, and at the latest at the
// next frame's start. A fresh screen (a snapshot, another filter) is painted first: its cells ask for their
// thumbnails in the task after the frame that paints them, so that the requests do not hold up that frame.
// Only when one fails is the answer looked at: a busy server (503) or one that holds back a network that
// sent many wrong links (429) is asked again after its Retry-After, a refused token (403) turns the page to
// the invalid-link view, and a thumbnail cut off on the way (no answer at all, or one the image element
// could not take, e.g. while the servers restarted or on a flaky phone network) is asked again a few times,
// waiting longer each time. Meanwhile the cell shows its empty placeholder; the broken picture only after
// the last try. A cell scrolled away, shown with another photo, or a page given up asks no more.
import { Backoff } from './backoff.ts';
import type { Timers } from './pick_socket.ts';

export type ThumbFetch = (url: string) => Promise<Response>;

const kDefaultRetrySeconds = 2;
// How many times a thumbnail cut off on the way is asked for again.
export const kThumbRetries = 4;

// 'unreachable': no answer came; 'answered': the server sends the picture now.
export type ThumbFailure = { retryAfterMs: number } | 'answered' | 'unreachable' | 'refused' | 'failed';

export interface ThumbScheduling extends Timers {
  // Once the task under way has ended.
  afterTask(run: () => void): void;
  nextFrame(run: () => void): void;
}

export class ThumbLoader {
  private waiting: [HTMLImageElement, string][] = [];
  // The scheduled start that may ask for the waiting batch; an older one finds its turn gone.
  private turn = 0;
  private heldForPaint = false;
  // The retries of the cut-off thumbnail each cell shows, and the timers that will ask again.
  private readonly cutOff = new WeakMap<HTMLImageElement, { url: string; backoff: Backoff; tries: number }>();
  private readonly pending = new Set<unknown>();
  private stopped = false;

  constructor(private readonly fetcher: ThumbFetch, private readonly onRefused: () => void,
    private readonly scheduling: ThumbScheduling) {}

  show(img: HTMLImageElement, url: string): void {
    img.onerror = () => void this.failed(img, url);
    // The element names its photo at once, so that a later show of another photo wins.
    img.dataset.thumb = url;
    if (this.waiting.length === 0) this.schedule();
    this.waiting.push([img, url]);
  }

  // The page is given up: no thumbnail is asked for again.
  stop(): void {
    this.stopped = true;
    for (const timer of this.pending) this.scheduling.clearTimeout(timer);
    this.pending.clear();
  }

  // The cells shown from now on ask for their thumbnails once the next frame has been painted, those still
  // waiting included.
  holdUntilPainted(): void {
    this.heldForPaint = true;
    if (this.waiting.length > 0) this.schedule();
  }

  private schedule(): void {
    const turn = ++this.turn;
    const start = () => {
      if (turn === this.turn) this.start();
    };
    if (this.heldForPaint) {
      // A task posted from the frame's callback runs once that frame's painting is done.
      this.scheduling.nextFrame(() => this.scheduling.afterTask(start));
      return;
    }
    // Whichever comes first asks for the batch; the other finds its turn gone.
    this.scheduling.afterTask(start);
    this.scheduling.nextFrame(start);
  }

  private start(): void {
    this.turn++;
    this.heldForPaint = false;
    const batch = this.waiting;
    this.waiting = [];
    for (const [img, url] of batch) if (img.dataset.thumb === url) img.src = url;
  }

  private async failed(img: HTMLImageElement, url: string): Promise<void> {
    if (!this.stillShows(img, url)) return;
    const failure = await this.diagnose(url);
    if (failure === 'refused') {
      if (!this.stopped) this.onRefused();
      return;
    }
    // A late answer for a cell that moved on asks nothing for it.
    if (failure === 'failed' || !this.stillShows(img, url)) return;
    const delayMs = typeof failure === 'object' ? failure.retryAfterMs : this.nextCutOffDelay(img, url);
    if (delayMs !== null) this.askAgain(img, url, delayMs);
  }

  // The wait before the cell's photo is asked for again after it was cut off, or null after the last try.
  private nextCutOffDelay(img: HTMLImageElement, url: string): number | null {
    let retries = this.cutOff.get(img);
    if (retries?.url !== url) {
      retries = { url, backoff: new Backoff(), tries: 0 };
      this.cutOff.set(img, retries);
    }
    if (retries.tries >= kThumbRetries) return null;
    retries.tries++;
    return retries.backoff.take();
  }

  // The one way a failed thumbnail is asked for again: the cell shows its placeholder while it waits.
  private askAgain(img: HTMLImageElement, url: string, delayMs: number): void {
    img.removeAttribute('src');
    const timer = this.scheduling.setTimeout(() => {
      this.pending.delete(timer);
      if (this.stillShows(img, url)) img.src = url;
    }, delayMs);
    this.pending.add(timer);
  }

  // Whether the cell is on screen with this photo and the page still wants its thumbnails.
  private stillShows(img: HTMLImageElement, url: string): boolean {
    return !this.stopped && img.isConnected && img.dataset.thumb === url;
  }

  // What a failed thumbnail's answer says.
  async diagnose(url: string): Promise<ThumbFailure> {
    let answer: Response;
    try {
      answer = await this.fetcher(url);
    } catch {
      return 'unreachable';
    }
    if (answer.ok) return 'answered';
    if (answer.status === 503 || answer.status === 429) return { retryAfterMs: retryDelayMs(answer.headers.get('Retry-After')) };
    if (answer.status === 403) return 'refused';
    return 'failed';
  }
}

// Retry-After in seconds (the only form the server sends); anything else waits the default.
export function retryDelayMs(header: string | null): number {
  const seconds = header === null ? NaN : Number(header.trim());
  return (Number.isFinite(seconds) && seconds >= 0 ? seconds : kDefaultRetrySeconds) * 1000;
}
