// The marking controls of one photo: the tick in tick mode; five stars and the two flags in star mode,
// where pressing the photo's own star or flag again clears it.
import { button, el } from './dom.ts';
import type { PhotoChange, PickPhoto } from './protocol.ts';
import { texts } from './texts.ts';

export type MarkChange = (photo: PickPhoto, change: PhotoChange) => void;

// `labelled`: with its words (the large view); else the round mark of a grid cell.
export function tickControl(photo: PickPhoto, change: MarkChange, labelled = false): HTMLButtonElement {
  const ticked = photo.status === 1;
  return button(tickLabel(ticked, labelled), () => change(photo, tickChange(photo)), tickAttributes(ticked));
}

// The grid cell's tick, whose presses the grid takes for all of its cells.
export function cellTick(ticked: boolean): HTMLButtonElement {
  return el('button', { type: 'button', ...tickAttributes(ticked) }, tickLabel(ticked, false));
}

export function tickChange(photo: PickPhoto): PhotoChange {
  return { status: photo.status === 1 ? 0 : 1 };
}

function tickLabel(ticked: boolean, labelled: boolean): string {
  return labelled ? (ticked ? `✔ ${texts.ticked}` : texts.tick) : ticked ? '✔' : '';
}

function tickAttributes(ticked: boolean): Record<string, string> {
  return { class: ticked ? 'tick on' : 'tick', 'aria-label': ticked ? texts.untick : texts.tick, 'aria-pressed': String(ticked) };
}

export function starControls(photo: PickPhoto, change: MarkChange): HTMLElement {
  const stars = el('div', { class: 'stars' });
  for (let n = 1; n <= 5; n++) {
    stars.append(button(n <= photo.stars ? '★' : '☆', () => change(photo, { stars: photo.stars === n ? 0 : n }), {
      class: n <= photo.stars ? 'star on' : 'star', 'aria-label': texts.stars(n),
    }));
  }
  const flag = (value: number, label: string) =>
    button(label, () => change(photo, { flag: photo.flag === value ? 0 : value }), {
      class: photo.flag === value ? 'flag on' : 'flag', 'aria-pressed': String(photo.flag === value),
    });
  stars.append(flag(1, texts.flagYes), flag(2, texts.flagNo));
  return stars;
}

// A small read-only summary of a photo's marks for the grid cell in star mode.
export function markSummary(photo: PickPhoto): HTMLElement | null {
  const parts: string[] = [];
  if (photo.stars > 0) parts.push('★'.repeat(photo.stars));
  if (photo.flag === 1) parts.push('✓');
  if (photo.flag === 2) parts.push('✗');
  return parts.length ? el('span', { class: 'mark-summary' }, parts.join(' ')) : null;
}
