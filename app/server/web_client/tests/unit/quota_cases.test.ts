// The quota rules against the case table that the desktop's rules pass too (its path comes from the
// environment: VEXILO_PP_QUOTA_CASES).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import {
  confirmPackageGateMessage, extraTotalCentsWithSelection, floatingPickConfirmBlocked, formatYuanFromCents,
  normalizeChosenPackageIds, optionalSelectableCount, requiresPackageChoiceBeforeConfirm, togglePackage,
  type QuotaPackage, type QuotaSettings,
} from '../../src/quota.ts';

type Json = Record<string, any>;

// Integers beyond 2^53 stay exact: they are read as text and turned into BigInt where a rule takes one.
function parseExact(text: string): Json {
  return JSON.parse(text.replace(/(?<=[:[,]\s*)(-?\d{16,})(?=\s*[,}\]])/g, '"$1"'));
}

function loadTable(): Json[] {
  const file = process.env.VEXILO_PP_QUOTA_CASES;
  assert.ok(file, 'VEXILO_PP_QUOTA_CASES names the case table');
  const table = parseExact(readFileSync(file, 'utf8'));
  assert.ok(Array.isArray(table.cases) && table.cases.length > 0, 'the table holds cases');
  return table.cases;
}

function settingsOf(value: Json | null): QuotaSettings | null {
  if (value === null) return null;
  return {
    upsellEnabled: value.upsell_enabled ?? 0,
    upsellPerPhotoExtraCents: value.upsell_per_photo_extra ?? 0,
    upsellPackagesAllowMulti: value.upsell_packages_allow_multi ?? 0,
    baseSelectableCount: value.base_selectable_count ?? null,
  };
}

function packagesOf(value: Json[]): QuotaPackage[] {
  return value.map((p) => ({ id: p.id ?? 0, photoCount: p.photo_count ?? 0, priceCents: p.price_cents ?? 0,
    isRequired: p.is_required ?? 0 }));
}

const sorted = (ids: Iterable<number>) => [...ids].sort((a, b) => a - b);

const rules: Record<string, (c: Json) => void> = {
  requiresPackageChoice: (c) => assert.equal(
    requiresPackageChoiceBeforeConfirm(c.picked ?? 0, settingsOf(c.settings), packagesOf(c.packages)), c.expect),
  gateMessage: (c) => assert.equal(
    confirmPackageGateMessage(new Set(c.chosen), c.picked ?? 0, settingsOf(c.settings), packagesOf(c.packages)), c.expect),
  confirmBlocked: (c) => assert.equal(
    floatingPickConfirmBlocked(c.picked ?? 0, settingsOf(c.settings), packagesOf(c.packages)), c.expect),
  extraTotalCents: (c) => assert.equal(extraTotalCentsWithSelection(new Set(c.chosen), c.picked ?? 0,
    settingsOf(c.settings), packagesOf(c.packages)), c.expect),
  selectableCount: (c) => assert.equal(
    optionalSelectableCount(settingsOf(c.settings), c.fallback, packagesOf(c.packages)), c.expect),
  formatYuan: (c) => assert.equal(formatYuanFromCents(BigInt(c.cents)), c.expect),
  normalize: (c) => assert.deepEqual(
    sorted(normalizeChosenPackageIds(new Set(c.chosen), settingsOf(c.settings), packagesOf(c.packages))),
    sorted(c.expect)),
  toggle: (c) => {
    const toggled = togglePackage(new Set(c.chosen), c.package, settingsOf(c.settings), packagesOf(c.packages));
    assert.deepEqual(sorted(toggled.chosen), sorted(c.expect.chosen));
    assert.equal(toggled.warning, c.expect.warning);
    assert.equal(toggled.changed, c.expect.warning === null && !c.expect.unchanged);
  },
};

test('every case of the shared table holds', async (t) => {
  const seen = new Set<string>();
  for (const c of loadTable()) {
    seen.add(c.rule);
    await t.test(`${c.rule}: ${c.name ?? JSON.stringify(c)}`, () => {
      const check = rules[c.rule];
      assert.ok(check, `unknown rule ${c.rule}`);
      check(c);
    });
  }
  assert.deepEqual([...seen].sort(), Object.keys(rules).sort(), 'every rule has cases');
});

test('amounts of an ordinary number format like their BigInt', () => {
  for (const cents of [0, 5, 1230, -150, 123456789]) assert.equal(formatYuanFromCents(cents), formatYuanFromCents(BigInt(cents)));
});
