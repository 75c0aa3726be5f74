// The page's pick state: snapshots replace it, patches change one photo, the client's own changes show at
// once and give way to what the server sends; frames the page cannot read are dropped.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PickState } from '../../src/pick_state.ts';
import { decodeServerMessage, type PickPhoto, type Snapshot } from '../../src/protocol.ts';

function photo(id: number, fields: Partial<PickPhoto> = {}): PickPhoto {
  return { id, name: `IMG_${id}.jpg`, width: 600, height: 400, status: 0, stars: 0, flag: 0, recommended: 0,
    tags: null, remark: null, ...fields };
}

function snapshot(photos: PickPhoto[], fields: Partial<Snapshot> = {}): Snapshot {
  return { type: 'snapshot', projectId: 12, projectName: '婚礼', pickPhase: 1, settings: { upsellPackages: [], pickMode: 0 },
    photos, ...fields };
}

test('a snapshot replaces the whole state and drops unsettled changes', () => {
  const state = new PickState();
  state.applySnapshot(snapshot([photo(1), photo(2)]));
  state.changeLocally(1, { status: 1 });
  state.applySnapshot(snapshot([photo(2, { stars: 3 }), photo(3)], { pickPhase: 2, projectName: '毕业照' }));
  assert.equal(state.count, 2);
  assert.deepEqual(state.all().map((p) => p.id), [2, 3]);
  assert.equal(state.photo(2)?.stars, 3);
  assert.equal(state.photo(1), undefined);
  assert.equal(state.projectName, '毕业照');
  assert.ok(state.confirmed);
});

test('a local change shows at once and the server patch settles it', () => {
  const state = new PickState();
  state.applySnapshot(snapshot([photo(1), photo(2)]));
  state.changeLocally(1, { status: 1 });
  state.changeLocally(1, { stars: 4 });
  assert.equal(state.photo(1)?.status, 1);
  assert.equal(state.photo(1)?.stars, 4);
  // The server stored something else (another browser, the desktop): its row wins.
  assert.ok(state.applyPatch({ type: 'patch', projectId: 12, photos: [photo(1, { status: 0, stars: 2 })] }));
  assert.equal(state.photo(1)?.status, 0);
  assert.equal(state.photo(1)?.stars, 2);
  assert.equal(state.photo(2)?.status, 0);
});

test('a patch for a photo not in the snapshot changes nothing', () => {
  const state = new PickState();
  state.applySnapshot(snapshot([photo(1)]));
  assert.equal(state.applyPatch({ type: 'patch', projectId: 12, photos: [photo(9, { status: 1 })] }), false);
  assert.deepEqual(state.all().map((p) => p.id), [1]);
  state.changeLocally(9, { status: 1 });
  assert.equal(state.photo(9), undefined);
});

test('frames are decoded only when they are a known, well-formed message', () => {
  const cases: [string, string, string | null][] = [
    ['snapshot', JSON.stringify(snapshot([photo(1)])), 'snapshot'],
    ['snapshot without packages gets an empty list', JSON.stringify({ ...snapshot([]), settings: {} }), 'snapshot'],
    ['patch', JSON.stringify({ type: 'patch', projectId: 12, photos: [photo(1)] }), 'patch'],
    ['error', JSON.stringify({ type: 'error', message: '当前选片方案无法确认，请联系摄影师' }), 'error'],
    ['not JSON', '{"type":', null],
    ['an array', '[1,2]', null],
    ['unknown type', '{"type":"hello"}', null],
    ['patch of two photos', JSON.stringify({ type: 'patch', projectId: 12, photos: [photo(1), photo(2)] }), null],
    ['snapshot with a photo without id', JSON.stringify({ ...snapshot([]), photos: [{ name: 'x' }] }), null],
    ['error without text', '{"type":"error","message":5}', null],
  ];
  for (const [name, text, type] of cases) {
    const message = decodeServerMessage(text);
    assert.equal(message?.type ?? null, type, name);
  }
  const decoded = decodeServerMessage(JSON.stringify({ ...snapshot([]), settings: {} }));
  assert.ok(decoded?.type === 'snapshot');
  assert.deepEqual(decoded.settings.upsellPackages, []);
});

test('the picked count follows the pick mode, the client\'s unsettled changes and the server\'s patches', () => {
  const photos = () => [photo(1, { status: 1 }), photo(2, { stars: 2 }), photo(3, { flag: 2 }), photo(4)];
  type Step = (state: PickState) => void;
  const untick: Step = (state) => state.changeLocally(1, { status: 0 });
  const tickFour: Step = (state) => state.changeLocally(4, { status: 1 });
  const starFour: Step = (state) => state.changeLocally(4, { stars: 5 });
  const clearStars: Step = (state) => state.changeLocally(2, { stars: 0 });
  const patchTwo: Step = (state) => { state.applyPatch({ type: 'patch', projectId: 12, photos: [photo(2, { status: 1 })] }); };
  // [pick mode, steps, picked count]
  const cases: [number, Step[], number][] = [
    [0, [], 1], // ticked photos only
    [0, [untick], 0],
    [0, [tickFour], 2],
    [0, [untick, tickFour], 1],
    [0, [patchTwo], 2], // the server's row for photo 2 is ticked
    [1, [], 2], // starred or flagged photos: 2 and 3
    [1, [starFour], 3],
    [1, [clearStars], 1],
    [1, [patchTwo], 1], // the patch clears photo 2's stars
    [1, [untick], 2], // a tick does not count in star mode
  ];
  for (const [pickMode, steps, picked] of cases) {
    const state = new PickState();
    state.applySnapshot(snapshot(photos(), { settings: { upsellPackages: [], pickMode } }));
    for (const step of steps) step(state);
    assert.equal(state.pickedCount(), picked, `mode ${pickMode}, ${steps.length} steps: ${steps.map((s) => s.name).join(', ')}`);
  }
});
