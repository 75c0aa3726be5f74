// The packages on offer: each with its photo count, services and price; required ones are chosen and locked.
import { button, el } from './dom.ts';
import { Overlay } from './overlay.ts';
import type { UpsellPackage } from './protocol.ts';
import { formatYuanFromCents } from './quota.ts';
import { texts } from './texts.ts';

export interface PackagesSource {
  packages(): UpsellPackage[];
  chosen(): ReadonlySet<number>;
  toggle(id: number): void;
}

export class PackagesSheet {
  private readonly layer: Overlay;
  private readonly note = el('p', { class: 'note', role: 'status' });
  private readonly list = el('div', { class: 'packages' });

  constructor(private readonly source: PackagesSource, message: string | null, onClose: () => void) {
    this.layer = new Overlay('packages-sheet', texts.packagesTitle, onClose);
    this.layer.body.append(this.note, this.list);
    this.setNote(message);
    this.show();
  }

  setNote(message: string | null): void {
    this.note.textContent = message ?? '';
    this.note.hidden = !message;
  }

  show(): void {
    const chosen = this.source.chosen();
    this.list.replaceChildren(...this.source.packages().map((item) => this.card(item, chosen.has(item.id))));
  }

  close(): void {
    this.layer.close();
  }

  private card(item: UpsellPackage, isChosen: boolean): HTMLElement {
    const required = item.isRequired > 0;
    const price = el('span', { class: 'price' }, `¥${formatYuanFromCents(item.priceCents)}`);
    const strike = item.strikePriceCents !== null
      ? el('s', { class: 'strike' }, `¥${formatYuanFromCents(item.strikePriceCents)}`) : null;
    const badges = el('span', { class: 'badges' }, undefined, [
      required ? el('span', { class: 'badge required' }, texts.required) : null,
      item.isRecommended > 0 ? el('span', { class: 'badge' }, texts.recommended) : null,
    ]);
    const card = button('', () => this.source.toggle(item.id), {
      class: `package${isChosen ? ' on' : ''}${required ? ' locked' : ''}`, 'aria-pressed': String(isChosen),
      'data-package-id': item.id,
    });
    card.append(
      el('span', { class: 'package-name' }, item.name), badges,
      el('span', { class: 'package-count' }, texts.photoCount(item.photoCount)),
      el('span', { class: 'services' }, item.services.join('、')), price, strike ?? '',
    );
    return card;
  }
}
