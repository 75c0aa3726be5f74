// The one-click best group: the project's missing eye states, the plan of donor faces and automatic
// expression edits for one base photo, its rows written in one transaction with one undo step, a new fused
// preview, the base made the primary photo, and the merge celebration.
#include <QElapsedTimer>
#include <QPointer>
#include <nlohmann/json.hpp>

#include <stdexcept>

#include "data/app_database.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/controller/ogp_cancellable_overlay.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/data/ogp_blend_seq.h"
#include "optimal_group_photo/service/ogp_auto_best_group_logic.h"
#include "optimal_group_photo/service/ogp_auto_face_expression_edit.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"
#include "optimal_group_photo/service/ogp_replacement_pair_builders.h"
#include "service/tracking/tracking_service.h"
#include "utils/view_util.h"
#include "service/error_format.h"

namespace {

const QString kOgpOneClickModule = QStringLiteral("optimal_group_photo");
constexpr int kOgpTelemetryErrorChars = 200;

// Position i names values[i] of the controls, so the order here must match that array; moving a
// name would store a number under the wrong key.
constexpr const char* kOgpAutoControlKeys[kOgpExpressionControlCount] = {
    "rotate_pitch", "rotate_yaw", "rotate_roll", "blink", "eyebrow", "wink_left", "wink_right",
    "pupil_x",      "pupil_y",    "aaa",         "eee",   "woo",     "smile",     "crop_factor"};

// The controls as stored, keys in their fixed order and every number a real.
QString ogpOrderedControlsJson(const OgpExpressionControls& controls) {
  // ordered_json keeps the order of insertion. The plain json type sorts its keys and would put
  // "aaa" first.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < kOgpExpressionControlCount; ++i) object[kOgpAutoControlKeys[i]] = controls.values[i];
  return QString::fromStdString(object.dump());
}

}  // namespace

// A run stopped by its cancel: nothing more is shown.
struct OgpAutoBestCancelled {};

// One planned row: the target as it stands, the source anchor and the weights.
struct OgpAutoBestRow {
  // The face as resolved by _editableFaceOnImage; it decides the anchor and the baked id that are
  // written.
  OgpFaceModel target;
  std::int64_t sourceAnchor = 0;
  OgpReplacementWeights weights;
  std::optional<OgpFaceModel> smartDonor;  // a smart replacement's donor: its paste region loses its strokes
};

// Shared by the coroutine, the progress callbacks and the controller, so it outlives the
// controller's own reference as long as one of them still holds it.
struct OgpProjectDetailController::AutoBestRun {
  // Set by cancelAutoBestGroup and polled by the steps; setting it does not interrupt an await in
  // progress.
  bool cancelled = false;
  std::unique_ptr<OgpCancellableOverlay> overlay;
  void show(double percent, const QString& text) const {
    if (overlay) overlay->setPercent(percent, text);
  }
  void close() const {
    if (overlay) overlay->close();
  }
};

namespace {

// The base photo's rows become exactly the planned ones, each with the next sequence of the photo.
std::vector<std::int64_t> ogpWriteAutoBestRows(SqliteConnection& db, std::int64_t projectId, std::int64_t imageId,
                                               bool includeBaked, std::int64_t strokesMaxSeq,
                                               const std::vector<OgpAutoBestRow>& rows, std::int64_t nowMs) {
  // Removal and inserts share one transaction, so an exception before the commit leaves the
  // photo's earlier rows in place.
  SqliteTransaction transaction(db);
  OgpReplacementRepository::removeAllForTargetFacesOnImage(db, imageId, includeBaked);
  std::vector<std::int64_t> seqs;
  for (const OgpAutoBestRow& row : rows) {
    // Keeps each new row above the strokes as well as above what the allocator knows. With strokes
    // up to 7, an offer of 5 becomes 8 and an offer of 10 stays 10. It runs inside the loop so
    // that the previous row is already written.
    const std::int64_t seq = std::max(strokesMaxSeq + 1, ogpAllocateBlendSeqForImage(db, imageId));
    const std::optional<std::int64_t> baked = row.target.isBaked ? std::optional(row.target.id) : std::nullopt;
    OgpReplacementRepository::upsert(db, projectId, ogpReplacementAnchorFaceId(row.target), baked, row.sourceAnchor,
                                     row.weights, seq, nowMs);
    // The sequences are returned in the order of the rows; the caller joins the two by index.
    seqs.push_back(seq);
  }
  transaction.commit();
  return seqs;
}

}  // namespace

// A telemetry object given in the dependencies takes precedence over the shared tracking service.
AppTelemetry& OgpProjectDetailController::_telemetry() const {
  return _deps.telemetry ? *_deps.telemetry : static_cast<AppTelemetry&>(TrackingService::instance());
}

// Raises the flag and closes the overlay at once; the run ends at its next check. After the last
// check a cancel only hides the overlay, and the write still completes. Without a run this does
// nothing.
void OgpProjectDetailController::cancelAutoBestGroup() {
  if (!_autoBestRun) return;
  _autoBestRun->cancelled = true;
  _autoBestRun->close();
}

QCoro::Task<> OgpProjectDetailController::runAutoBestGroup(OgpAutoBestGroupOptions options) {
  const WorkTicket self = _work.ticket();
  auto ensuring = _ensureBasicModels();
  if (!co_await ensuring) co_return;
  std::optional<InfoBarOptions> refusal;
  // Tested before the photo list, so a project that is not clustered gets this message even when
  // it has no photos.
  if (!_project.isClustered) {
    refusal = {QStringLiteral("正在按人脸整理照片，请稍后再试"), QStringLiteral("提示"), InfoBarSeverity::Warning,
               std::nullopt};
  } else if (_images.empty()) {
    refusal = {QStringLiteral("请先导入照片"), QStringLiteral("提示"), InfoBarSeverity::Info, std::nullopt};
  }
  if (refusal) {
    _inform(*refusal);
    co_return;
  }

  auto run = std::make_shared<AutoBestRun>();
  // The callback holds the controller and not the run. A shared pointer to the run would make it
  // own itself through its overlay, and it would not be freed.
  run->overlay = std::make_unique<OgpCancellableOverlay>([controller = QPointer<OgpProjectDetailController>(this)] {
    if (controller) controller->cancelAutoBestGroup();
  });
  _autoBestRun = run;
  QElapsedTimer stopwatch;
  stopwatch.start();
  _telemetry().track(QStringLiteral("optimal_group_photo_task_start"), kOgpOneClickModule);
  run->show(0, QStringLiteral("正在启动…"));
  try {
    auto running = _runAutoBestGroupSteps(run, options);
    // False means that the steps have already told the user why they stopped, or that the page is
    // gone. In both cases neither a finish event nor the success message follows.
    if (co_await running && self) {
      TrackEventFields fields;
      fields.result = 1;
      fields.durationMs = stopwatch.elapsed();
      _telemetry().track(QStringLiteral("optimal_group_photo_task_finish"), kOgpOneClickModule, fields);
      _inform(
          {QStringLiteral("已对底图应用一键合成"), QStringLiteral("完成"), InfoBarSeverity::Success, std::nullopt});
    }
  } catch (const OgpAutoBestCancelled&) {
  } catch (const std::exception& e) {
    const QString text = errorOwnText(e);
    TrackEventFields fields;
    fields.result = 0;
    fields.durationMs = stopwatch.elapsed();
    // The telemetry gets at most the first 200 characters; the message shown to the user keeps the
    // full text.
    fields.errorMsg = text.left(kOgpTelemetryErrorChars);
    if (self) _telemetry().track(QStringLiteral("optimal_group_photo_task_finish"), kOgpOneClickModule, fields);
    // A failure after a cancel is still tracked, but no longer shown.
    if (self && !run->cancelled) {
      run->close();
      _showError(QStringLiteral("失败"), text);
    }
  }
  run->close();
  // Clears the member only if it still refers to this run, so a newer run keeps its own and stays
  // cancellable.
  if (self.ownerAlive() && _autoBestRun == run) _autoBestRun.reset();
}

// Nothing of the photo is changed until the last cancel check; before it, a cancel unwinds with
// OgpAutoBestCancelled. True means everything was applied. False means the run ended after its own
// message or because the page closed.
QCoro::Task<bool> OgpProjectDetailController::_runAutoBestGroupSteps(std::shared_ptr<AutoBestRun> run,
                                                                     OgpAutoBestGroupOptions options) {
  const WorkTicket self = _work.ticket();
  // Both captures are references into this coroutine's frame, so they stay valid across its
  // awaits.
  const std::function<void()> stopIfCancelled = [&self, &run] {
    if (!self || run->cancelled) throw OgpAutoBestCancelled{};
  };
  const std::function<bool(const QString&, const QString&, InfoBarSeverity)> stopWith =
      [this, &run](const QString& title, const QString& text, InfoBarSeverity severity) {
        // The overlay is closed before the message is shown. The false returned here becomes the
        // result of the steps.
        run->close();
        _inform({text, title, severity, std::nullopt});
        return false;
      };
  auto checkingEyes = _ensureClosedEyeBatchForAutoBest([run] { return run->cancelled; },
                                                       [run](double fraction, const QString& text) {
                                                         // The eye check fills the first 18 percent: a
                                                         // fraction of 0.5 shows 9.
                                                         run->show(18 * fraction, text);
                                                       });
  const bool eyesReady = co_await checkingEyes;
  stopIfCancelled();
  if (!eyesReady) {
    co_return stopWith(QStringLiteral("提示"), QStringLiteral("闭眼检测失败，请稍后重试"), InfoBarSeverity::Warning);
  }

  OgpRepositoryDonorSource donors(_repositories->clusters);
  // Planning can ask for faces after the page was closed; the guarded pointer turns that into an
  // exception instead of a call on a destroyed controller.
  QPointer<OgpProjectDetailController> loader(this);
  auto planning = OgpAutoBestGroupLogic::buildPlan(
      options.allowAutoFaceEdit, donors,
      [loader](std::int64_t imageId) -> QCoro::Task<std::vector<OgpFaceModel>> {
        if (!loader) throw std::runtime_error("页面已关闭");
        return loader->facesOnImage(imageId);
      },
      options.manualBaseImageId, [run](double fraction, const QString& text) { run->show(18 + 54 * fraction, text); },
      _project.id, _images);
  const std::optional<OgpAutoBestGroupPlan> plan = co_await planning;
  stopIfCancelled();
  if (!plan) {
    co_return stopWith(QStringLiteral("无法合成"), QStringLiteral("未检测到可用的人脸照片"), InfoBarSeverity::Warning);
  }
  // A base without defects needs no rows, so the run stops before touching the replacements it
  // already has.
  if (plan->defectCount == 0) {
    co_return stopWith(QStringLiteral("提示"), QStringLiteral("底图上未检测到闭眼、侧脸、歪头、仰头或低头的人脸"),
                       InfoBarSeverity::Info);
  }
  auto resolvingBase = _resolveImage(plan->baseImage.id);
  const std::optional<OgpImageModel> base = co_await resolvingBase;
  stopIfCancelled();
  if (!base) throw std::runtime_error("底图不存在");
  const std::int64_t imageId = base->id;

  auto collecting = _autoBestRows(*plan, options);
  std::vector<OgpAutoBestRow> rows = co_await collecting;
  stopIfCancelled();
  // Has to stop here: ogpWriteAutoBestRows removes the photo's rows first, so an empty list would
  // wipe the existing replacements and add nothing.
  if (rows.empty()) {
    co_return stopWith(QStringLiteral("提示"),
                       options.allowAutoFaceEdit ? QStringLiteral("未找到更合适的人脸照片，也无法自动编辑，未修改照片")
                                                 : QStringLiteral("未找到无瑕疵的人脸用来替换，未修改照片"),
                       InfoBarSeverity::Warning);
  }
  run->show(64, QStringLiteral("正在保存替换方案…"));
  // The strokes must be in memory before the snapshot below is taken.
  co_await ensureCloneStampStrokesLoaded(imageId);
  stopIfCancelled();
  // Loaded before the write because the history is built from stored rows. Loaded later, it would
  // already contain the new rows, and the step pushed below would count them twice.
  co_await ensureEditHistoryLoaded(imageId);
  stopIfCancelled();
  auto asking = _imageUsesBakedFaces(imageId);
  const bool baked = co_await asking;
  // The pairs and AI edits as they stand before the write; the undo step needs them to go back.
  auto readingPairs = _repositories->replacements.pairsForImageOrdered(imageId, baked);
  const std::vector<OgpReplacementPair> pairsBefore = co_await readingPairs;
  auto readingEdits = _repositories->aiEdits.editsForImageOrdered(imageId);
  const std::vector<OgpAiInpaintEdit> aiEditsBefore = co_await readingEdits;
  // The last check: from here on the run completes, and the photo changes only as a whole.
  stopIfCancelled();

  // Taken before pruning. It serves both to find the highest stroke sequence and to restore the
  // strokes if the write fails.
  const std::vector<OgpRetouchStroke> strokesBefore = cloneStampStrokesFor(imageId);
  std::vector<OgpRetouchStroke> pruned;
  for (const OgpAutoBestRow& row : rows) {
    // Direct replacements and expression edits carry no donor here and leave the strokes alone.
    if (!row.smartDonor) continue;
    auto pruning = _pruneRetouchStrokesInSmartReplaceRoi(imageId, row.smartDonor, row.target, row.weights.replaceRange);
    std::vector<OgpRetouchStroke> removed = co_await pruning;
    // Removed strokes are gathered over all rows, so that the single undo step can bring them all
    // back.
    pruned.insert(pruned.end(), removed.begin(), removed.end());
  }
  // Past the last check a closed page does not stop the run before its write: strokes and rows go together.
  if (!self.ownerAlive()) co_return false;
  const std::int64_t projectId = _project.id;
  // Counted from the strokes before pruning, so the new rows also lie above the strokes that an
  // undo may bring back.
  const std::int64_t strokesMax = ogpMaxStrokeCommitSeq(strokesBefore);
  const std::int64_t now = _deps.clock->now().toMSecsSinceEpoch();
  std::vector<std::int64_t> seqs;
  try {
    // The copied captures are all locals, so the job does not use the controller and can finish
    // even if the page goes away meanwhile.
    auto writing = _deps.database.runWrite([=](SqliteConnection& db) {
      return ogpWriteAutoBestRows(db, projectId, imageId, baked, strokesMax, rows, now);
    });
    seqs = co_await writing;
  } catch (...) {
    // The rows rolled back: the strokes go back as they were too.
    if (self && !pruned.empty()) {
      _setStrokes(imageId, strokesBefore);
      _scheduleSaveStrokes(imageId);
    }
    // Passed on to runAutoBestGroup, which tracks the failure and reports it.
    throw;
  }
  if (!self) co_return false;
  std::vector<OgpReplacementPair> pairsAfter;
  // The pairs are rebuilt from the returned sequences without another read: seqs[i] belongs to
  // rows[i].
  for (std::size_t i = 0; i < rows.size(); ++i) {
    pairsAfter.push_back(ogpReplacementPairAfterUpsertForTarget(seqs[i], rows[i].sourceAnchor, rows[i].target,
                                                                 rows[i].weights));
  }
  // One step covers the whole run, so a single undo takes back every row and the pruned strokes
  // together.
  _pushEditOp(imageId, OgpBatchFusionEditOp{imageId, pairsBefore, aiEditsBefore, pairsAfter, pruned});
  // Brings the replacement state in memory in line with the rows just written, before the preview
  // is composed from them.
  co_await _loadReplacementState();
  if (!self) co_return false;

  run->show(68, QStringLiteral("正在合成预览图…"));
  OgpProgressCallback composing = [run](double fraction, const QString& text) {
    // Composing covers 68 to 92 percent. The clamp keeps it there: 0.5 shows 80, and 1.3 shows 92,
    // not 99.2.
    run->show(68 + 24 * std::min(1.0, std::max(0.0, fraction)), text);
  };
  co_await regenerateFusedPreviewForImage(imageId, std::move(composing));
  if (!self) co_return false;
  // The regeneration returns while the JPEG may still be on its way, and the celebration below
  // collects file paths. The wait also ends if the save failed.
  co_await waitFusedPreviewJpegWrite(imageId);
  if (!self) co_return false;
  auto settingPrimary = _repositories->projects.setPrimaryImageId(projectId, imageId);
  co_await settingPrimary;
  auto readingProject = _repositories->projects.getProject(projectId);
  const std::optional<OgpProject> fresh = co_await readingProject;
  if (!self) co_return false;
  // If the project can no longer be read, the copy in memory is kept.
  if (fresh) _project = *fresh;
  run->show(94, QStringLiteral("正在刷新列表…"));
  run->close();
  // Comes before the celebration, which takes its thumbnails from the reloaded photo list.
  co_await _reloadImagesKeepSelection(imageId);
  if (!self) co_return false;
  clearFaceCache();
  _triggerMergeCelebrationAfterAutoBest(imageId);
  _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(projectId));
  _deps.events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(projectId));
  co_return true;
}

// Builds the rows without writing anything. Donor pairs come first, then automatic edits, and that
// order also decides the sequences the rows receive.
QCoro::Task<std::vector<OgpAutoBestRow>> OgpProjectDetailController::_autoBestRows(OgpAutoBestGroupPlan plan,
                                                                                   OgpAutoBestGroupOptions options) {
  const WorkTicket self = _work.ticket();
  const std::int64_t imageId = plan.baseImage.id;
  std::vector<OgpAutoBestRow> rows;
  for (const OgpAutoBestPair& pair : plan.pairs) {
    auto resolvingDonor = _resolveImage(pair.source.imageId);
    const std::optional<OgpImageModel> donorImage = co_await resolvingDonor;
    if (!self) co_return {};
    // A donor photo that can no longer be found drops its pair, and the other pairs go on.
    if (!donorImage) continue;
    auto targeting = _editableFaceOnImage(imageId, pair.target);
    const OgpFaceModel target = co_await targeting;
    auto sourcing = _editableFaceOnImage(pair.source.imageId, pair.source);
    const OgpFaceModel source = co_await sourcing;
    if (!self) co_return {};
    // Similar poses lead to a direct replacement: mode 1, no identity enhancement and no donor
    // kept. Otherwise the mode is 0, the option decides the enhancement, and the source is kept as
    // smartDonor so that strokes in its region are pruned.
    const bool direct = ogpFacePairPoseSimilarForDirectReplace(target, source);
    OgpReplacementWeights weights;
    weights.fusionMode = direct ? 1 : 0;
    weights.identityEnhance = !direct && options.identityEnhance;
    weights.expressionWeight = options.expressionWeight;
    weights.eyeRetargetWeight = options.eyeRetargetWeight;
    weights.lipRetargetWeight = options.lipRetargetWeight;
    weights.faceSharpenAmount = options.faceSharpenAmount;
    weights.replaceRange = options.replaceRange;
    rows.push_back({target, ogpReplacementAnchorFaceId(source), weights,
                    direct ? std::nullopt : std::optional<OgpFaceModel>(source)});
  }
  for (const OgpFaceModel& face : plan.autoEditTargets) {
    const std::optional<OgpExpressionControls> controls = ogpAutoExpressionControlsForFace(face, options.replaceRange);
    // A face for which no automatic controls can be derived gets no row and stays as it is.
    if (!controls) continue;
    auto targeting = _editableFaceOnImage(imageId, face);
    const OgpFaceModel target = co_await targeting;
    if (!self) co_return {};
    OgpReplacementWeights weights;
    weights.fusionMode = kOgpFusionModeExpressionEdit;
    // An expression edit has no donor face, so the weights for expression, eyes and lips are zero
    // and the change comes from the stored controls.
    weights.expressionWeight = 0;
    weights.eyeRetargetWeight = 0;
    weights.lipRetargetWeight = 0;
    weights.faceSharpenAmount = options.faceSharpenAmount;
    weights.replaceRange = options.replaceRange;
    weights.expressionControlsJson = ogpOrderedControlsJson(*controls);
    // The target serves as its own source, which gives the row a source anchor without a second
    // face.
    rows.push_back({target, ogpReplacementAnchorFaceId(target), weights, std::nullopt});
  }
  co_return rows;
}

// Collects a path for each photo in the list, not just for the base, whose id is kept separately.
// With an empty list no celebration is shown.
void OgpProjectDetailController::_triggerMergeCelebrationAfterAutoBest(std::int64_t imageId) {
  if (_images.empty()) return;
  QStringList paths;
  for (const OgpImageModel& image : _images) paths.append(fusedOrOriginalAbsPathFor(image));
  _mergeCelebrationThumbPaths = paths;
  _mergeCelebrationImageId = imageId;
  _showMergeCelebration = true;
  _notify();
}

// Clears the paths and the image id along with the flag, so nothing of this run is left for the
// next celebration.
void OgpProjectDetailController::dismissMergeCelebration() {
  _showMergeCelebration = false;
  _mergeCelebrationThumbPaths = {};
  _mergeCelebrationImageId.reset();
  _notify();
}
