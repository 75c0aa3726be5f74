// The first screen's type, set while the page waits for its connection: the bar's title and count and a
// grid cell with every mark, laid out but never shown. Each size and weight of the fonts costs a one-time
// set-up when it is first laid out; done here, it is over before the snapshot comes in instead of holding up
// the frame that paints the photos.
import { el } from './dom.ts';
import type { CellBuilder } from './grid_cell.ts';
import { markSummary } from './marks.ts';
import type { PickPhoto } from './protocol.ts';
import { texts } from './texts.ts';

const kSamplePhoto: PickPhoto = {
  id: -1, name: 'IMG_0.jpg', width: 1, height: 1, status: 1, stars: 5, flag: 1, recommended: 1, tags: null, remark: null,
};

export function typeSample(cells: CellBuilder): HTMLElement {
  const cell = el('div', { class: 'cell' });
  cells.fill(cell, kSamplePhoto, true);
  cell.append(markSummary(kSamplePhoto) as HTMLElement);
  const bar = el('div', { class: 'bar' }, undefined, [
    el('h1', { class: 'project' }, texts.connecting),
    el('span', { class: 'count' }, texts.picked(0, 0)),
    el('button', { type: 'button', class: 'tab' }, texts.all),
  ]);
  return el('div', { class: 'type-sample', 'aria-hidden': 'true' }, undefined, [bar, cell]);
}
