// Thumbnails load as the cells on screen show them: the image element asks the server itself (far cheaper
// than a script's request per cell) once the work that built the cells is done, and at the latest at the
// next frame's start. A fresh screen (a snapshot, another filter) is painted first: its cells ask for their
// thumbnails in the task after the frame that paints them, so that the requests do not hold up that frame.
// Only when one fails is the answer looked at: a busy server (503) or one that holds back a network that
// sent many wrong links (429) is asked again after its Retry-After, a refused token (403) turns the page to
// the invalid-link view, and a thumbnail
// the server now sends (the first asking was cut off, e.g. while the servers restarted) is asked once more.

export type ThumbFetch = (url: string) => Promise<Response>;

const kDefaultRetrySeconds = 2;

export type ThumbFailure = { retryAfterMs: number } | 'answered' | 'refused' | 'failed';

export interface ThumbScheduling {
  setTimeout(run: () => void, ms: number): unknown;
  // Once the task under way has ended.
  afterTask(run: () => void): void;
  nextFrame(run: () => void): void;
}

export class ThumbLoader {
  private waiting: [HTMLImageElement, string][] = [];
  // The scheduled start that may ask for the waiting batch; an older one finds its turn gone.
  private turn = 0;
  private heldForPaint = false;

  constructor(private readonly fetcher: ThumbFetch, private readonly onRefused: () => void,
    private readonly scheduling: ThumbScheduling) {}

  show(img: HTMLImageElement, url: string): void {
    img.onerror = () => void this.failed(img, url);
    // The element names its photo at once, so that a later show of another photo wins.
    img.dataset.thumb = url;
    if (this.waiting.length === 0) this.schedule();
    this.waiting.push([img, url]);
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
    const failure = await this.diagnose(url);
    if (failure === 'refused') {
      this.onRefused();
    } else if (failure === 'answered') {
      // Once per photo: a picture the image element cannot show however it is sent is not asked for again.
      if (img.dataset.thumb !== url || img.dataset.thumbAskedAgain === url) return;
      img.dataset.thumbAskedAgain = url;
      img.removeAttribute('src');
      img.src = url;
    } else if (failure !== 'failed') {
      this.scheduling.setTimeout(() => {
        // A cell that shows another photo by now keeps it.
        if (img.dataset.thumb !== url) return;
        img.removeAttribute('src');
        img.src = url;
      }, failure.retryAfterMs);
    }
  }

  // What a failed thumbnail's answer says.
  async diagnose(url: string): Promise<ThumbFailure> {
    let answer: Response;
    try {
      answer = await this.fetcher(url);
    } catch {
      return 'failed';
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
