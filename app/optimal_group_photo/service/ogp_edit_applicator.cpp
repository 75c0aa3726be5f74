/*
 * Replays and undoes recorded edits on one photo by dispatching each operation to the overload for
 * its kind. Strokes are changed through the context's callbacks, while replacements and AI edits
 * go through their repositories. Stroke operations end once the strokes are saved; the other kinds
 * then rebuild the fused preview and refresh the edit flags, which has to follow all record
 * changes. Strokes are matched by commitSeq throughout.
 */
#include "optimal_group_photo/service/ogp_edit_applicator.h"

#include <algorithm>
#include <set>
#include <utility>

#include "optimal_group_photo/data/ogp_ai_inpaint_edit_repository.h"
#include "optimal_group_photo/data/ogp_replacement_repository.h"

namespace {

enum class OgpStrokeListMode { prune, restore };

std::set<std::int64_t> ogpCommitSeqs(const std::vector<OgpRetouchStroke>& strokes) {
  std::set<std::int64_t> seqs;
  for (const OgpRetouchStroke& stroke : strokes) seqs.insert(stroke.commitSeq);
  return seqs;
}

// Stable, so strokes sharing a commitSeq keep their relative order.
void ogpSortByCommitSeq(std::vector<OgpRetouchStroke>& strokes) {
  std::ranges::stable_sort(strokes, {}, &OgpRetouchStroke::commitSeq);
}

// Prune mode takes the listed strokes out of the photo's strokes; restore mode puts the missing ones back.
QCoro::Task<> ogpApplyStrokeList(const OgpEditApplyContext& context, const std::vector<OgpRetouchStroke>& list,
                                 OgpStrokeListMode mode) {
  // An empty list leaves the strokes alone and avoids a needless save.
  if (list.empty()) co_return;
  std::vector<OgpRetouchStroke> strokes = context.strokesFor(context.imageId);
  if (mode == OgpStrokeListMode::prune) {
    const std::set<std::int64_t> listed = ogpCommitSeqs(list);
    std::erase_if(strokes, [&listed](const OgpRetouchStroke& s) { return listed.contains(s.commitSeq); });
  } else {
    std::set<std::int64_t> present = ogpCommitSeqs(strokes);
    for (const OgpRetouchStroke& stroke : list) {
      // The insert fails for a number already present, so restoring twice adds nothing: strokes 1
      // and 4 with a list of 2 and 4 become 1, 2, 4 after the sort.
      if (present.insert(stroke.commitSeq).second) strokes.push_back(stroke);
    }
    ogpSortByCommitSeq(strokes);
  }
  // The new list has to be set first, because saving is given just the photo id.
  context.setStrokes(context.imageId, std::move(strokes));
  co_await context.saveStrokes(context.imageId);
}

// Neither call receives the edit itself, so the caller must have finished storing its changes
// before this runs.
QCoro::Task<> ogpRegenerateAndRefresh(const OgpEditApplyContext& context) {
  co_await context.regenerateFusedPreview(context.imageId, context.onProgress);
  co_await context.refreshImageEditFlags(context.imageId);
}

// Looks at both sides of the edit, so applying and reverting the same operation pass the same flag
// even if baked faces occur on just one side.
bool ogpBatchUsesBakedFaces(const OgpBatchFusionEditOp& op) {
  const auto baked = [](const OgpReplacementPair& pair) { return pair.targetBakedFaceId.has_value(); };
  return std::ranges::any_of(op.pairsAfter, baked) || std::ranges::any_of(op.pairsBefore, baked);
}

}  // namespace

// The operation and context are taken by value so that they live in this coroutine's frame until
// the awaited work is done; everything below it works on references.
QCoro::Task<> OgpImageEditApplicator::applyOp(OgpEditOp op, OgpEditApplyContext context) {
  co_await startApply(op, context);
}

QCoro::Task<> OgpImageEditApplicator::revertOp(OgpEditOp op, OgpEditApplyContext context) {
  co_await startRevert(op, context);
}

// Not a coroutine itself: it hands back the task of the chosen overload, which still refers to
// both arguments. A caller must keep them alive until that task finishes.
QCoro::Task<> OgpImageEditApplicator::startApply(const OgpEditOp& op, const OgpEditApplyContext& context) {
  return std::visit([this, &context](const auto& kind) { return apply(kind, context); }, op);
}

QCoro::Task<> OgpImageEditApplicator::startRevert(const OgpEditOp& op, const OgpEditApplyContext& context) {
  return std::visit([this, &context](const auto& kind) { return revert(kind, context); }, op);
}

QCoro::Task<> OgpImageEditApplicator::apply(const OgpStrokeEditOp& op, const OgpEditApplyContext& context) {
  std::vector<OgpRetouchStroke> strokes = context.strokesFor(context.imageId);
  // Applying a stroke that is already there ends without a save, so a repeated apply cannot
  // duplicate it.
  if (ogpCommitSeqs(strokes).contains(op.stroke.commitSeq)) co_return;
  strokes.push_back(op.stroke);
  ogpSortByCommitSeq(strokes);
  context.setStrokes(context.imageId, std::move(strokes));
  co_await context.saveStrokes(context.imageId);
}

QCoro::Task<> OgpImageEditApplicator::revert(const OgpStrokeEditOp& op, const OgpEditApplyContext& context) {
  std::vector<OgpRetouchStroke> strokes = context.strokesFor(context.imageId);
  std::erase_if(strokes, [&op](const OgpRetouchStroke& s) { return s.commitSeq == op.stroke.commitSeq; });
  context.setStrokes(context.imageId, std::move(strokes));
  co_await context.saveStrokes(context.imageId);
}

QCoro::Task<> OgpImageEditApplicator::apply(const OgpAiInpaintEditOp& op, const OgpEditApplyContext& context) {
  co_await _aiEdits->restore(op.aiEdit);
  co_await ogpRegenerateAndRefresh(context);
}

QCoro::Task<> OgpImageEditApplicator::revert(const OgpAiInpaintEditOp& op, const OgpEditApplyContext& context) {
  co_await _aiEdits->removeByIdKeepPatch(op.aiEdit.id);
  co_await ogpRegenerateAndRefresh(context);
}

// The new pair is stored first, then the strokes and AI edits that the replacement displaced are
// taken away, and the preview is rebuilt last from the combined result.
QCoro::Task<> OgpImageEditApplicator::apply(const OgpFaceFusionEditOp& op, const OgpEditApplyContext& context) {
  co_await _replacements->restorePair(op.pair, _projectId);
  context.onPairRestored(op.pair);
  co_await ogpApplyStrokeList(context, op.prunedStrokes, OgpStrokeListMode::prune);
  for (const OgpAiInpaintEdit& edit : op.removedAiEdits) co_await _aiEdits->removeByIdKeepPatch(edit.id);
  co_await ogpRegenerateAndRefresh(context);
}

QCoro::Task<> OgpImageEditApplicator::revert(const OgpFaceFusionEditOp& op, const OgpEditApplyContext& context) {
  // Without an earlier pair the face had no replacement before, so undoing removes the record and
  // its metadata; otherwise the earlier pair is stored again over the current one.
  if (!op.previousPair) {
    const bool baked = op.pair.targetBakedFaceId.has_value();
    co_await _replacements->removeByTargetFace(op.targetFaceKey,
                                               baked ? std::optional(op.targetFaceKey) : std::nullopt);
    context.clearReplacementMeta(op.targetFaceKey);
  } else {
    co_await _replacements->restorePair(*op.previousPair, _projectId);
    context.onPairRestored(*op.previousPair);
  }
  co_await ogpApplyStrokeList(context, op.prunedStrokes, OgpStrokeListMode::restore);
  // The displaced AI edits return before the preview is rebuilt, so that it can include them.
  for (const OgpAiInpaintEdit& edit : op.removedAiEdits) co_await _aiEdits->restore(edit);
  co_await ogpRegenerateAndRefresh(context);
}

QCoro::Task<> OgpImageEditApplicator::apply(const OgpBatchFusionEditOp& op, const OgpEditApplyContext& context) {
  co_await _replacements->restorePairsForImage(ogpBatchUsesBakedFaces(op), context.imageId, op.pairsAfter,
                                               _projectId);
  // The context hears of each pair after the repository has stored the whole set, and before the
  // strokes change.
  for (const OgpReplacementPair& pair : op.pairsAfter) context.onPairRestored(pair);
  co_await ogpApplyStrokeList(context, op.prunedStrokes, OgpStrokeListMode::prune);
  co_await ogpRegenerateAndRefresh(context);
  co_await context.loadReplacementState();
}

QCoro::Task<> OgpImageEditApplicator::revert(const OgpBatchFusionEditOp& op, const OgpEditApplyContext& context) {
  co_await _replacements->restorePairsForImage(ogpBatchUsesBakedFaces(op), context.imageId, op.pairsBefore,
                                               _projectId);
  // The photo's AI edits go back to the recorded earlier list together with the earlier pairs,
  // ahead of the preview.
  co_await _aiEdits->restoreEditsForImage(op.aiEditsBefore, context.imageId);
  for (const OgpReplacementPair& pair : op.pairsBefore) context.onPairRestored(pair);
  co_await ogpApplyStrokeList(context, op.prunedStrokes, OgpStrokeListMode::restore);
  co_await ogpRegenerateAndRefresh(context);
  // Reloaded at the very end, once pairs, AI edits, strokes and preview are all back in their
  // earlier state.
  co_await context.loadReplacementState();
}
