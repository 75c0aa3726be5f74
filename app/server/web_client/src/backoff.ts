// Reconnection delays: 1 s, doubling after each failed attempt up to 30 s; an opened connection starts over.

export class Backoff {
  static readonly firstMs = 1000;
  static readonly limitMs = 30000;
  private nextMs = Backoff.firstMs;

  take(): number {
    const delay = this.nextMs;
    this.nextMs = Math.min(this.nextMs * 2, Backoff.limitMs);
    return delay;
  }

  reset(): void {
    this.nextMs = Backoff.firstMs;
  }
}
