// One AI repaint of the marked region: the region of the working base is composed with the photo's current
// edits, sent with the prompt and references to the image service, and the answer stored as an edit of the
// photo's timeline with its undo step. Each run carries its own token, so a run cancelled while it waits never
// stores its answer, also when a newer run has started meanwhile.
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/service/ai_inpaint_reference_validator.h"
#include "optimal_group_photo/service/ai_inpaint_upload_plan_log.h"
#include "optimal_group_photo/service/ogp_ai_inpaint_service.h"
#include "optimal_group_photo/service/ogp_bridge_strokes.h"
#include "optimal_group_photo/service/ogp_inpaint_working_region.h"
#include "service/ai_image/ai_image_api_errors.h"
#include "service/ai_image/ai_image_api_provider.h"
#include "service/ai_image/ai_inpaint_logger.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "utils/view_util.h"

namespace {

// Takes one repaint from the user's prompt to a stored edit. runAiInpaint refuses incomplete
// input, then awaits three stages: preparing the region, requesting the patch and storing the
// answer. The region passes between them by value with its origin and scale, since the stages work
// in different spaces: photo, region and preview. The id of the active run is shared with
// cancelAiInpaint and compared after the first two stages. An exception from any stage ends in
// _failAiInpaintRun, which undoes a stored edit before it reports.
constexpr int kOgpRepaintFailureSeconds = 6;

// An exception pointer does not show its type, so it is thrown again and caught by type. It must
// not be null, as rethrowing a null pointer is undefined.
bool ogpIsOutOfRange(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::out_of_range&) {
    return true;
  } catch (...) {
    return false;
  }
}

// QByteArray copies the data here, so the result stays valid after the vector is gone.
QByteArray ogpBytes(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// Held across waits, so not of the anonymous namespace.
namespace ogp_ai_repaint {

// What the preparation hands the request: the composed region and where it lies.
struct OgpRepaintRegion {
  // The pixels of the width by height area below, whose top left corner lies at the origin in the
  // full image. Positions inside it are full positions minus the origin.
  QByteArray packed;
  double originX = 0;
  double originY = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  OgpInpaintWorkingRectPlan plan;
  // Factors from full pixels to preview pixels: a preview 800 wide of a base 4000 wide gives 0.2.
  double sx = 1;
  double sy = 1;
};

}  // namespace ogp_ai_repaint

// The request under way is not interrupted here. Taking the active id away makes the waiting run's
// token comparison fail when it resumes, and clearing the running flag lets a new run start at
// once.
void OgpProjectDetailController::cancelAiInpaint() {
  _aiInpaintActiveRun = 0;
  _isAiInpaintRunning = false;
  AiInpaintLog::info(QStringLiteral("用户取消"));
  _notify();
}

QCoro::Task<> OgpProjectDetailController::runAiInpaint(QString prompt) {
  const std::optional<OgpImageModel> image = selectedImage();
  if (_isAiInpaintRunning || !image) co_return;
  const std::optional<OgpEdgeRect> selection = aiInpaintSelectionForCurrentImage();
  const AiImageApiConfig config = _aiInpaintApiConfig();
  // The checks form one chain, so the user is told of the first problem only. Reference pictures
  // are optional and are validated only when there are some.
  std::optional<QString> refusal;
  if (!selection) {
    refusal = QStringLiteral("请先在照片上框选区域");
  } else if (!config.isConfigured()) {
    refusal = QStringLiteral("请先完成API的配置");
  } else if (prompt.trimmed().isEmpty()) {
    refusal = QStringLiteral("请输入提示词");
  } else if (!_aiInpaintReferencePaths.isEmpty()) {
    refusal = validateAiInpaintReferencePathList(_aiInpaintReferencePaths, _aiInpaintModelPreset);
  }
  if (refusal) {
    _showWarning(*refusal);
    co_return;
  }
  const WorkTicket self = _work.ticket();
  // Counted up for every run, so tokens differ, while 0 marks that none is active. If run 1 is
  // cancelled and run 2 started, the active id is 2: run 1 resumes, finds 2 instead of 1 and drops
  // its result.
  const std::uint64_t token = ++_aiInpaintRunCount;
  _aiInpaintActiveRun = token;
  _isAiInpaintRunning = true;
  _notify();
  // Filled by reference from _storeAiInpaintResult. It lives here so that its value survives an
  // exception thrown there and tells the failure path whether an edit has to be removed.
  std::optional<std::int64_t> storedEditId;
  std::exception_ptr failure;
  try {
    auto preparing = _prepareAiInpaintRegion(*image, *selection);
    const ogp_ai_repaint::OgpRepaintRegion region = co_await preparing;
    if (!self) co_return;
    if (_aiInpaintActiveRun != token) {
      _endAiInpaintRun(token);
      co_return;
    }
    auto requesting = _requestAiInpaintPatch(region, config, prompt);
    const OgpAiInpaintPatchResult answer = co_await requesting;
    if (!self) co_return;
    // An answer that arrives after a cancel or for a replaced run is dropped here, before the
    // storing stage begins.
    if (_aiInpaintActiveRun != token) {
      _endAiInpaintRun(token);
      co_return;
    }
    auto storing = _storeAiInpaintResult(*image, region, answer, prompt, storedEditId);
    co_await storing;
  } catch (...) {
    // Only kept here, because C++ does not allow co_await inside a catch block and the clean-up
    // has to wait for the database.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    AiInpaintLog::error(QStringLiteral("流程"), ogpErrorText(failure), QString());
    // Whether the run was cancelled is worked out now, before the clean-up waits. It suppresses
    // the message, not the clean-up.
    auto failing = _failAiInpaintRun(image->id, storedEditId, failure, _aiInpaintActiveRun != token);
    co_await failing;
    if (!self) co_return;
  }
  _endAiInpaintRun(token);
}

// With a stale token this leaves the state to the newer run and merely notifies.
void OgpProjectDetailController::_endAiInpaintRun(std::uint64_t token) {
  // A cancelled run's form was set idle by the cancel; a newer run owns it now.
  if (_aiInpaintActiveRun == token) {
    _aiInpaintActiveRun = 0;
    _isAiInpaintRunning = false;
  }
  _notify();
}

QCoro::Task<ogp_ai_repaint::OgpRepaintRegion> OgpProjectDetailController::_prepareAiInpaintRegion(
    OgpImageModel image, OgpEdgeRect selection) {
  const WorkTicket self = _work.ticket();
  const std::int64_t imageId = image.id;
  auto asking = _imageUsesBakedFaces(imageId);
  // Awaited first because the query for the replacement pairs depends on it.
  const bool baked = co_await asking;
  auto readingPairs = _repositories->replacements.pairsForImageOrdered(imageId, baked);
  const std::vector<OgpReplacementPair> pairs = co_await readingPairs;
  auto readingEdits = _repositories->aiEdits.editsForImageOrdered(imageId);
  const std::vector<OgpAiInpaintEdit> aiEdits = co_await readingEdits;
  auto sizing = ensureWorkBaseLogical(image);
  // Height comes first in the returned pair. Swapping the names would turn the sides of every
  // later calculation.
  const auto [height, width] = co_await sizing;
  // A closed page is signalled by throwing, as there is no region to return. The caller catches
  // it, finds its own ticket ended and leaves without a message.
  if (!self) throw std::runtime_error("页面已关闭");
  // A difference is only logged. The base's own size is what the plan and the fusion use from here
  // on, not the database's.
  if (height != image.height.value_or(600) || width != image.width.value_or(800)) {
    _log(QStringLiteral("workBase logical=%1×%2 db=%3×%4")
             .arg(width)
             .arg(height)
             .arg(image.width.value_or(800))
             .arg(image.height.value_or(600)));
  }
  const OgpEdgeRect normalized = _normalizeAiInpaintPreviewSelection(image, selection);
  // The corrected selection is written back, so the marking on the page matches the area that is
  // sent.
  if (normalized != selection) {
    _aiInpaintSelection = normalized;
    _aiInpaintSelectionImageId = imageId;
    _notify();
  }
  std::vector<OgpInpaintFaceReplaceContext> faces;
  for (const OgpReplacementPair& pair : pairs) {
    auto resolvingTarget = _resolveTargetFaceForPair(pair);
    const std::optional<OgpFaceModel> target = co_await resolvingTarget;
    // A pair whose target face cannot be found is left out, and the other pairs still go into the
    // plan.
    if (!target) continue;
    std::optional<OgpFaceModel> source;
    // An expression edit takes no source face, so its source stays empty. For other modes a source
    // that cannot be found is passed on empty as well.
    if (pair.weights.fusionMode != kOgpFusionModeExpressionEdit) {
      auto resolvingSource = _resolveSourceFaceForPair(pair);
      source = co_await resolvingSource;
    }
    faces.push_back({pair, *target, source});
  }
  // The strokes must be loaded before they are read below, or the region would be composed without
  // them.
  co_await ensureCloneStampStrokesLoaded(imageId);
  if (!self) throw std::runtime_error("页面已关闭");
  const std::vector<OgpRetouchStroke> strokes = cloneStampStrokesFor(imageId);
  const QSizeF preview = previewContentSizeFor(image);
  const double h = static_cast<double>(height);
  const double w = static_cast<double>(width);
  ogp_ai_repaint::OgpRepaintRegion region;
  region.plan = buildOgpInpaintWorkingRectPlan(faces, h, w, aiEdits, normalized, strokes, preview.height(),
                                               preview.width());
  // The divisor is at least 1, so a base without width does not divide by zero.
  region.sx = preview.width() / std::max(w, 1.0);
  region.sy = preview.height() / std::max(h, 1.0);
  // Built from the plan's pairs rather than from all pairs of the photo, so the fusion works on
  // what the plan selected.
  auto buildingOps = _buildReplaceOpsForPairs(region.plan.pairs);
  std::vector<bridge::OgpReplaceOp> ops = co_await buildingOps;
  if (!self) throw std::runtime_error("页面已关闭");
  const OgpEdgeRect roi = ogpSnapRectToPixels(region.plan.workingRect, w, h);
  std::vector<bridge::OgpCloneStampStroke> bridgeStrokes = ogpBridgeStrokes(region.plan.strokes);
  // Taken before the operations are moved into the call, as the log line below still needs the
  // number.
  const std::size_t opCount = ops.size();
  auto fusing = _deps.engine.aiInpaint().prepareFusionRoi(
      workBaseAbsPathFor(image), static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width),
      std::move(ops), QFileInfo(image.path).absoluteFilePath(), static_cast<float>(preview.height()),
      static_cast<float>(preview.width()), std::move(bridgeStrokes), OgpRectD::fromEdges(roi));
  const bridge::OgpInpaintFusionRoiResult fused = co_await fusing;
  region.packed = ogpBytes(fused.packed_rgba);
  // Origin and size come from the engine's answer, not from the requested area, so later offsets
  // fit the pixels actually returned.
  region.originX = fused.origin_x;
  region.originY = fused.origin_y;
  region.width = fused.width;
  region.height = fused.height;
  QString line = QStringLiteral("imageId=%1 roi=%2×%3 origin=(%4,%5) jpegRoi=%6 ops=%7 outputSize=%8")
                     .arg(imageId)
                     .arg(fused.width)
                     .arg(fused.height)
                     .arg(fused.origin_x)
                     .arg(fused.origin_y)
                     .arg(fused.jpeg_roi ? QStringLiteral("true") : QStringLiteral("false"))
                     .arg(opCount)
                     .arg(aiInpaintOutputTierLabel(_aiInpaintOutputTier));
  if (_aiInpaintModelPreset == AiImageModelPreset::image2) {
    line += QStringLiteral(" outputQuality=") + aiInpaintGptQualityLabel(_aiInpaintGptQuality);
  }
  AiInpaintLog::info(line);
  co_return region;
}

QCoro::Task<OgpAiInpaintPatchResult> OgpProjectDetailController::_requestAiInpaintPatch(
    ogp_ai_repaint::OgpRepaintRegion region, AiImageApiConfig config, QString prompt) {
  const WorkTicket self = _work.ticket();
  OgpAiInpaintService& service = _aiInpaintServiceOrNew();
  // Earlier AI edits within the plan go onto the region before it is sent, so the service sees the
  // photo as edited so far.
  auto applying = service.applyPriorEditsOnPacked(region.plan.aiEdits, region.packed, _projectFolder(), region.height,
                                                  region.width, region.originX, region.originY);
  const QByteArray packed = co_await applying;
  if (!self) throw std::runtime_error("页面已关闭");  // no request is sent for a closed page
  const OgpEdgeRect& full = region.plan.selectionFull;
  // Moved from the full image into the region: a left edge at 1200 with the origin at 1000 becomes
  // 200. Width and height stay as they are, because the region is not scaled.
  const OgpRectD selection{full.left - region.originX, full.top - region.originY, full.right - full.left,
                           full.bottom - full.top};
  auto running = service.runInpaintPatchOnPacked(config, _aiInpaintGptQuality, _aiInpaintOutputTier, packed,
                                                 _aiInpaintReferencePaths, selection, prompt);
  co_return co_await running;
}

QCoro::Task<> OgpProjectDetailController::_storeAiInpaintResult(OgpImageModel image,
                                                                ogp_ai_repaint::OgpRepaintRegion region,
                                                                OgpAiInpaintPatchResult answer, QString prompt,
                                                                std::optional<std::int64_t>& storedEditId) {
  const WorkTicket self = _work.ticket();
  const std::int64_t imageId = image.id;
  // The answer's context is relative to a canvas that may carry padding, so the padding is taken
  // off the origin. With origin 1000 and padding 20 the offset is 980, and canvas position 220
  // means 1200 in the full image.
  const AiInpaintCropContext full = cropContextToFullResSpace(
      answer.ctx, region.originX - static_cast<double>(answer.canvasPadX),
      region.originY - static_cast<double>(answer.canvasPadY));
  const AiInpaintCropContext previewContext = cropContextToPreviewSpace(full, region.sx, region.sy);
  AiInpaintLog::step(QStringLiteral("贴回"), aiInpaintPastePlanLog(full, region.sx, region.sy));
  // The page marks selections in preview units, hence the preview context here, while the full one
  // is what gets stored.
  _aiInpaintSelection = previewContext.selection.edges();
  _aiInpaintSelectionImageId = imageId;
  // The history has to be in place before a sequence number is taken and the new step is pushed
  // onto it.
  co_await ensureEditHistoryLoaded(imageId);
  if (!self) co_return;
  auto allocating = _allocateEditSeqForImage(imageId);
  const std::int64_t seq = co_await allocating;
  if (!self) co_return;  // closed before anything was stored
  auto inserting = _repositories->aiEdits.insert(
      _project.id, imageId, seq,
      toBridgeCropContext(full, static_cast<std::uint32_t>(answer.apiOutputWidth),
                          static_cast<std::uint32_t>(answer.apiOutputHeight)),
      prompt, _aiInpaintReferencePaths, answer.patchJpeg, _projectFolder());
  // Set as soon as the insert has answered. An exception from here on makes the failure path
  // remove this edit, whereas one before it leaves nothing to remove.
  storedEditId = co_await inserting;
  // Read back so that the undo step holds the edit as it was stored. If it cannot be read, no step
  // is pushed.
  auto reading = _repositories->aiEdits.editById(*storedEditId);
  const std::optional<OgpAiInpaintEdit> stored = co_await reading;
  if (!self) co_return;
  if (stored) _pushEditOp(imageId, OgpAiInpaintEditOp{*stored});
  _imagesWithAiEdits.insert(imageId);
  // The preview is made anew before the notices go out, so that listeners do not pick up the
  // picture without the repaint.
  co_await regenerateFusedPreviewForImage(imageId);
  if (!self) co_return;
  _deps.events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(_project.id));
  _deps.events.emit(QStringLiteral("ogp_project_cover_updated"), QVariant::fromValue(_project.id));
  _inform({QStringLiteral("AI 重绘完成"), QStringLiteral("完成"), InfoBarSeverity::Success, std::nullopt});
  _aiInpaintPromptHistory.recordUsed(prompt);
  _saveAiInpaintSetting([this] { _aiInpaintPromptHistory.save(); });
  // Last, since the prompt has to be recorded in the history before the form is emptied.
  _clearAiInpaintFormAfterSuccess();
}

// A failure after the edit was stored takes that edit and its patch away again; each clean-up step runs on its
// own, so one failing does not keep the others from running.
QCoro::Task<> OgpProjectDetailController::_failAiInpaintRun(std::int64_t imageId,
                                                            std::optional<std::int64_t> storedEditId,
                                                            std::exception_ptr error, bool cancelled) {
  const WorkTicket self = _work.ticket();
  // An out-of-range error is taken as bad pixel data and gets its own text, since the service's
  // error wording would not fit it. It is therefore not tested as a size constraint either.
  const bool outOfRange = ogpIsOutOfRange(error);
  const AiImageFailure failure = error;
  const QString text =
      outOfRange ? QStringLiteral("图片处理失败：底图像素数据异常，请重新导入或先执行人脸融合后再试")
                 : friendlyAiImageApiError(failure, AiImageApiProviderExt::resolve(
                                                        _aiInpaintModelPreset, _aiInpaintApiConfig().baseUrl));
  const bool sizeConstraint = !outOfRange && isAiImageSizeConstraintError(failure);
  // Runs for a cancelled run too: a failure after storing must not leave a half-finished edit on
  // the photo.
  if (storedEditId) {
    try {
      auto reading = _repositories->aiEdits.editById(*storedEditId);
      if (const std::optional<OgpAiInpaintEdit> edit = co_await reading) {
        auto removing = _removeAiInpaintEdits(imageId, {*edit}, true);
        co_await removing;
      }
    } catch (const std::exception& cleanup) {
      AiInpaintLog::error(QStringLiteral("回滚"), QString::fromUtf8(cleanup.what()), QString());
    }
    if (!self) co_return;
    try {
      // The undo step may have been pushed before the failure, so the history is rebuilt after the
      // edit has been removed.
      co_await _rebuildEditHistory(imageId);
    } catch (const std::exception& cleanup) {
      AiInpaintLog::error(QStringLiteral("回滚"), QString::fromUtf8(cleanup.what()), QString());
    }
    if (!self) co_return;
    try {
      // Comes after the removal, because the photo may already have been marked as having AI
      // edits.
      co_await _refreshImageEditFlags(imageId);
    } catch (const std::exception& cleanup) {
      AiInpaintLog::error(QStringLiteral("回滚"), QString::fromUtf8(cleanup.what()), QString());
    }
    if (!self) co_return;
  }
  // The user ended this run, so its failure is not reported. The clean-up above has been done by
  // then.
  if (cancelled) co_return;
  // A size problem goes to its own display when one is provided, in place of the general message.
  // Without one it falls through to the error bar below.
  if (sizeConstraint && _deps.showAiImageSizeConstraint) {
    _deps.showAiImageSizeConstraint(text);
    co_return;
  }
  _inform({text, QStringLiteral("AI 重绘失败"), InfoBarSeverity::Error, kOgpRepaintFailureSeconds});
}

// Created on first use and kept by the controller, so later runs share the one service and the
// returned reference is valid as long as the controller holds it.
OgpAiInpaintService& OgpProjectDetailController::_aiInpaintServiceOrNew() {
  if (!_aiInpaintService) {
    _aiInpaintService = std::make_unique<OgpAiInpaintService>(_deps.engine.aiInpaint(), _deps.aiImageProviderContext);
  }
  return *_aiInpaintService;
}
