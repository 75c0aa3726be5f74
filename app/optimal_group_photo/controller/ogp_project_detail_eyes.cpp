// The closed-eye check of one photo: the faces stored without a measurement are measured by the engine and
// their verdicts written, into the baked faces when the photo has a baked base.
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/service/import/ogp_eye_status_updates.h"
#include "service/native/ai_engine_error.h"
#include "service/native/ai_engine_error_tracker.h"
#include "utils/view_util.h"

namespace {

const QString kOgpEyeCheckText = QStringLiteral("正在检测闭眼…");

// The engine reports either a fraction or a percentage; anything above 1, or no number, is a percentage.
double ogpEyeProgressFraction(double value) {
  if (std::isnan(value) || value > 1) value /= 100;
  if (std::isnan(value)) return 0;
  return std::max(0.0, std::min(value, 1.0));
}

bridge::FaceBox ogpFaceBoxOf(const OgpFaceModel& face) {
  return {static_cast<float>(face.x), static_cast<float>(face.y), static_cast<float>(face.width),
          static_cast<float>(face.height)};
}

}  // namespace

bool OgpProjectDetailController::imageNeedsClosedEyeDetection(const std::vector<OgpFaceModel>& faces) {
  return std::ranges::any_of(faces, [](const OgpFaceModel& face) { return !face.eyesChecked(); });
}

QCoro::Task<bool> OgpProjectDetailController::detectClosedEyeForImage(std::int64_t imageId,
                                                                     OgpProgressCallback onProgress) {
  const WorkTicket self = _work.ticket();
  auto ensuring = _ensureBasicModels();
  if (!co_await ensuring) co_return false;
  auto resolving = _resolveImage(imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  if (!self || !image) co_return false;
  auto loading = facesOnImage(imageId);
  const std::vector<OgpFaceModel> faces = co_await loading;
  if (!self) co_return false;
  std::vector<OgpFaceModel> unmeasured;
  std::ranges::copy_if(faces, std::back_inserter(unmeasured),
                       [](const OgpFaceModel& face) { return !face.eyesChecked(); });
  if (unmeasured.empty()) co_return true;
  std::vector<bridge::FaceBox> boxes;
  std::ranges::transform(unmeasured, std::back_inserter(boxes), ogpFaceBoxOf);
  if (onProgress) onProgress(0.08, kOgpEyeCheckText);
  try {
    auto measuring = _measureEyesOfFaceBoxes(workBaseAbsPathFor(*image), std::move(boxes), onProgress);
    const bridge::EyeStateWithFaceMinOpenResult result = co_await measuring;
    if (!self) co_return false;
    const std::vector<OgpEyeStateUpdate> updates =
        ogpBuildEyeStatusUpdates(result.closed_per_face, unmeasured, result.min_open_per_face);
    if (!updates.empty()) {
      auto asking = _imageUsesBakedFaces(imageId);
      const bool baked = co_await asking;
      if (!self) co_return false;
      auto writing = baked ? _repositories->bakedFaces.updateFacesEyeStatusBatch(updates)
                           : _repositories->clusters.updateFacesEyeStatusBatch(updates);
      co_await writing;
    }
  } catch (const std::exception& error) {
    if (!self) co_return false;
    if (_deps.engineErrors && isAiEngineInferenceFailed(error)) {
      _deps.engineErrors->trackAiEngineError(error, QStringLiteral("optimal_group_photo"));
    }
    _showWarning(aiEngineUserMessage(error, QStringLiteral("闭眼检测失败：")));
    co_return false;
  }
  if (!self) co_return false;
  _facesByImageId.erase(imageId);
  if (onProgress) onProgress(1.0, QStringLiteral("闭眼检测完成"));
  _notify();
  co_return true;
}

// The engine holds one result of this kind: the stream and its take run under the slot's lock, so that two
// checks never take each other's result.
QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> OgpProjectDetailController::_measureEyesOfFaceBoxes(
    QString path, std::vector<bridge::FaceBox> boxes, OgpProgressCallback onProgress) {
  OgpDetailEngine& engine = _deps.engine;  // outlives the controller, which may go while this waits
  auto locking = engine.heldResultLock().acquire();
  const EngineHeldResultLock::Guard guard = co_await locking;
  auto streaming = engine.streamEyeStateForFaceBoxes(
      std::move(path), std::move(boxes), [onProgress = std::move(onProgress)](const bridge::ClusterProgress& item) {
        const double fraction = ogpEyeProgressFraction(item.progress);
        const QString text = QString::fromStdString(item.message).trimmed();
        if (onProgress) onProgress(0.08 + 0.9 * fraction, text.isEmpty() ? kOgpEyeCheckText : text);
        return true;
      });
  co_await streaming;
  auto taking = engine.takeEyeStateForFaceBoxes();
  co_return co_await taking;
}
