/*
 * Keeps one photo's edit ops in a list with a cursor and hands back the op to revert or apply
 * again; carrying it out is left to the caller. Undo copies the op at the cursor to the redo stack
 * and redo takes it off again, so the stack holds the ops after the cursor in reverse and its
 * depth is size - 1 - cursor. The free function builds the starting list for loadBootstrap from
 * stored rows.
 */
#include "optimal_group_photo/service/ogp_edit_history.h"

#include <algorithm>
#include <utility>

void OgpImageEditHistory::push(OgpEditOp op) {
  // A new op after an undo drops the undone branch: with 5 ops and the cursor at 2, ops 3 and 4
  // go.
  if (_cursor < static_cast<int>(_ops.size()) - 1) _ops.erase(_ops.begin() + (_cursor + 1), _ops.end());
  _ops.push_back(std::move(op));
  // Takes off the whole surplus at once, oldest first: 60 loaded ops become 61 here and lose 11.
  if (_ops.size() > kMaxOps) _ops.erase(_ops.begin(), _ops.begin() + static_cast<long>(_ops.size() - kMaxOps));
  _cursor = static_cast<int>(_ops.size()) - 1;
  _redoStack.clear();
}

std::optional<OgpEditOp> OgpImageEditHistory::undo() {
  if (_cursor < 0) return std::nullopt;
  OgpEditOp op = _ops[static_cast<std::size_t>(_cursor)];
  --_cursor;
  _redoStack.push_back(op);
  return op;
}

std::optional<OgpEditOp> OgpImageEditHistory::redo() {
  if (_redoStack.empty()) return std::nullopt;
  OgpEditOp op = std::move(_redoStack.back());
  _redoStack.pop_back();
  // The op is still in the list from before its undo, so moving the cursor is enough.
  ++_cursor;
  return op;
}

void OgpImageEditHistory::loadBootstrap(std::vector<OgpEditOp> ops) {
  _ops = std::move(ops);
  _cursor = static_cast<int>(_ops.size()) - 1;
  _redoStack.clear();
  _loaded = true;
}

namespace {

struct OgpSortedEditOp {
  std::int64_t sequence = 0;
  int kindOrder = 0;
  OgpEditOp op;
};

}  // namespace

std::vector<OgpEditOp> ogpBootstrapEditOpsFromPersisted(const std::vector<OgpAiInpaintEdit>& aiEdits,
                                                        const std::vector<OgpReplacementPair>& pairs,
                                                        const std::vector<OgpRetouchStroke>& strokes) {
  std::vector<OgpSortedEditOp> sorted;
  for (const OgpReplacementPair& pair : pairs) {
    // A stored row tells nothing of what it replaced, so the previous pair and both removal lists
    // stay empty.
    sorted.push_back({pair.blendSeq, 0, OgpFaceFusionEditOp{pair.activeTargetKey(), std::nullopt, pair, {}, {}}});
  }
  for (const OgpAiInpaintEdit& edit : aiEdits) sorted.push_back({edit.blendSeq, 1, OgpAiInpaintEditOp{edit}});
  for (const OgpRetouchStroke& stroke : strokes) sorted.push_back({stroke.commitSeq, 2, OgpStrokeEditOp{stroke}});
  // The stable sort keeps input order for ops that match in both sequence and kind.
  std::ranges::stable_sort(sorted, [](const OgpSortedEditOp& a, const OgpSortedEditOp& b) {
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return a.kindOrder < b.kindOrder;
  });
  std::vector<OgpEditOp> ops;
  ops.reserve(sorted.size());
  for (OgpSortedEditOp& entry : sorted) ops.push_back(std::move(entry.op));
  return ops;
}
