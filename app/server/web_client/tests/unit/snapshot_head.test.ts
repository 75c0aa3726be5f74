// A large snapshot read by its head: the counts and first photos agree with the whole text, anything the
// page reads past the head reads the rest first, a patch before the rest is read is kept, and a text the
// quick read cannot trust is read whole.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PickState } from '../../src/pick_state.ts';
import type { PickPhoto, Snapshot } from '../../src/protocol.ts';
import { readServerFrame, readSnapshotHead } from '../../src/snapshot_head.ts';

// The server's photo fields in the server's order, as its compact encoder writes them.
function photo(id: number, fields: Partial<PickPhoto> = {}): PickPhoto {
  return { id, name: `IMG_${id}.jpg`, width: 600, height: 400, status: 0, stars: 0, flag: 0, recommended: 0,
    tags: null, remark: null, ...fields };
}

// Photo n is ticked when n % 3 == 0, starred when n % 4 == 0, flagged when n % 7 == 0.
function photos(count: number): PickPhoto[] {
  return Array.from({ length: count }, (_, n) => photo(n + 1, {
    status: n % 3 === 0 ? 1 : 0, stars: n % 4 === 0 ? 2 : 0, flag: n % 7 === 0 ? 1 : 0,
    name: n === 5 ? '婚礼 "},{" 第一天.jpg' : `IMG_${n + 1}.jpg`,
  }));
}

function snapshotText(list: PickPhoto[], pickMode = 0, fields: Partial<Snapshot> = {}): string {
  return JSON.stringify({ type: 'snapshot', projectId: 12, projectName: '婚礼', pickPhase: 1,
    settings: { upsellPackages: [], pickMode, wmRevision: 3 }, photos: list, ...fields });
}

const isTicked = (p: PickPhoto) => p.status === 1;
const isMarked = (p: PickPhoto) => p.stars > 0 || p.flag > 0;

test('the head holds the first photos and the counts of the whole snapshot in either pick mode', () => {
  const list = photos(1000);
  for (const [pickMode, picked] of [[0, isTicked], [1, isMarked]] as const) {
    const head = readSnapshotHead(snapshotText(list, pickMode), 40);
    assert.ok(head, `mode ${pickMode}`);
    assert.equal(head.photoCount, 1000);
    assert.equal(head.pickedCount, list.filter(picked).length, `mode ${pickMode}`);
    // Photo 6's name holds the separator between photos: the head keeps one photo fewer.
    assert.deepEqual(head.snapshot.photos, list.slice(0, 39));
    assert.equal(head.snapshot.settings.wmRevision, 3);
    assert.deepEqual(head.rest()?.photos, list);
  }
});

test('a text the quick read cannot trust is read whole', () => {
  const list = photos(100);
  const reordered = list.map(({ status, ...rest }) => ({ ...rest, status }));
  const cases: [string, string][] = [
    ['fewer photos than the head', snapshotText(photos(30))],
    ['photos not last', JSON.stringify({ type: 'snapshot', projectId: 12, photos: list, projectName: 'x', pickPhase: 0,
      settings: { upsellPackages: [] } })],
    ['fields in another order', snapshotText(reordered)],
    ['spaced out', JSON.stringify(JSON.parse(snapshotText(list)), null, 1)],
    ['a head cut inside a name', snapshotText(list.map((p) => photo(p.id, { name: 'a},{b},{c' })))],
    ['not a snapshot', JSON.stringify({ type: 'patch', projectId: 12, photos: list })],
  ];
  for (const [name, text] of cases) {
    assert.equal(readSnapshotHead(text, 40), null, name);
    // Read whole, it is still the page's message (or, for the patch, not one the page takes).
    const frame = readServerFrame(text);
    assert.notEqual(frame?.type, 'snapshotHead', name);
  }
});

test('the state shows the head\'s counts, and anything that reads past the head reads the rest first', () => {
  const list = photos(1000);
  const text = snapshotText(list);
  type Read = (state: PickState) => unknown;
  // [what is read, what it gives once the rest is in]
  const reads: [string, Read, unknown][] = [
    ['a photo past the head', (state) => state.photoAt(700)?.id, 701],
    ['a photo by id', (state) => state.photo(999)?.name, 'IMG_999.jpg'],
    ['every photo', (state) => state.all().length, 1000],
    ['a local change', (state) => { state.changeLocally(800, { status: 1 }); return state.photo(800)?.status; }, 1],
  ];
  for (const [name, read, expected] of reads) {
    const state = new PickState();
    const head = readSnapshotHead(text, 40);
    assert.ok(head);
    state.applySnapshotHead(head);
    assert.ok(state.partial, name);
    assert.equal(state.count, 1000, name);
    assert.equal(state.pickedCount(), list.filter(isTicked).length, name);
    assert.equal(state.photoAt(38)?.id, 39, name);
    assert.ok(state.partial, `${name}: the head's own photos need no more`);
    assert.deepEqual(read(state), expected, name);
    assert.equal(state.partial, false, name);
    assert.equal(state.count, 1000, name);
  }
});

test('a patch that comes before the rest is read is kept, and the counts follow it', () => {
  const list = photos(1000);
  const state = new PickState();
  const head = readSnapshotHead(snapshotText(list), 40);
  assert.ok(head);
  state.applySnapshotHead(head);
  const ticked = list.filter(isTicked).length;
  // Photo 900 is not ticked in the snapshot (899 % 3 != 0); the desktop ticks it.
  assert.ok(state.applyPatch({ type: 'patch', projectId: 12, photos: [photo(900, { status: 1 })] }));
  assert.equal(state.photo(900)?.status, 1);
  assert.equal(state.pickedCount(), ticked + 1);
  // Reading the rest again changes nothing.
  assert.ok(state.complete());
  assert.equal(state.photo(900)?.status, 1);
});

test('an unreadable rest brings the pick before the snapshot back and says so', () => {
  const before = photos(50);
  const list = photos(1000);
  // The text breaks past the head: the quick read cannot see it, the whole read can.
  const broken = snapshotText(list).replace('"name":"IMG_900.jpg"', '"name":IMG_900.jpg');
  let restored = 0;
  const state = new PickState(() => restored++);
  state.applySnapshot(JSON.parse(snapshotText(before, 0, { projectName: '毕业照' })) as Snapshot);
  const head = readSnapshotHead(broken, 40);
  assert.ok(head);
  state.applySnapshotHead(head);
  assert.equal(state.projectName, '婚礼');
  assert.equal(state.complete(), false);
  assert.equal(restored, 1);
  assert.equal(state.partial, false);
  assert.equal(state.count, 50);
  assert.equal(state.projectName, '毕业照');
  assert.equal(state.photoAt(60), undefined);
  assert.deepEqual(state.all(), before);
});
