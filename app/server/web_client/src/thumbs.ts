// Thumbnails fetched only for the cells on screen: a busy server (503) is asked again after its Retry-After,
// a refused token (403, or 429 for too many refusals) turns the page to the invalid-link view.

export type ThumbFetch = (url: string) => Promise<Response>;

const kDefaultRetrySeconds = 2;
const kKeptThumbs = 600;

export class ThumbLoader {
  private readonly urls = new Map<string, string>();
  private readonly waiting = new Map<string, Promise<string | null>>();
  // Every address asked for, in order (the page reads it when measuring its first screen).
  readonly requested: string[] = [];

  constructor(private readonly fetcher: ThumbFetch, private readonly onRefused: () => void,
    private readonly timers: { setTimeout(run: () => void, ms: number): unknown } = globalThis) {}

  // The object URL of the thumbnail, or null when it cannot be had.
  load(url: string): Promise<string | null> {
    const ready = this.urls.get(url);
    if (ready) return Promise.resolve(ready);
    const running = this.waiting.get(url);
    if (running) return running;
    const job = this.fetchOnce(url).finally(() => this.waiting.delete(url));
    this.waiting.set(url, job);
    return job;
  }

  private async fetchOnce(url: string): Promise<string | null> {
    for (;;) {
      this.requested.push(url);
      let answer: Response;
      try {
        answer = await this.fetcher(url);
      } catch {
        return null;
      }
      if (answer.status === 503) {
        await this.pause(retryDelayMs(answer.headers.get('Retry-After')));
        continue;
      }
      if (answer.status === 403 || answer.status === 429) {
        this.onRefused();
        return null;
      }
      if (!answer.ok) return null;
      const objectUrl = URL.createObjectURL(await answer.blob());
      this.keep(url, objectUrl);
      return objectUrl;
    }
  }

  private keep(url: string, objectUrl: string): void {
    this.urls.set(url, objectUrl);
    if (this.urls.size <= kKeptThumbs) return;
    const oldest = this.urls.keys().next().value as string;
    URL.revokeObjectURL(this.urls.get(oldest) as string);
    this.urls.delete(oldest);
  }

  private pause(ms: number): Promise<void> {
    return new Promise((resolve) => this.timers.setTimeout(resolve, ms));
  }
}

// Retry-After in seconds (the only form the server sends); anything else waits the default.
export function retryDelayMs(header: string | null): number {
  const seconds = header === null ? NaN : Number(header.trim());
  return (Number.isFinite(seconds) && seconds >= 0 ? seconds : kDefaultRetrySeconds) * 1000;
}
