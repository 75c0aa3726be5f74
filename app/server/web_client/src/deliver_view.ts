// The delivery page: the project's delivered folder, browsed by folder with pages of 80 entries, previews of
// images and a download link for every file.
import { button, el } from './dom.ts';
import type { PageLink } from './link.ts';
import { Overlay } from './overlay.ts';
import { texts } from './texts.ts';
import { deliveryUrl, joinRel } from './urls.ts';

export const kDeliveryPage = 80;
const kPreviewable = ['.jpg', '.jpeg', '.png', '.gif', '.webp', '.bmp', '.svg'];

export interface DeliveryEntry {
  name: string;
  isDir: boolean;
  size: number;
  mtimeMs: number;
}

interface ListAnswer {
  entries: DeliveryEntry[];
  total: number;
  offset: number;
}

export function isPreviewable(name: string): boolean {
  const lower = name.toLowerCase();
  return kPreviewable.some((end) => lower.endsWith(end));
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}

// The text for an error answer of the delivery API.
export function deliveryErrorText(code: unknown): string {
  return (typeof code === 'string' && texts.deliverErrors[code]) || texts.loadFailed;
}

class DeliveryError extends Error {}

async function getJson<T>(fetcher: (url: string) => Promise<Response>, url: string): Promise<T> {
  let answer: Response;
  let body: unknown = null;
  try {
    answer = await fetcher(url);
    body = await answer.json();
  } catch {
    throw new DeliveryError(texts.loadFailed);
  }
  if (!answer.ok) throw new DeliveryError(deliveryErrorText((body as { error?: unknown } | null)?.error));
  return body as T;
}

export class DeliverView {
  private readonly title = el('h1', { class: 'project' });
  private readonly crumbs = el('nav', { class: 'crumbs', 'aria-label': texts.rootFolder });
  private readonly list = el('ul', { class: 'entries' });
  private readonly more = button(texts.loadMore, () => void this.loadPage(), { class: 'more', hidden: true });
  private readonly message = el('p', { class: 'message', role: 'alert', hidden: true });
  private rootName = '';
  private folder = '';
  private loaded = 0;
  // Answers for a folder left since are dropped.
  private generation = 0;

  constructor(root: HTMLElement, private readonly link: PageLink,
    private readonly fetcher: (url: string) => Promise<Response> = (url) => fetch(url)) {
    root.replaceChildren(el('div', { class: 'deliver' }, undefined, [
      el('header', { class: 'bar' }, undefined, [this.title]), this.crumbs, this.message, this.list, this.more,
    ]));
    void this.start();
  }

  private async start(): Promise<void> {
    try {
      const meta = await getJson<{ projectName: string; rootName: string }>(this.fetcher,
        deliveryUrl('meta', this.link.projectId, this.link.token));
      this.title.textContent = meta.projectName || texts.deliverTitle;
      this.rootName = meta.rootName;
      await this.open('');
    } catch (error) {
      this.fail(error);
    }
  }

  private async open(folder: string): Promise<void> {
    this.generation++;
    this.folder = folder;
    this.loaded = 0;
    this.list.replaceChildren();
    this.message.hidden = true;
    this.renderCrumbs();
    await this.loadPage();
  }

  private async loadPage(): Promise<void> {
    const generation = this.generation;
    this.more.disabled = true;
    try {
      const page = await getJson<ListAnswer>(this.fetcher, deliveryUrl('list', this.link.projectId, this.link.token,
        { rel: this.folder, offset: this.loaded, limit: kDeliveryPage }));
      if (generation !== this.generation) return;
      for (const entry of page.entries) this.list.append(this.entryRow(entry));
      this.loaded += page.entries.length;
      this.more.hidden = this.loaded >= page.total || page.entries.length === 0;
      if (page.total === 0) this.showMessage(texts.emptyFolder);
    } catch (error) {
      if (generation === this.generation) this.fail(error);
    } finally {
      this.more.disabled = false;
    }
  }

  private renderCrumbs(): void {
    const parts = this.folder === '' ? [] : this.folder.split('/');
    const items: Node[] = [button(this.rootName || texts.rootFolder, () => void this.open(''), { class: 'crumb' })];
    parts.forEach((part, at) => {
      const target = parts.slice(0, at + 1).join('/');
      items.push(el('span', { class: 'sep' }, '/'), button(part, () => void this.open(target), { class: 'crumb' }));
    });
    this.crumbs.replaceChildren(...items);
  }

  private entryRow(entry: DeliveryEntry): HTMLElement {
    const rel = joinRel(this.folder, entry.name);
    if (entry.isDir) {
      return el('li', { class: 'entry dir' }, undefined, [
        button(entry.name, () => void this.open(rel), { class: 'folder' }),
      ]);
    }
    const { projectId, token } = this.link;
    const name = isPreviewable(entry.name)
      ? button(entry.name, () => this.preview(entry.name, rel), { class: 'file-name previewable' })
      : el('span', { class: 'file-name' }, entry.name);
    const download = el('a', { class: 'download', href: deliveryUrl('file', projectId, token, { rel, download: true }),
      download: entry.name }, texts.download);
    return el('li', { class: 'entry file' }, undefined, [name, el('span', { class: 'size' }, formatSize(entry.size)), download]);
  }

  private preview(name: string, rel: string): void {
    let shown: string | null = null;
    const layer = new Overlay('preview', name, () => {
      if (shown) URL.revokeObjectURL(shown);
    });
    const note = el('p', { class: 'message', role: 'alert', hidden: true });
    const picture = el('img', { class: 'large', alt: name });
    const download = el('a', { class: 'download', href: deliveryUrl('file', this.link.projectId, this.link.token,
      { rel, download: true }), download: name }, texts.download);
    layer.body.append(picture, note, download);
    void this.fetcher(deliveryUrl('preview', this.link.projectId, this.link.token, { rel })).then(async (answer) => {
      if (answer.ok) {
        const blob = await answer.blob();
        if (!layer.element.isConnected) return;
        shown = URL.createObjectURL(blob);
        picture.src = shown;
        return;
      }
      const body = await answer.json().catch(() => null) as { error?: unknown } | null;
      picture.remove();
      note.textContent = deliveryErrorText(body?.error);
      note.hidden = false;
    }).catch(() => {
      note.textContent = texts.loadFailed;
      note.hidden = false;
    });
  }

  private fail(error: unknown): void {
    this.more.hidden = true;
    this.showMessage(error instanceof DeliveryError ? error.message : texts.loadFailed);
  }

  private showMessage(text: string): void {
    this.message.textContent = text;
    this.message.hidden = false;
  }
}
