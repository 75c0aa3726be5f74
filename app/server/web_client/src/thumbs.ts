// Thumbnails load as the cells on screen show them: the image element asks the server itself (far cheaper
// than a script's request per cell). Only when one fails is the answer looked at: a busy server (503) is
// asked again after its Retry-After, a refused token (403, or 429 for too many refusals) turns the page to
// the invalid-link view.

export type ThumbFetch = (url: string) => Promise<Response>;

const kDefaultRetrySeconds = 2;

export type ThumbFailure = { retryAfterMs: number } | 'refused' | 'failed';

export class ThumbLoader {
  constructor(private readonly fetcher: ThumbFetch, private readonly onRefused: () => void,
    private readonly timers: { setTimeout(run: () => void, ms: number): unknown } = globalThis) {}

  show(img: HTMLImageElement, url: string): void {
    img.onerror = () => void this.failed(img, url);
    img.src = url;
  }

  private async failed(img: HTMLImageElement, url: string): Promise<void> {
    const failure = await this.diagnose(url);
    if (failure === 'refused') {
      this.onRefused();
    } else if (failure !== 'failed') {
      this.timers.setTimeout(() => {
        // A cell that shows another photo by now keeps it.
        if (img.getAttribute('src') !== url) return;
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
