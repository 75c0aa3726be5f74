// Redo (apply) and undo (revert) of a photo's edit ops: stored rows and the strokes file put back, then the
// fused preview regenerated through the controller's callbacks.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"
#include "optimal_group_photo/service/ogp_edit_ops.h"

class OgpAiInpaintEditRepository;
class OgpReplacementRepository;

// What the controller supplies for one undo or redo.
struct APP_EXPORT OgpEditApplyContext {
  std::int64_t imageId = 0;
  std::function<QCoro::Task<>(std::int64_t imageId, OgpProgressCallback onProgress)> regenerateFusedPreview;
  std::function<std::vector<OgpRetouchStroke>(std::int64_t imageId)> strokesFor;
  std::function<void(std::int64_t imageId, std::vector<OgpRetouchStroke> strokes)> setStrokes;
  std::function<QCoro::Task<>(std::int64_t imageId)> saveStrokes;
  std::function<void(const OgpReplacementPair& pair)> onPairRestored;
  std::function<void(std::int64_t targetKey)> clearReplacementMeta;
  std::function<QCoro::Task<>(std::int64_t imageId)> refreshImageEditFlags;
  std::function<QCoro::Task<>()> loadReplacementState;
  OgpProgressCallback onProgress;  // may be empty
};

class APP_EXPORT OgpImageEditApplicator {
 public:
  OgpImageEditApplicator(OgpReplacementRepository& replacements, OgpAiInpaintEditRepository& aiEdits,
                         std::int64_t projectId)
      : _replacements(&replacements), _aiEdits(&aiEdits), _projectId(projectId) {}

  QCoro::Task<> applyOp(OgpEditOp op, OgpEditApplyContext context);
  QCoro::Task<> revertOp(OgpEditOp op, OgpEditApplyContext context);

 private:
  // The kind's own step, started; the op and the context must outlive it.
  QCoro::Task<> startApply(const OgpEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> startRevert(const OgpEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> apply(const OgpStrokeEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> apply(const OgpAiInpaintEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> apply(const OgpFaceFusionEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> apply(const OgpBatchFusionEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> revert(const OgpStrokeEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> revert(const OgpAiInpaintEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> revert(const OgpFaceFusionEditOp& op, const OgpEditApplyContext& context);
  QCoro::Task<> revert(const OgpBatchFusionEditOp& op, const OgpEditApplyContext& context);

  OgpReplacementRepository* _replacements;
  OgpAiInpaintEditRepository* _aiEdits;
  std::int64_t _projectId;
};
