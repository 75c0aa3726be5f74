// Face replacement and expression edits on the detail page: each stores one replacement row, pushes one undo
// step and composes a new fused preview; restores take a face or a whole photo back to what was imported.
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_blend_seq.h"
#include "optimal_group_photo/service/ogp_expression_controls.h"
#include "optimal_group_photo/service/ogp_face_detection.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "optimal_group_photo/service/ogp_paste_region.h"
#include "optimal_group_photo/service/ogp_replacement_pair_builders.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "page/component/common/view_util_loading.h"
#include "utils/view_util.h"

namespace {

// Stored as the replace range of an expression edit. A face replacement brings its own range in
// the caller's weights.
constexpr double kOgpExpressionEditReplaceRange = 2.3;

// The left eye stands for the whole set: a face without it counts as having no landmarks, and both
// kinds of edit refuse it before anything is written.
bool ogpFaceHasLandmarks(const OgpFaceModel& face) { return face.landmarks.leftEyeX().has_value(); }

// The AI edits go, the sequence is taken and the row is written in one transaction: a failure leaves the
// repaints in place rather than gone without the undo step that would bring them back.
std::int64_t ogpWriteFaceEdit(SqliteConnection& db, std::int64_t projectId, std::int64_t imageId,
                              std::int64_t strokesMaxSeq, const std::vector<std::int64_t>& aiEditIds,
                              std::int64_t targetAnchor, std::optional<std::int64_t> targetBakedId,
                              std::int64_t sourceAnchor, const OgpReplacementWeights& weights, std::int64_t nowMs) {
  SqliteTransaction transaction(db);
  for (std::int64_t id : aiEditIds) db.prepare("DELETE FROM ogp_ai_inpaint_edits WHERE id = ?").bind(1, id).run();
  // The edit must come after the strokes held in memory as well as after what the database knows.
  // With a highest stroke of 7 and an allocated 5 it gets 8; with an allocated 12 it gets 12.
  const std::int64_t seq = std::max(strokesMaxSeq + 1, ogpAllocateBlendSeqForImage(db, imageId));
  OgpReplacementRepository::upsert(db, projectId, targetAnchor, targetBakedId, sourceAnchor, weights, seq, nowMs);
  transaction.commit();
  return seq;
}

}  // namespace

// Passes on the text and drops the fraction. The lambda captures nothing, so it stays valid
// however long a compose keeps it.
OgpProgressCallback OgpProjectDetailController::_overlayProgress() {
  return [](double, const QString& text) { ViewUtilLoading::setMessage(text); };
}

// Answers from the map in memory without reading the database. The key is the id of the active
// face, which is the baked face's own id on a baked photo. Expression edits are entered too, so
// they also count as a replacement here.
bool OgpProjectDetailController::hasReplacementForFace(std::int64_t activeFaceId) const {
  return _replacementSourceByTarget.contains(activeFaceId);
}

// For an expression edit the source is the anchor of the edited face itself, so a value here need
// not mean that another face was pasted in.
std::optional<std::int64_t> OgpProjectDetailController::replacementSourceForFace(std::int64_t activeFaceId) const {
  const auto it = _replacementSourceByTarget.find(activeFaceId);
  if (it == _replacementSourceByTarget.end()) return std::nullopt;
  return it->second;
}

// A photo with a baked base can be restored even when it carries no edit at the moment, hence the
// second look in the database.
QCoro::Task<bool> OgpProjectDetailController::canRestoreToOriginal(std::int64_t imageId) {
  if (imageIsEdited(imageId)) co_return true;
  auto reading = _repositories->bakedImages.getByImageId(imageId);
  co_return (co_await reading).has_value();
}

QCoro::Task<std::int64_t> OgpProjectDetailController::countFaceUsedAsDonorOnOtherImages(OgpFaceModel face) {
  auto counting = _repositories->replacements.countAsDonorOnOtherImages(face.id, face.imageId);
  co_return co_await counting;
}

// A row is looked up in one of two ways: a baked face by 0 and its baked id, an imported face by
// its own id and no baked id. With baked face 42 the lookup is (0, 42), with imported face 42 it
// is (42, none). With no photo selected the id is taken as that of an imported face.
QCoro::Task<std::optional<OgpReplacementWeights>> OgpProjectDetailController::weightsForTargetFaceOrNull(
    std::int64_t activeFaceId) {
  const WorkTicket self = _work.ticket();
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image) co_return co_await _repositories->replacements.weightsForTarget(activeFaceId, std::nullopt);
  auto asking = _imageUsesBakedFaces(image->id);
  const bool baked = co_await asking;
  auto reading = baked ? _repositories->replacements.weightsForTarget(0, activeFaceId)
                       : _repositories->replacements.weightsForTarget(activeFaceId, std::nullopt);
  co_return co_await reading;
}

// Swaps an imported face for its baked counterpart when the photo has a baked base. A face that is
// already baked, or that has no counterpart, comes back as it was given.
QCoro::Task<OgpFaceModel> OgpProjectDetailController::_activeFaceOnImage(std::int64_t imageId, OgpFaceModel face) {
  const WorkTicket self = _work.ticket();
  auto asking = _imageUsesBakedFaces(imageId);
  if (face.isBaked || !co_await asking) co_return face;
  auto reading = _repositories->bakedFaces.getByOriginalFaceId(imageId, face.id);
  const std::optional<OgpFaceModel> baked = co_await reading;
  co_return baked.value_or(face);
}

// Gives the face that an edit may be stored against: first the one active on the photo, then with
// an anchor made sure of. Edits use the id of this result, not that of the face the page passed
// in, for their rows, maps and undo steps.
QCoro::Task<OgpFaceModel> OgpProjectDetailController::_editableFaceOnImage(std::int64_t imageId, OgpFaceModel face) {
  const WorkTicket self = _work.ticket();
  auto active = _activeFaceOnImage(imageId, std::move(face));
  auto anchoring = _ensureBakedFaceOgpAnchor(co_await active);
  co_return co_await anchoring;
}

// Replacement rows refer to faces by an anchor id, which a baked face without an original lacks.
// It gets an anchor row made from its own data, and the link is saved and also set on the returned
// copy. The caller has to go on with that copy, since its own argument stays unlinked.
QCoro::Task<OgpFaceModel> OgpProjectDetailController::_ensureBakedFaceOgpAnchor(OgpFaceModel face) {
  // Imported faces and baked faces already linked need nothing, so a repeated edit adds no second
  // anchor.
  if (!face.isBaked || face.originalFaceId) co_return face;
  const WorkTicket self = _work.ticket();
  auto inserting = _repositories->clusters.insertOgpFaceAnchorFromBakedFace(face);
  const std::int64_t anchor = co_await inserting;
  auto linking = _repositories->bakedFaces.updateOriginalFaceId(face.id, anchor);
  co_await linking;
  face.originalFaceId = anchor;
  // The cached copy has no link yet; an edit starting from it would insert another anchor.
  if (self) _facesByImageId.erase(face.imageId);
  co_return face;
}

// Reads the row with the same two kinds of key as the weights lookup, but for the photo that is
// named rather than the one selected. No value means the face has no replacement yet.
QCoro::Task<std::optional<OgpReplacementPair>> OgpProjectDetailController::_pairForActiveFace(std::int64_t activeId,
                                                                                            std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  auto asking = _imageUsesBakedFaces(imageId);
  const bool baked = co_await asking;
  auto reading = baked ? _repositories->replacements.pairForTarget(0, activeId)
                       : _repositories->replacements.pairForTarget(activeId, std::nullopt);
  co_return co_await reading;
}

// Writes the row and returns the pair as it now stands, built from the values just stored rather
// than read back.
QCoro::Task<OgpReplacementPair> OgpProjectDetailController::_storeFaceEdit(std::int64_t imageId, OgpFaceModel target,
                                                                           std::int64_t sourceAnchor,
                                                                           OgpReplacementWeights weights,
                                                                           std::vector<OgpAiInpaintEdit> removedAiEdits) {
  const WorkTicket self = _work.ticket();
  // The highest stroke number is taken from memory. If the strokes were not loaded first, the edit
  // could be numbered below one that is already saved.
  co_await ensureCloneStampStrokesLoaded(imageId);
  // There is no pair to return at this point, so the closed page is signalled by an exception.
  // Both callers catch it and stay silent, since their own ticket has lapsed too.
  if (!self) throw std::runtime_error("页面已关闭");
  const std::int64_t strokesMax = ogpMaxStrokeCommitSeq(cloneStampStrokesFor(imageId));
  std::vector<std::int64_t> aiEditIds;
  for (const OgpAiInpaintEdit& edit : removedAiEdits) aiEditIds.push_back(edit.id);
  const std::int64_t targetAnchor = ogpReplacementAnchorFaceId(target);
  const std::optional<std::int64_t> targetBakedId = target.isBaked ? std::optional(target.id) : std::nullopt;
  const std::int64_t projectId = _project.id;
  const std::int64_t now = _deps.clock->now().toMSecsSinceEpoch();
  // The lambda works on copies of plain values and touches no member, so the write does not depend
  // on the controller.
  auto writing = _deps.database.runWrite([=](SqliteConnection& db) {
    return ogpWriteFaceEdit(db, projectId, imageId, strokesMax, aiEditIds, targetAnchor, targetBakedId, sourceAnchor,
                            weights, now);
  });
  const std::int64_t seq = co_await writing;
  co_return ogpReplacementPairAfterUpsertForTarget(seq, sourceAnchor, target, weights);
}

// Runs in a fixed order: checks, anchors, the old pair, the write, the pruning of strokes, the
// undo step and last the new preview. True is returned only when all of it went through with the
// page still open.
QCoro::Task<bool> OgpProjectDetailController::applyFaceReplace(OgpFaceModel targetFace, OgpFaceModel sourceFace,
                                                               std::vector<OgpAiInpaintEdit> aiEditsToRemove,
                                                               OgpReplacementWeights weights) {
  const WorkTicket self = _work.ticket();
  auto ensuring = _ensureBasicModels();
  if (!co_await ensuring) co_return false;
  // Both faces are tested before the overlay appears and before any anchor or row is written.
  if (!ogpFaceHasLandmarks(targetFace) || !ogpFaceHasLandmarks(sourceFace)) {
    _inform({QStringLiteral("这张脸角度或清晰度不够，暂时无法替换"), QStringLiteral("提示"),
                            InfoBarSeverity::Warning, std::nullopt});
    co_return false;
  }
  // Declared outside the try block, so it covers the whole edit including the preview compose, and
  // is released on every way out.
  LoadingOverlayHold overlay;
  try {
    auto resolving = _resolveImage(targetFace.imageId);
    const std::optional<OgpImageModel> image = co_await resolving;
    if (!image) throw std::runtime_error("目标图不存在");
    const std::int64_t imageId = image->id;
    auto editableTarget = _editableFaceOnImage(imageId, targetFace);
    const OgpFaceModel target = co_await editableTarget;
    // The source is resolved against its own photo, which may be another one and may be baked when
    // the target's is not.
    auto editableSource = _editableFaceOnImage(sourceFace.imageId, sourceFace);
    const OgpFaceModel source = co_await editableSource;
    if (!self) co_return false;
    // Cleared before the weights are stored, so that the row and the undo step carry the same
    // value.
    if (weights.fusionMode != 0) weights.identityEnhance = false;
    co_await ensureEditHistoryLoaded(imageId);
    // Read before the write, which replaces the row: afterwards the old state could no longer be
    // put into the undo step. It is empty for a face replaced for the first time.
    auto readingBefore = _pairForActiveFace(target.id, imageId);
    const std::optional<OgpReplacementPair> before = co_await readingBefore;
    const std::int64_t sourceAnchor = ogpReplacementAnchorFaceId(source);
    auto storing = _storeFaceEdit(imageId, target, sourceAnchor, weights, aiEditsToRemove);
    const OgpReplacementPair after = co_await storing;
    // From here on the row is stored. The steps below bring the state in memory, the undo history
    // and the preview into line with it.
    if (!self) co_return false;
    _syncReplacementMeta(target.id, sourceAnchor, weights.replaceRange);
    _imagesWithReplacements.insert(imageId);
    std::vector<OgpRetouchStroke> pruned;
    // In this mode the strokes within the pasted region are taken out. In other modes the list
    // stays empty and the strokes stay.
    if (weights.fusionMode == 0) {
      auto pruning = _pruneRetouchStrokesInSmartReplaceRoi(imageId, source, target, weights.replaceRange);
      pruned = co_await pruning;
      if (!self) co_return false;
    }
    // The step carries both pairs, the pruned strokes and the removed repaints, because undoing
    // the edit has to bring all of them back together. It is pushed after the pruning, when that
    // list is known.
    _pushEditOp(imageId, OgpFaceFusionEditOp{target.id, before, after, pruned, aiEditsToRemove});
    co_await _afterFaceEdit(imageId);
    if (!self) co_return false;
    _inform({QStringLiteral("已替换人脸"), QStringLiteral("完成"), InfoBarSeverity::Success, std::nullopt});
    co_return true;
  } catch (...) {
    const QString text = ogpErrorText(std::current_exception());
    // A failure after the page closed is not shown.
    if (self) _inform({text, QStringLiteral("错误"), InfoBarSeverity::Error, std::nullopt});
  }
  co_return false;
}

// The common end of both edits. The preview is composed before the photos are reloaded, and
// listeners hear of the change after both. It returns without a word when the page closes, so the
// callers test their own ticket again.
QCoro::Task<> OgpProjectDetailController::_afterFaceEdit(std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  co_await regenerateFusedPreviewForImage(imageId, _overlayProgress());
  if (!self) co_return;
  co_await _reloadImagesKeepSelection(imageId);
  if (!self) co_return;
  _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(_project.id));
  _deps.events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(_project.id));
}

// Stores an expression edit as a replacement of the face by itself, so that it shares the row, the
// undo step and the preview compose with a real replacement. What was edited lies in the controls,
// kept as JSON in the weights.
QCoro::Task<bool> OgpProjectDetailController::applyFaceExpressionEdit(OgpFaceModel face, OgpExpressionControls controls,
                                                                      std::vector<OgpAiInpaintEdit> aiEditsToRemove,
                                                                      double faceSharpenAmount) {
  const WorkTicket self = _work.ticket();
  auto ensuring = _ensureBasicModels();
  if (!co_await ensuring) co_return false;
  try {
    // This edit needs a further model pack. It is awaited in a block of its own, so that its
    // failure gets a message naming the models.
    co_await _deps.packs.waitPackReady(QString::fromLatin1(kOgpLivePortraitPack));
  } catch (...) {
    const QString text = ogpErrorText(std::current_exception());
    if (self) {
      _inform({QStringLiteral("合照模型未就绪：") + text, QStringLiteral("错误"), InfoBarSeverity::Error,
                              std::nullopt});
    }
    co_return false;
  }
  if (!self) co_return false;
  if (!ogpFaceHasLandmarks(face)) {
    _inform({QStringLiteral("这张脸角度或清晰度不够，暂时无法编辑"), QStringLiteral("提示"),
                            InfoBarSeverity::Warning, std::nullopt});
    co_return false;
  }
  LoadingOverlayHold overlay;
  try {
    auto resolving = _resolveImage(face.imageId);
    const std::optional<OgpImageModel> image = co_await resolving;
    if (!image) throw std::runtime_error("目标图不存在");
    const std::int64_t imageId = image->id;
    auto editable = _editableFaceOnImage(imageId, face);
    const OgpFaceModel target = co_await editable;
    if (!self) co_return false;
    OgpReplacementWeights weights;
    weights.fusionMode = kOgpFusionModeExpressionEdit;
    // The three weights are zeroed explicitly, because the change is described by the controls
    // below and there is no donor expression to take over.
    weights.expressionWeight = 0;
    weights.eyeRetargetWeight = 0;
    weights.lipRetargetWeight = 0;
    weights.faceSharpenAmount = faceSharpenAmount;
    weights.replaceRange = kOgpExpressionEditReplaceRange;
    // The controls go into the row as compact JSON text, so they are stored in the same write as
    // the weights.
    weights.expressionControlsJson = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(ogpExpressionControlsToJson(controls))).toJson(QJsonDocument::Compact));
    co_await ensureEditHistoryLoaded(imageId);
    auto readingBefore = _pairForActiveFace(target.id, imageId);
    const std::optional<OgpReplacementPair> before = co_await readingBefore;
    // The anchor of the target serves as the source as well, which makes the row point back at its
    // own face.
    const std::int64_t anchor = ogpReplacementAnchorFaceId(target);
    auto storing = _storeFaceEdit(imageId, target, anchor, weights, aiEditsToRemove);
    const OgpReplacementPair after = co_await storing;
    if (!self) co_return false;
    // The empty list stands for pruned strokes: this edit leaves the strokes alone, so an undo has
    // none to bring back.
    _pushEditOp(imageId, OgpFaceFusionEditOp{target.id, before, after, {}, aiEditsToRemove});
    _replacementSourceByTarget[target.id] = anchor;
    _imagesWithReplacements.insert(imageId);
    co_await _afterFaceEdit(imageId);
    if (!self) co_return false;
    _inform(
        {QStringLiteral("已应用表情编辑"), QStringLiteral("完成"), InfoBarSeverity::Success, std::nullopt});
    co_return true;
  } catch (...) {
    const QString text = ogpErrorText(std::current_exception());
    if (self) _inform({text, QStringLiteral("错误"), InfoBarSeverity::Error, std::nullopt});
  }
  co_return false;
}

// Takes out the strokes lying in the region that a replacement pastes over, and returns the
// removed ones for the undo step. The result is empty when there are no strokes, no region or
// nothing to remove, and also when the controller has gone.
QCoro::Task<std::vector<OgpRetouchStroke>> OgpProjectDetailController::_pruneRetouchStrokesInSmartReplaceRoi(
    std::int64_t imageId, std::optional<OgpFaceModel> source, OgpFaceModel target, double replaceRange) {
  // Part of an edit past its last check: it goes on when the page closes, so the strokes match the edit.
  const WorkTicket self = _work.ticket();
  co_await ensureCloneStampStrokesLoaded(imageId);
  // Asks whether the controller still exists, not whether the page is open. The plain ticket test
  // would stop the pruning on a closed page, with the row already stored.
  if (!self.ownerAlive()) co_return {};
  // A copy, since the stored list is replaced below while the old one is still compared with the
  // new.
  const std::vector<OgpRetouchStroke> strokes = cloneStampStrokesFor(imageId);
  if (strokes.empty()) co_return {};
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self.ownerAlive() || !image) co_return {};
  // The pair comes height first, and the region call below takes it in that order.
  const auto [height, width] = co_await ensureWorkBaseLogical(*image);
  if (!self.ownerAlive()) co_return {};
  const std::optional<OgpEdgeRect> region = ogpSmartReplacePasteRoiPreview(static_cast<double>(height),
                                                                           static_cast<double>(width), source, target,
                                                                           replaceRange);
  if (!region || region->isEmpty()) co_return {};
  std::vector<OgpRetouchStroke> kept = ogpPruneCloneStrokesInRoi(strokes, *region);
  // An equal count is taken as nothing removed, and then neither the list nor the saved strokes
  // are touched. With six strokes and four kept, the list is replaced and the difference is
  // returned.
  if (kept.size() == strokes.size()) co_return {};
  std::vector<OgpRetouchStroke> removed = ogpDiffPrunedStrokes(strokes, kept);
  _setStrokes(imageId, std::move(kept));
  const std::optional<OgpImageModel> selected = selectedImage();
  // The stamp source belongs to the photo on screen, so pruning another photo leaves it as it is.
  if (selected && selected->id == imageId) _cloneStampSource.reset();
  _notify();
  // The save is only scheduled here; the caller goes on without waiting for it.
  _scheduleSaveStrokes(imageId);
  co_return removed;
}

// Takes one face back by removing its row and the given repaints, then composes what is left. No
// undo step is pushed for this; the history is rebuilt instead. Strokes in the pasted region go as
// well when the replacement was of the mode that prunes them.
QCoro::Task<> OgpProjectDetailController::restoreFaceReplacement(std::vector<OgpAiInpaintEdit> aiEdits,
                                                                 std::int64_t imageId, std::int64_t activeFaceId) {
  const WorkTicket self = _work.ticket();
  LoadingOverlayHold overlay;
  try {
    co_await ensureCloneStampStrokesLoaded(imageId);
    // Read before the row goes, because its mode, source and range decide which strokes have to be
    // pruned.
    auto readingPair = _pairForActiveFace(activeFaceId, imageId);
    const std::optional<OgpReplacementPair> pair = co_await readingPair;
    auto asking = _imageUsesBakedFaces(imageId);
    const bool baked = co_await asking;
    if (!self) co_return;
    if (pair && pair->weights.fusionMode == 0) {
      // The active id belongs to the baked faces or to the imported ones, so the lookup has to
      // follow the state of the photo.
      auto readingTarget = baked ? _repositories->bakedFaces.getById(activeFaceId)
                                 : _repositories->clusters.getRepresentativeFace(activeFaceId);
      const std::optional<OgpFaceModel> target = co_await readingTarget;
      if (target) {
        // The stored source is an anchor id, which is looked up among the imported faces even when
        // the target is baked. A source that is not found is passed on as empty, and the pruning
        // accepts that.
        auto readingSource = _repositories->clusters.getRepresentativeFace(pair->sourceFaceId);
        const std::optional<OgpFaceModel> source = co_await readingSource;
        auto pruning = _pruneRetouchStrokesInSmartReplaceRoi(imageId, source, *target, pair->weights.replaceRange);
        co_await pruning;
      }
    }
    auto removingEdits = _repositories->aiEdits.removeEditsWithPatches(aiEdits, _projectFolder());
    co_await removingEdits;
    // The key has to take the same form as when the row was written: 0 and the baked id, or the
    // face id alone.
    auto removingRow = baked ? _repositories->replacements.removeByTargetFace(0, activeFaceId)
                             : _repositories->replacements.removeByTargetFace(activeFaceId, std::nullopt);
    co_await removingRow;
    if (!self) co_return;
    // The map follows only after the row is deleted, so a failed removal leaves the face marked as
    // replaced.
    _replacementSourceByTarget.erase(activeFaceId);
    // Both flags: the repaints removed with the face may have been the photo's last while other faces stay
    // replaced, and then the compose below does not look at them.
    co_await _refreshImageEditFlags(imageId);
    if (!self) co_return;
    co_await regenerateFusedPreviewForImage(imageId, _overlayProgress());
    if (!self) co_return;
    // Rebuilt once the rows and repaints are gone, so it starts from the data that remains.
    co_await _rebuildEditHistory(imageId);
    if (!self) co_return;
    clearFaceCache();
    _notify();
    _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(_project.id));
    _deps.events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(_project.id));
    _inform({QStringLiteral("已还原"), QStringLiteral("完成"), InfoBarSeverity::Success, std::nullopt});
  } catch (...) {
    const QString text = ogpErrorText(std::current_exception());
    if (self) _inform({text, QStringLiteral("错误"), InfoBarSeverity::Error, std::nullopt});
  }
}

// Takes a whole photo back to its imported image in stages, each run only for the kind of edit the
// photo has. The preview is composed once after the removals, however many kinds there were. An
// exception in one stage skips the later ones and is shown as an error.
QCoro::Task<> OgpProjectDetailController::restoreAllFaceReplacementsForImage(std::int64_t imageId) {
  const WorkTicket self = _work.ticket();
  co_await ensureCloneStampStrokesLoaded(imageId);
  auto readingBaked = _repositories->bakedImages.getByImageId(imageId);
  const bool baked = (co_await readingBaked).has_value();
  if (!self) co_return;
  // The answers are fixed before anything is removed, because the stages clear these flags while
  // later steps still depend on them.
  const bool replaced = _imagesWithReplacements.contains(imageId);
  const bool repainted = _imagesWithAiEdits.contains(imageId);
  const bool retouched = hasRetouchEditsFor(imageId);
  // A photo with nothing to restore gets a notice, with no overlay and no rebuild.
  if (!baked && !replaced && !repainted && !retouched) {
    _inform({QStringLiteral("当前照片无可还原的编辑"), {}, InfoBarSeverity::Info, std::nullopt});
    co_return;
  }
  LoadingOverlayHold overlay;
  try {
    // The baked base goes first, so that the compose below works from the imported image.
    if (baked) {
      auto removing = _repositories->bake.removeBakedDataForImage(imageId, _projectFolder());
      co_await removing;
      if (!self) co_return;
      _imagesWithBaked.remove(imageId);
      // The remembered size was that of the baked base and need not fit the imported image.
      _invalidateWorkBaseLogical(imageId);
    }
    if (replaced) {
      auto removing = _repositories->replacements.removeAllForTargetFacesOnImage(imageId, false);
      co_await removing;
      // The ids of the imported faces are needed to clear their entries in memory, which are kept
      // by face and not by photo.
      auto reading = _repositories->clusters.getFacesForImage(imageId);
      const std::vector<OgpFaceModel> faces = co_await reading;
      if (!self) co_return;
      for (const OgpFaceModel& face : faces) _clearReplacementMeta(face.id);
      _imagesWithReplacements.remove(imageId);
    }
    if (repainted) {
      auto removing = _repositories->aiEdits.removeAllForImage(imageId, _projectFolder());
      co_await removing;
      if (!self) co_return;
      _imagesWithAiEdits.remove(imageId);
    }
    // Strokes alone do not call for a new compose: a photo that was only retouched goes straight
    // to the clearing of its strokes, while one that was baked and repainted is composed once, not
    // twice.
    if (baked || replaced || repainted) {
      co_await regenerateFusedPreviewForImage(imageId, _overlayProgress());
      if (!self) co_return;
    }
    if (retouched) {
      _clearRetouchStateForImageIds({imageId});
      const std::optional<OgpImageModel> selected = selectedImage();
      if (selected && selected->id == imageId) _cloneStampSource.reset();
    }
    // Without the baked base the imported faces become the active ones again, with other ids, so
    // the face data counts as changed. The other removals leave the set of faces as it is.
    if (baked) ++_faceDataVersion;
    co_await _rebuildEditHistory(imageId);
    if (!self) co_return;
    clearFaceCache();
    _notify();
    _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(_project.id));
    _deps.events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(_project.id));
    _inform(
        {QStringLiteral("已还原到原始底图"), QStringLiteral("完成"), InfoBarSeverity::Success, std::nullopt});
  } catch (...) {
    const QString text = ogpErrorText(std::current_exception());
    if (self) _inform({text, QStringLiteral("错误"), InfoBarSeverity::Error, std::nullopt});
  }
}

// Candidates are sought through the cluster of the face, so a face without one gets empty sections
// and the database is not asked.
QCoro::Task<OgpReplacementPickSections> OgpProjectDetailController::replacementPickSections(OgpFaceModel face) {
  if (!face.clusterId) co_return OgpReplacementPickSections{};
  auto reading = _repositories->clusters.getReplacementCandidates(*face.clusterId, face.imageId, _project.id);
  co_return OgpReplacementPickSections::fromCandidates(co_await reading);
}

// Renders the edit without storing anything: no row, no anchor and no undo step. Unlike the edit
// itself it catches nothing, so a failed pack or engine call reaches the caller as an exception,
// while no value means that the page closed or the photo was not found.
QCoro::Task<std::optional<QByteArray>> OgpProjectDetailController::expressionEditCropPreview(
    OgpFaceModel face, OgpExpressionControls controls, double faceSharpenAmount) {
  const WorkTicket self = _work.ticket();
  co_await _deps.packs.waitPackReady(QString::fromLatin1(kOgpLivePortraitPack));
  if (!self) co_return std::nullopt;
  auto resolving = _resolveImage(face.imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self || !image) co_return std::nullopt;
  // Held between 0 and 1 before it is narrowed to float: 1.4 becomes 1 and -0.2 becomes 0.
  const float sharpen = static_cast<float>(std::max(0.0, std::min(faceSharpenAmount, 1.0)));
  auto previewing = _deps.engine.expressionEditCropPreview(workBaseAbsPathFor(*image), ogpFaceToDetection(face),
                                                           ogpBridgeExpressionControls(controls), sharpen);
  co_return co_await previewing;
}

// Shows the unedited crop, so it takes no controls and does not wait for the expression pack. The
// crop factor is passed on without a range check.
QCoro::Task<std::optional<QByteArray>> OgpProjectDetailController::expressionEditSourceCropPreview(OgpFaceModel face,
                                                                                                  double cropFactor) {
  const WorkTicket self = _work.ticket();
  auto resolving = _resolveImage(face.imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self || !image) co_return std::nullopt;
  auto previewing = _deps.engine.expressionEditSourceCropPreview(workBaseAbsPathFor(*image), ogpFaceToDetection(face),
                                                                 static_cast<float>(cropFactor));
  co_return co_await previewing;
}

// Prepares the preview base as well as the landmarks, since the target's photo is the one the
// result is drawn on.
QCoro::Task<> OgpProjectDetailController::warmSmartReplaceTargetFace(OgpFaceModel face) {
  co_await _warmFace(std::move(face), true);
}

// The edited face is its own target, so the warm-up of a replacement target fits it unchanged.
QCoro::Task<> OgpProjectDetailController::warmExpressionEditPreview(OgpFaceModel face) {
  co_await warmSmartReplaceTargetFace(std::move(face));
}

// A donor only lends its face, so the landmarks are prepared and the preview base is left out.
QCoro::Task<> OgpProjectDetailController::warmSmartReplaceDonorFace(OgpFaceModel face) {
  co_await _warmFace(std::move(face), false);
}

// Warm-ups only speed up what follows: a failure is logged and goes no further.
QCoro::Task<> OgpProjectDetailController::_warmFace(OgpFaceModel face, bool isTarget) {
  const WorkTicket self = _work.ticket();
  try {
    auto resolving = _resolveImage(face.imageId);
    const std::optional<OgpImageModel> image = co_await resolving;
    if (!self || !image) co_return;
    const QString path = workBaseAbsPathFor(*image);
    if (isTarget) co_await _deps.engine.warmPreviewBase(path);
    // Warming the base may have taken long enough for the page to close, in which case the
    // landmarks are no longer worth computing.
    if (!self) co_return;
    co_await _deps.engine.warmLpLandmarks(face, path, isTarget);
  } catch (...) {
    const QString text = ogpErrorText(std::current_exception());
    // The log text tells target from donor; the user sees no message, and the later edit runs
    // without the head start.
    if (self) _log((isTarget ? QStringLiteral("OGP 预热目标脸 landmark: ") : QStringLiteral("OGP 预热供体脸 landmark: ")) + text + u'\n');
  }
}
