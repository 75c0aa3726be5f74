// A grid cell's content, cloned from a prepared picture button (a snapshot builds a screenful at once), and
// what a press inside a cell asks for: the grid takes the presses of all its cells with one listener.
import { el } from './dom.ts';
import { cellTick, markSummary } from './marks.ts';
import type { PickPhoto } from './protocol.ts';
import { texts } from './texts.ts';

export interface CellPress {
  control: 'open' | 'tick';
  photoId: number;
}

export class CellBuilder {
  // Prepared parts, copied for each cell: a copy costs far less than building the part anew.
  private readonly openButton = el('button', { type: 'button', class: 'open' }, undefined,
    [el('img', { draggable: 'false', alt: '' })]);
  private readonly nameLabel = el('span', { class: 'name' });
  private readonly ribbon = el('span', { class: 'ribbon' }, texts.recommended);
  private readonly tickOn = cellTick(true);
  private readonly tickOff = cellTick(false);

  // Fills a fresh cell with the photo's picture, name, ribbon and marks; returns the picture to load.
  fill(cell: HTMLElement, photo: PickPhoto, tickMode: boolean): HTMLImageElement {
    cell.dataset.photoId = String(photo.id);
    const open = this.openButton.cloneNode(true) as HTMLButtonElement;
    open.setAttribute('aria-label', photo.name);
    const picture = open.firstChild as HTMLImageElement;
    const name = this.nameLabel.cloneNode() as HTMLElement;
    name.textContent = photo.name;
    cell.append(open, name);
    if (photo.recommended > 0) cell.append(this.ribbon.cloneNode(true));
    const marks = tickMode ? (photo.status === 1 ? this.tickOn : this.tickOff).cloneNode(true) : markSummary(photo);
    if (marks) cell.append(marks);
    return picture;
  }
}

// What a press on this target asks for, when it is a cell's picture or tick.
export function cellPress(target: EventTarget | null): CellPress | null {
  if (!(target instanceof Element)) return null;
  const control = target.closest('.open, .tick');
  const cell = control?.parentElement;
  if (!control || !cell?.classList.contains('cell') || !cell.dataset.photoId) return null;
  return { control: control.classList.contains('tick') ? 'tick' : 'open', photoId: Number(cell.dataset.photoId) };
}
