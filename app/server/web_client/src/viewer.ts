// The large view of one photo: arrow keys and horizontal swipes move through the list shown, with the
// photo's marks, tags and remark below it.
import { button, el } from './dom.ts';
import { Overlay } from './overlay.ts';
import type { PickPhoto } from './protocol.ts';
import { texts } from './texts.ts';

export interface ViewerSource {
  ids(): number[];
  photo(id: number): PickPhoto | undefined;
  showThumb(img: HTMLImageElement, photo: PickPhoto): void;
  // The marks, tags and remark controls of a photo.
  controls(photo: PickPhoto): HTMLElement[];
}

const kSwipeMin = 50;

export class Viewer {
  private readonly layer: Overlay;
  private readonly picture = el('img', { class: 'large', alt: '' });
  private readonly panel = el('div', { class: 'viewer-panel' });
  private readonly caption = el('div', { class: 'caption' });
  private startX: number | null = null;
  private readonly onKey = (event: KeyboardEvent) => {
    if (event.key === 'ArrowRight') this.step(1);
    else if (event.key === 'ArrowLeft') this.step(-1);
  };

  constructor(private readonly source: ViewerSource, private id: number, onClose: () => void) {
    this.layer = new Overlay('viewer', texts.largeView, () => {
      document.removeEventListener('keydown', this.onKey);
      onClose();
    });
    const stage = el('div', { class: 'stage' }, undefined, [
      button('‹', () => this.step(-1), { class: 'nav prev', 'aria-label': texts.previous }),
      this.picture,
      button('›', () => this.step(1), { class: 'nav next', 'aria-label': texts.next }),
    ]);
    stage.addEventListener('pointerdown', (event) => { this.startX = event.clientX; });
    stage.addEventListener('pointerup', (event) => {
      if (this.startX === null) return;
      const moved = event.clientX - this.startX;
      this.startX = null;
      if (Math.abs(moved) >= kSwipeMin) this.step(moved < 0 ? 1 : -1);
    });
    this.layer.body.append(stage, this.caption, this.panel);
    document.addEventListener('keydown', this.onKey);
    this.show();
  }

  get photoId(): number {
    return this.id;
  }

  // Shows the photo's current state again (after a patch or the user's own change).
  show(): void {
    const photo = this.source.photo(this.id);
    if (!photo) {
      this.layer.close();
      return;
    }
    this.caption.textContent = photo.name;
    this.panel.replaceChildren(...this.source.controls(photo));
    this.source.showThumb(this.picture, photo);
  }

  close(): void {
    this.layer.close();
  }

  private step(delta: number): void {
    const ids = this.source.ids();
    const at = ids.indexOf(this.id);
    const next = ids[at + delta];
    if (at < 0 || next === undefined) return;
    this.id = next;
    this.picture.removeAttribute('src');
    this.show();
  }
}
