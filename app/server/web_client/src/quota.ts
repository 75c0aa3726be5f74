// The quota and package rules of a pick, as the desktop and the server judge them, so that the page shows
// the same limits and refusals before it asks the server.
import type { PickSettings, UpsellPackage } from './protocol.ts';

export type QuotaSettings = Pick<
  PickSettings,
  'upsellEnabled' | 'upsellPerPhotoExtraCents' | 'baseSelectableCount' | 'upsellPackagesAllowMulti'
>;
export type QuotaPackage = Pick<UpsellPackage, 'id' | 'photoCount' | 'priceCents' | 'isRequired'>;

export const quotaTexts = {
  choosePackageFirst: '请先选择优惠套餐',
  packagesTooSmall: '所选套餐包含张数不足，请补充套餐或调整选片',
  requiredCannotBeRemoved: '必选套餐不支持取消',
  singleChoiceOnly: '不支持选择多个套餐',
} as const;

const num = (value: number | null | undefined): number => value ?? 0;
const base = (settings: QuotaSettings): number | null => settings.baseSelectableCount ?? null;

function requiredIds(packages: readonly QuotaPackage[]): Set<number> {
  return new Set(packages.filter((p) => num(p.isRequired) > 0).map((p) => p.id));
}

function singleChoice(settings: QuotaSettings | null): boolean {
  return !settings || num(settings.upsellPackagesAllowMulti) < 1;
}

function chosenPackages(chosen: ReadonlySet<number>, packages: readonly QuotaPackage[]): QuotaPackage[] {
  return packages.filter((p) => chosen.has(p.id));
}

function coveredPhotos(chosen: ReadonlySet<number>, packages: readonly QuotaPackage[]): number {
  return chosenPackages(chosen, packages).reduce((sum, p) => sum + Math.max(num(p.photoCount), 0), 0);
}

function nothingToBuy(settings: QuotaSettings, packages: readonly QuotaPackage[]): boolean {
  return packages.length === 0 && num(settings.upsellPerPhotoExtraCents) <= 0;
}

export function overBaseCount(picked: number, settings: QuotaSettings | null): number {
  const limit = settings ? base(settings) : null;
  if (limit === null || limit >= picked) return 0;
  return picked - limit;
}

export function requiresPackageChoiceBeforeConfirm(
  picked: number, settings: QuotaSettings | null, packages: readonly QuotaPackage[]): boolean {
  return !!settings && num(settings.upsellEnabled) > 0 && num(settings.upsellPerPhotoExtraCents) <= 0 &&
    base(settings) === 0 && packages.length > 0 && overBaseCount(picked, settings) > 0;
}

export function confirmPackageGateMessage(chosen: ReadonlySet<number>, picked: number, settings: QuotaSettings | null,
  packages: readonly QuotaPackage[]): string | null {
  if (!requiresPackageChoiceBeforeConfirm(picked, settings, packages)) return null;
  if (chosen.size === 0) return quotaTexts.choosePackageFirst;
  if (coveredPhotos(chosen, packages) < overBaseCount(picked, settings)) return quotaTexts.packagesTooSmall;
  return null;
}

export function floatingPickConfirmBlocked(
  picked: number, settings: QuotaSettings | null, packages: readonly QuotaPackage[]): boolean {
  return picked >= 1 && !!settings && base(settings) === 0 && nothingToBuy(settings, packages);
}

export function extraTotalCentsWithSelection(chosen: ReadonlySet<number>, picked: number,
  settings: QuotaSettings | null, packages: readonly QuotaPackage[]): number {
  if (!settings || num(settings.upsellEnabled) <= 0 || nothingToBuy(settings, packages)) return 0;
  const perPhoto = num(settings.upsellPerPhotoExtraCents);
  const over = overBaseCount(picked, settings);
  if (chosen.size === 0) return perPhoto * over;
  const total = chosenPackages(chosen, packages).reduce((sum, p) => sum + num(p.priceCents), 0);
  return total + perPhoto * Math.max(over - coveredPhotos(chosen, packages), 0);
}

export function optionalSelectableCount(
  settings: QuotaSettings | null, fallback: number, packages: readonly QuotaPackage[]): number {
  const limit = settings ? base(settings) : null;
  if (!settings || limit === null) return fallback;
  if (num(settings.upsellEnabled) <= 0 || nothingToBuy(settings, packages)) return limit;
  return fallback;
}

// 1234 → "12.34", 1230 → "12.3", 1200 → "12"; exact for every 64-bit amount.
export function formatYuanFromCents(cents: number | bigint): string {
  const value = BigInt(cents);
  const magnitude = value < 0n ? -value : value;
  const fraction = (magnitude % 100n).toString().padStart(2, '0').replace(/0+$/, '');
  const whole = `${value < 0n ? '-' : ''}${magnitude / 100n}`;
  return fraction ? `${whole}.${fraction}` : whole;
}

export function normalizeChosenPackageIds(decoded: ReadonlySet<number>, settings: QuotaSettings | null,
  packages: readonly QuotaPackage[]): Set<number> {
  const known = new Set(packages.map((p) => p.id));
  const chosen = new Set([...decoded].filter((id) => known.has(id)));
  const required = requiredIds(packages);
  if (singleChoice(settings) && required.size > 0) return required;
  for (const id of required) chosen.add(id);
  return chosen;
}

export interface PackageToggle {
  chosen: Set<number>;
  changed: boolean;
  warning: string | null;
}

export function togglePackage(chosen: ReadonlySet<number>, packageId: number, settings: QuotaSettings | null,
  packages: readonly QuotaPackage[]): PackageToggle {
  const target = packages.find((p) => p.id === packageId);
  const same = (): Set<number> => new Set(chosen);
  if (!target) return { chosen: same(), changed: false, warning: null };
  const refuse = (warning: string): PackageToggle => ({ chosen: same(), changed: false, warning });
  const isChosen = chosen.has(packageId);
  if (isChosen && num(target.isRequired) > 0) return refuse(quotaTexts.requiredCannotBeRemoved);
  let next = same();
  if (!singleChoice(settings)) {
    if (isChosen) next.delete(packageId);
    else next.add(packageId);
    return { chosen: next, changed: true, warning: null };
  }
  const required = requiredIds(packages);
  if (isChosen) {
    next.clear();
  } else {
    if (required.size > 0 && num(target.isRequired) <= 0) return refuse(quotaTexts.singleChoiceOnly);
    next = new Set([packageId]);
  }
  for (const id of required) next.add(id);
  return { chosen: next, changed: true, warning: null };
}
