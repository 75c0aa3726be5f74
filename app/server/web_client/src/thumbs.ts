// Thumbnails load as the cells on screen show them: the image element asks the server itself (far cheaper
// than a script's request per cell) once the work that built the cells is done, while the page waits for
// the frame that paints them, and at the latest at that frame's start. Only when one fails is the answer looked at: a busy server (503) is
// asked again after its Retry-After, a refused token (403, or 429 for too many refusals) turns the page to
// the invalid-link view.

export type ThumbFetch = (url: string) => Promise<Response>;

const kDefaultRetrySeconds = 2;

export type ThumbFailure = { retryAfterMs: number } | 'refused' | 'failed';

export interface ThumbScheduling {
  setTimeout(run: () => void, ms: number): unknown;
  // Once the task under way has ended.
  afterTask(run: () => void): void;
  nextFrame(run: () => void): void;
}

export class ThumbLoader {
  private waiting: [HTMLImageElement, string][] = [];

  constructor(private readonly fetcher: ThumbFetch, private readonly onRefused: () => void,
    private readonly scheduling: ThumbScheduling) {}

  show(img: HTMLImageElement, url: string): void {
    img.onerror = () => void this.failed(img, url);
    // The element names its photo at once, so that a later show of another photo wins.
    img.dataset.thumb = url;
    if (this.waiting.length === 0) {
      // Whichever comes first asks for the batch; the other finds it gone.
      this.scheduling.afterTask(() => this.start());
      this.scheduling.nextFrame(() => this.start());
    }
    this.waiting.push([img, url]);
  }

  private start(): void {
    const batch = this.waiting;
    this.waiting = [];
    for (const [img, url] of batch) if (img.dataset.thumb === url) img.src = url;
  }

  private async failed(img: HTMLImageElement, url: string): Promise<void> {
    const failure = await this.diagnose(url);
    if (failure === 'refused') {
      this.onRefused();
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
    if (answer.status === 503) return { retryAfterMs: retryDelayMs(answer.headers.get('Retry-After')) };
    if (answer.status === 403 || answer.status === 429) return 'refused';
    return 'failed';
  }
}

// Retry-After in seconds (the only form the server sends); anything else waits the default.
export function retryDelayMs(header: string | null): number {
  const seconds = header === null ? NaN : Number(header.trim());
  return (Number.isFinite(seconds) && seconds >= 0 ? seconds : kDefaultRetrySeconds) * 1000;
}
