// The pick page: the live grid of the project's photos, the counts against the limit, the packages, and
// the confirmation with its withdrawal.
import { button, el } from './dom.ts';
import type { PageLink } from './link.ts';
import { starControls, tickChange, tickControl } from './marks.ts';
import { ask, Overlay } from './overlay.ts';
import { PackagesSheet } from './packages_sheet.ts';
import { PickSocket, type SocketLike, type Timers } from './pick_socket.ts';
import { PickState } from './pick_state.ts';
import type { PhotoChange, PickPhoto, ServerMessage, Snapshot } from './protocol.ts';
import {
  confirmPackageGateMessage, extraTotalCentsWithSelection, floatingPickConfirmBlocked, formatYuanFromCents,
  normalizeChosenPackageIds, optionalSelectableCount, togglePackage,
} from './quota.ts';
import { splitTags, tagEditor } from './tag_editor.ts';
import { texts } from './texts.ts';
import { ThumbLoader } from './thumbs.ts';
import type { SnapshotHead } from './snapshot_head.ts';
import { typeSample } from './type_sample.ts';
import { pickSocketUrl, thumbUrls } from './urls.ts';
import { CellBuilder, cellPress } from './grid_cell.ts';
import { VirtualGrid } from './grid.ts';
import { Viewer } from './viewer.ts';

export interface PickViewDeps {
  hostname: string;
  openSocket(url: string): SocketLike;
  fetch(url: string): Promise<Response>;
  timers: Timers;
  nextFrame(run: () => void): void;
  // Once the task under way has ended.
  afterTask(run: () => void): void;
}

type Filter = 'all' | 'selected';

export class PickView {
  private readonly state = new PickState(() => this.deps.afterTask(() => this.renderAll()));
  private readonly socket: PickSocket;
  readonly thumbs: ThumbLoader;
  private readonly grid: VirtualGrid;
  private readonly cells = new CellBuilder();
  private readonly header = el('header', { class: 'bar' });
  private readonly status = el('div', { class: 'status', role: 'status' });
  private readonly toast = el('div', { class: 'toast', role: 'alert', hidden: true });
  // Dropped with the first snapshot.
  private readonly typeSample: HTMLElement;
  // The ids of the photos shown, in order; null while every photo is shown.
  private shown: number[] | null = null;
  private filter: Filter = 'all';
  private chosen = new Set<number>();
  private hadSnapshot = false;
  private viewer: Viewer | null = null;
  private sheet: PackagesSheet | null = null;
  private toastTimer: unknown = null;
  // The thumbnail addresses of the link at the current watermark revision.
  private thumbAddresses: { wm: number; of: (imageId: number) => string } | null = null;

  constructor(private readonly root: HTMLElement, private readonly link: PageLink, private readonly deps: PickViewDeps) {
    this.thumbs = new ThumbLoader(deps.fetch, () => this.showInvalid(), {
      ...deps.timers, nextFrame: deps.nextFrame, afterTask: deps.afterTask,
    });
    this.grid = new VirtualGrid({ count: () => this.shownCount(), render: (index, cell) => this.renderCell(index, cell) });
    this.grid.element.addEventListener('click', (event) => this.pressCell(event));
    this.status.textContent = texts.connecting;
    this.typeSample = typeSample(this.cells);
    root.replaceChildren(el('div', { class: 'pick' }, undefined, [this.header, this.status, this.grid.element]), this.toast,
      this.typeSample);
    this.socket = new PickSocket(pickSocketUrl(deps.hostname, link.projectId, link.token), deps.openSocket, deps.timers, {
      message: (message) => this.onMessage(message),
      connection: (state, delayMs) => {
        this.status.textContent = state === 'open' ? '' : texts.reconnecting(Math.round(delayMs / 1000));
        this.status.hidden = state === 'open';
      },
      invalidLink: () => this.showInvalid(),
    });
    this.socket.start();
  }

  private onMessage(message: ServerMessage | SnapshotHead): void {
    if (message.type === 'error') {
      this.showToast(message.message);
      this.sheet?.setNote(message.message);
      return;
    }
    if (message.type === 'patch') {
      if (this.state.applyPatch(message)) this.refreshPhoto(message.photos[0].id);
      this.renderHeader();
      return;
    }
    const first = !this.hadSnapshot;
    const wm = this.state.settings.wmRevision;
    let snapshot: Snapshot;
    if (message.type === 'snapshotHead') {
      this.state.applySnapshotHead(message);
      snapshot = message.snapshot;
    } else {
      this.state.applySnapshot(message);
      snapshot = message;
    }
    this.hadSnapshot = true;
    this.chosen = normalizeChosenPackageIds(new Set(snapshot.settings.selectedUpsellPackageIds ?? []),
      snapshot.settings, snapshot.settings.upsellPackages);
    if (first && (snapshot.settings.isPassMode ?? 0) > 0) this.filter = 'selected';
    // Asked for before the cells are built, so that its frame callback and task come before the thumbnails'.
    this.afterScreenPainted(first);
    if (first) this.typeSample.remove();
    this.renderAll();
    if (!first && wm !== this.state.settings.wmRevision) this.viewer?.show();
  }

  // Once the frame that paints the new screen is done: the first screen's timeline (the start and the end of
  // that frame), then the rest of a snapshot read by its head, after the next frame, so that the screen's
  // thumbnails are asked for before that read holds up the page.
  private afterScreenPainted(first: boolean): void {
    this.deps.nextFrame(() => {
      if (first) performance.mark('pick-first-screen');
      this.deps.afterTask(() => {
        if (first) performance.mark('pick-first-screen-painted');
        this.deps.nextFrame(() => this.deps.afterTask(() => this.completeState()));
      });
    });
  }

  // The whole snapshot read: the counts shown come from it from now on (they only change when the server's
  // text disagrees with itself); an unreadable rest brings the pick before it back and shows that.
  private completeState(): void {
    if (!this.state.partial) return;
    const shown = [this.state.count, this.state.pickedCount()];
    if (!this.state.complete()) return;
    if (shown[0] !== this.state.count) this.grid.refresh();
    if (shown[0] !== this.state.count || shown[1] !== this.state.pickedCount()) this.renderHeader();
  }

  private renderAll(): void {
    this.computeShown();
    this.renderHeader();
    this.thumbs.holdUntilPainted();
    this.grid.refresh();
    this.viewer?.show();
    this.sheet?.show();
  }

  private computeShown(): void {
    this.shown = this.filter === 'all' ? null : this.state.all().filter((p) => this.state.isPicked(p)).map((p) => p.id);
  }

  private shownCount(): number {
    return this.shown ? this.shown.length : this.state.count;
  }

  private shownPhoto(index: number): PickPhoto | undefined {
    return this.shown ? this.state.photo(this.shown[index]) : this.state.photoAt(index);
  }

  private shownIds(): number[] {
    return this.shown ?? this.state.all().map((photo) => photo.id);
  }

  private picked(): number {
    return this.state.pickedCount();
  }

  private renderHeader(): void {
    const settings = this.state.settings;
    const packages = settings.upsellPackages;
    const count = this.picked();
    const limit = optionalSelectableCount(settings, this.state.count, packages);
    const extra = extraTotalCentsWithSelection(this.chosen, count, settings, packages);
    const upsell = (settings.upsellEnabled ?? 0) > 0 && packages.length > 0;
    const blocked = count === 0 || floatingPickConfirmBlocked(count, settings, packages);
    const filterButton = (value: Filter, label: string) => button(label, () => this.setFilter(value), {
      class: this.filter === value ? 'tab on' : 'tab', 'aria-pressed': String(this.filter === value),
    });
    const parts: (Node | null)[] = [
      el('h1', { class: 'project' }, this.state.projectName),
      el('span', { class: 'count' }, texts.picked(count, limit)),
      extra > 0 ? el('span', { class: 'extra' }, texts.extra(formatYuanFromCents(extra))) : null,
      el('span', { class: 'tabs' }, undefined, [filterButton('all', texts.all), filterButton('selected', texts.selectedOnly)]),
      upsell ? button(texts.packages, () => this.openPackages(null), { class: 'packages-button' }) : null,
    ];
    if (this.state.confirmed) {
      parts.push(el('span', { class: 'confirmed' }, texts.confirmedBanner),
        button(texts.revoke, () => this.socket.send({ type: 'revokePick' }), { class: 'revoke' }));
    } else {
      parts.push(button(texts.done, () => this.pressDone(), {
        class: 'primary done', disabled: blocked, title: count > 0 && blocked ? texts.blocked : undefined,
      }));
    }
    this.header.replaceChildren(...parts.filter((part): part is Node => part !== null));
  }

  private setFilter(filter: Filter): void {
    this.filter = filter;
    this.renderAll();
  }

  private renderCell(index: number, cell: HTMLElement): void {
    const photo = this.shownPhoto(index);
    if (!photo) return;
    this.thumbs.show(this.cells.fill(cell, photo, this.state.pickMode === 0), this.thumbUrl(photo));
  }

  private pressCell(event: Event): void {
    const press = cellPress(event.target);
    if (!press) return;
    if (press.control === 'open') {
      this.openViewer(press.photoId);
      return;
    }
    const photo = this.state.photo(press.photoId);
    if (photo) void this.change(photo, tickChange(photo));
  }

  private thumbUrl(photo: PickPhoto): string {
    const wm = this.state.settings.wmRevision ?? 0;
    if (this.thumbAddresses?.wm !== wm) {
      this.thumbAddresses = { wm, of: thumbUrls(this.link.projectId, this.link.token, wm) };
    }
    return this.thumbAddresses.of(photo.id);
  }

  private async change(photo: PickPhoto, change: PhotoChange): Promise<void> {
    const eliminating = (this.state.settings.isPassMode ?? 0) > 0 && change.status === 0 && photo.status === 1;
    if (eliminating && !(await ask(texts.eliminateAsk, texts.eliminate))) return;
    if (!this.sendChange(photo.id, change)) return;
    this.state.changeLocally(photo.id, change);
    this.refreshPhoto(photo.id);
    this.renderHeader();
  }

  private sendChange(imageId: number, change: PhotoChange): boolean {
    if (change.status !== undefined) return this.socket.send({ type: 'setStatus', imageId, status: change.status });
    if (change.stars !== undefined) return this.socket.send({ type: 'setStars', imageId, stars: change.stars });
    if (change.flag !== undefined) return this.socket.send({ type: 'setFlag', imageId, flag: change.flag });
    return this.socket.send({ type: 'setTagsRemark', imageId, tags: change.tags ?? null, remark: change.remark ?? null });
  }

  private refreshPhoto(id: number): void {
    if (this.filter === 'selected') {
      this.computeShown();
      this.grid.refresh();
    }
    const at = this.shown ? this.shown.indexOf(id) : this.state.indexOf(id) ?? -1;
    if (at >= 0) this.grid.update(at);
    if (this.viewer?.photoId === id) this.viewer.show();
  }

  private openViewer(id: number): void {
    this.viewer?.close();
    this.viewer = new Viewer({
      ids: () => this.shownIds(),
      photo: (photoId) => this.state.photo(photoId),
      showThumb: (img, photo) => this.thumbs.show(img, this.thumbUrl(photo)),
      controls: (photo) => this.controls(photo),
    }, id, () => { this.viewer = null; });
  }

  private controls(photo: PickPhoto): HTMLElement[] {
    const settings = this.state.settings;
    const onChange = (p: PickPhoto, change: PhotoChange) => void this.change(p, change);
    const marks = this.state.pickMode === 0 ? tickControl(photo, onChange, true) : starControls(photo, onChange);
    const recommended = photo.recommended > 0 ? el('span', { class: 'ribbon inline' }, texts.recommended) : null;
    const editor = tagEditor(photo, {
      offeredTags: (settings.statusTags ?? 0) > 0 && splitTags(settings.tags).length ? splitTags(settings.tags) : null,
      remark: (settings.statusRemark ?? 0) > 0,
      save: (tags, remark) => void this.change(photo, { tags, remark }),
    });
    return [marks, recommended, editor].filter((part): part is HTMLElement => part !== null);
  }

  private openPackages(message: string | null): void {
    if (this.sheet) {
      this.sheet.setNote(message);
      return;
    }
    this.sheet = new PackagesSheet({
      packages: () => this.state.settings.upsellPackages,
      chosen: () => this.chosen,
      toggle: (id) => this.togglePackage(id),
    }, message, () => { this.sheet = null; });
  }

  private togglePackage(id: number): void {
    const settings = this.state.settings;
    const toggled = togglePackage(this.chosen, id, settings, settings.upsellPackages);
    if (toggled.warning) {
      this.showToast(toggled.warning);
      this.sheet?.setNote(toggled.warning);
    }
    if (!toggled.changed) return;
    if (!this.socket.send({ type: 'setSelectedUpsellPackages', packageIds: [...toggled.chosen].sort((a, b) => a - b) })) return;
    this.chosen = toggled.chosen;
    this.sheet?.setNote(null);
    this.sheet?.show();
    this.renderHeader();
  }

  private pressDone(): void {
    const settings = this.state.settings;
    const count = this.picked();
    const gate = confirmPackageGateMessage(this.chosen, count, settings, settings.upsellPackages);
    if (gate) {
      this.openPackages(gate);
      return;
    }
    this.openSummary(count);
  }

  private openSummary(count: number): void {
    const settings = this.state.settings;
    const names = settings.upsellPackages.filter((p) => this.chosen.has(p.id)).map((p) => p.name);
    const extra = extraTotalCentsWithSelection(this.chosen, count, settings, settings.upsellPackages);
    const layer = new Overlay('summary', texts.summaryTitle);
    layer.body.append(
      el('p', {}, texts.summaryCount(count)),
      el('p', {}, `${texts.summaryPackages}${names.length ? names.join('、') : texts.noPackage}`),
      extra > 0 ? el('p', { class: 'extra' }, texts.extra(formatYuanFromCents(extra))) : '',
      el('div', { class: 'actions' }, undefined, [
        button(texts.back, () => layer.close()),
        button(texts.submit, () => {
          this.socket.send({ type: 'confirmPick', selectedPackageIds: [...this.chosen].sort((a, b) => a - b) });
          layer.close();
        }, { class: 'primary submit' }),
      ]),
    );
  }

  private showToast(message: string): void {
    this.toast.textContent = message;
    this.toast.hidden = false;
    if (this.toastTimer !== null) this.deps.timers.clearTimeout(this.toastTimer);
    this.toastTimer = this.deps.timers.setTimeout(() => { this.toast.hidden = true; }, 4000);
  }

  private showInvalid(): void {
    this.socket.stop();
    this.thumbs.stop();
    this.viewer?.close();
    this.sheet?.close();
    for (const layer of document.querySelectorAll('.overlay')) layer.remove();
    this.root.replaceChildren(el('div', { class: 'invalid', role: 'alert' }, texts.invalidLink));
  }
}
