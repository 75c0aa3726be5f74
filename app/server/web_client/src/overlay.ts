// A full-screen layer above the page (the large view, the packages, the summary, a question); Escape and the
// close button remove it.
import { button, el } from './dom.ts';
import { texts } from './texts.ts';

export class Overlay {
  readonly element: HTMLElement;
  readonly body: HTMLElement;
  private readonly onKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') this.close();
  };

  constructor(kind: string, title: string, private readonly onClose: () => void = () => {}) {
    this.body = el('div', { class: 'overlay-body' });
    this.element = el('div', { class: `overlay ${kind}`, role: 'dialog', 'aria-label': title }, undefined, [
      el('div', { class: 'overlay-bar' }, undefined, [
        el('h2', {}, title), button(texts.close, () => this.close(), { class: 'close', 'aria-label': texts.close }),
      ]),
      this.body,
    ]);
    document.body.append(this.element);
    document.addEventListener('keydown', this.onKey);
  }

  close(): void {
    if (!this.element.isConnected) return;
    document.removeEventListener('keydown', this.onKey);
    this.element.remove();
    this.onClose();
  }
}

// Asks a yes-or-no question; resolves true for the first answer.
export function ask(question: string, yes: string): Promise<boolean> {
  return new Promise((resolve) => {
    let answered = false;
    const layer = new Overlay('question', question, () => {
      if (!answered) resolve(false);
    });
    const answer = (value: boolean) => {
      answered = true;
      layer.close();
      resolve(value);
    };
    layer.body.append(el('div', { class: 'actions' }, undefined, [
      button(texts.cancel, () => answer(false)), button(yes, () => answer(true), { class: 'primary danger' }),
    ]));
  });
}
