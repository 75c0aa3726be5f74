// A grid that builds only the cells in view (and a row either side): the spacer gives the scroll height,
// and cells are made and dropped as the view moves, so ten thousand photos cost no more than a screenful.
// A fresh build (a snapshot, a filter change, a new width) makes the rows in view first and the rows either
// side a frame later, so that the screen's own cells and thumbnails come before those out of sight.

export interface GridSource {
  count(): number;
  // Fills a fresh cell for the item at this index.
  render(index: number, cell: HTMLElement): void;
}

const kGap = 4;
const kMinCell = 112;
const kOverscanRows = 1;

// The rows with a pixel in view and `overscan` rows either side, for a view of `height` scrolled to
// `scrolled` (where it will be once the browser lays out the list's height: it moves up when the list shrank).
export function rowsToBuild(scrolled: number, height: number, rowHeight: number, rows: number, overscan: number):
  { firstRow: number; lastRow: number } {
  const top = Math.max(0, Math.min(scrolled, rows * rowHeight - height));
  const firstRow = Math.max(0, Math.floor(top / rowHeight) - overscan);
  const lastRow = Math.min(rows - 1, Math.floor(Math.max(top + height - 1, 0) / rowHeight) + overscan);
  return { firstRow, lastRow };
}

export class VirtualGrid {
  readonly element: HTMLElement;
  private readonly spacer: HTMLElement;
  private cells = new Map<number, HTMLElement>();
  private columns = 1;
  private cellSize = kMinCell;
  private frame = 0;
  private overscanFrame = 0;
  private size: { width: number; height: number } | null = null;
  private scrolled = 0;

  constructor(private readonly source: GridSource) {
    this.element = document.createElement('div');
    this.element.className = 'grid';
    this.spacer = document.createElement('div');
    this.spacer.className = 'grid-spacer';
    this.element.append(this.spacer);
    this.element.addEventListener('scroll', () => {
      this.scrolled = this.element.scrollTop;
      this.schedule();
    });
    // The size as the last layout left it, so that building cells never forces a layout of its own.
    new ResizeObserver(([entry]) => this.resized(entry.contentRect.width, entry.contentRect.height)).observe(this.element);
  }

  // Drops every cell and builds the visible ones anew (after a snapshot, a filter change or a resize); the
  // rows either side follow in the frame after the one that paints these.
  refresh(): void {
    for (const cell of this.cells.values()) cell.remove();
    this.cells.clear();
    this.layout(0);
    if (this.overscanFrame) return;
    this.overscanFrame = requestAnimationFrame(() => {
      this.overscanFrame = 0;
      this.schedule();
    });
  }

  // Rebuilds one cell if it is on screen.
  update(index: number): void {
    const cell = this.cells.get(index);
    if (!cell) return;
    cell.replaceChildren();
    this.source.render(index, cell);
  }

  scrollToIndex(index: number): void {
    const row = Math.floor(index / this.columns);
    const top = row * (this.cellSize + kGap);
    const view = this.element;
    if (top < view.scrollTop || top + this.cellSize > view.scrollTop + view.clientHeight) {
      view.scrollTop = top;
      this.scrolled = view.scrollTop;
    }
    this.layout();
  }

  // A new width lays the cells out anew; a new height only adds or drops rows.
  private resized(width: number, height: number): void {
    const widthChanged = this.size !== null && this.size.width !== width;
    this.size = { width, height };
    if (widthChanged) this.refresh();
    else this.layout();
  }

  private schedule(): void {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.layout();
    });
  }

  private layout(overscan = kOverscanRows): void {
    const width = (this.size ? this.size.width : this.element.clientWidth) || window.innerWidth;
    this.columns = Math.max(1, Math.floor((width + kGap) / (kMinCell + kGap)));
    this.cellSize = Math.floor((width - kGap * (this.columns - 1)) / this.columns);
    const count = this.source.count();
    const rows = Math.ceil(count / this.columns);
    const rowHeight = this.cellSize + kGap;
    this.spacer.style.height = `${rows * rowHeight}px`;
    const height = (this.size ? this.size.height : this.element.clientHeight) || window.innerHeight;
    const { firstRow, lastRow } = rowsToBuild(this.scrolled, height, rowHeight, rows, overscan);
    const wanted = new Set<number>();
    for (let row = firstRow; row <= lastRow; row++) {
      for (let column = 0; column < this.columns; column++) {
        const index = row * this.columns + column;
        if (index < count) wanted.add(index);
      }
    }
    for (const [index, cell] of this.cells) {
      if (!wanted.has(index)) {
        cell.remove();
        this.cells.delete(index);
      }
    }
    // The new cells go in together, built outside the document.
    const added = document.createDocumentFragment();
    for (const index of wanted) {
      if (this.cells.has(index)) continue;
      const cell = document.createElement('div');
      cell.className = 'cell';
      const row = Math.floor(index / this.columns);
      const column = index % this.columns;
      cell.style.cssText = `top:${row * rowHeight}px;left:${column * (this.cellSize + kGap)}px;` +
        `width:${this.cellSize}px;height:${this.cellSize}px`;
      this.source.render(index, cell);
      added.append(cell);
      this.cells.set(index, cell);
    }
    this.element.append(added);
  }
}
