// Tags from the offered list and a remark of at most 140 characters; saved together.
import { button, el } from './dom.ts';
import type { PickPhoto } from './protocol.ts';
import { texts } from './texts.ts';

export const kRemarkLimit = 140;

export function splitTags(text: string | null | undefined): string[] {
  return (text ?? '').split(',').map((tag) => tag.trim()).filter((tag) => tag !== '');
}

export function joinTags(tags: Iterable<string>): string | null {
  const list = [...tags];
  return list.length ? list.join(',') : null;
}

export interface TagEditorOptions {
  offeredTags: string[] | null;  // null: tags are not offered
  remark: boolean;
  save(tags: string | null, remark: string | null): void;
}

export function tagEditor(photo: PickPhoto, options: TagEditorOptions): HTMLElement | null {
  if (!options.offeredTags && !options.remark) return null;
  const box = el('div', { class: 'tag-editor' });
  const chosen = new Set(splitTags(photo.tags));
  if (options.offeredTags) {
    const list = el('div', { class: 'tags' }, undefined, [el('span', { class: 'label' }, texts.tags)]);
    for (const tag of options.offeredTags) {
      const chip = button(tag, () => {
        if (chosen.has(tag)) chosen.delete(tag);
        else chosen.add(tag);
        chip.classList.toggle('on', chosen.has(tag));
        chip.setAttribute('aria-pressed', String(chosen.has(tag)));
      }, { class: chosen.has(tag) ? 'chip on' : 'chip', 'aria-pressed': String(chosen.has(tag)) });
      list.append(chip);
    }
    box.append(list);
  }
  let remark: HTMLTextAreaElement | null = null;
  if (options.remark) {
    remark = el('textarea', { class: 'remark', maxlength: kRemarkLimit, placeholder: texts.remarkPlaceholder,
      'aria-label': texts.remark });
    remark.value = photo.remark ?? '';
    box.append(remark);
  }
  box.append(button(texts.save, () => {
    const tags = options.offeredTags ? joinTags(chosen) : photo.tags;
    const text = remark ? [...remark.value].slice(0, kRemarkLimit).join('') : photo.remark;
    options.save(tags, text === '' ? null : text ?? null);
  }, { class: 'primary save' }));
  return box;
}
