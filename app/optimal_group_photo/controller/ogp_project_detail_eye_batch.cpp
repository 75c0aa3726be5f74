// The eye check of every face of the project that has no eye state yet, ahead of the one-click best group.
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/service/import/ogp_eye_status_updates.h"
#include "optimal_group_photo/service/ogp_engine_progress.h"
#include "service/native/ai_engine_error.h"
#include "service/native/ai_engine_error_tracker.h"
#include "utils/view_util.h"

namespace {

// The name under which failed engine runs are tracked. The check of a single photo passes the same
// literal, so a change here has to be made there too.
const QString kOgpEyeCheckModule = QStringLiteral("optimal_group_photo");

// The boxes keep the order of the faces. The engine's per-face results are later paired with this
// same vector, so skipping or sorting a face here would hand its verdict to another one.
bridge::OgpEyeBatchInput ogpEyeBatchInput(const QString& path, const std::vector<OgpFaceModel>& faces) {
  bridge::OgpEyeBatchInput input;
  input.image_path = path.toStdString();
  for (const OgpFaceModel& face : faces) {
    input.face_boxes.push_back({static_cast<float>(face.x), static_cast<float>(face.y), static_cast<float>(face.width),
                                static_cast<float>(face.height)});
  }
  return input;
}

}  // namespace

// Gathers the photos that still need a check and hands them on as one batch. True means that
// nothing was left to check or that the batch was stored; false covers missing models, a cancel, a
// closed page and a failed check. The models are only asked about here, not waited for.
QCoro::Task<bool> OgpProjectDetailController::_ensureClosedEyeBatchForAutoBest(std::function<bool()> isCancelled,
                                                                                OgpProgressCallback onProgress) {
  // Taken before the first suspension. The page can close during any wait, so the ticket is tested
  // after a wait before members are used again.
  const WorkTicket self = _work.ticket();
  if (!_basicModelsReady()) co_return false;
  onProgress(0, QStringLiteral("正在检查闭眼状态…"));
  auto readingPhotos = _repositories->images.getProjectImages(_project.id);
  const std::vector<OgpImageModel> photos = co_await readingPhotos;
  if (!self) co_return false;
  if (photos.empty()) {
    onProgress(1, QString());
    co_return true;
  }
  std::vector<bridge::OgpEyeBatchInput> inputs;
  std::map<std::string, std::vector<OgpFaceModel>> facesByPath;
  for (const OgpImageModel& photo : photos) {
    if (isCancelled()) co_return false;
    auto loading = facesOnImage(photo.id);
    const std::vector<OgpFaceModel> faces = co_await loading;
    if (!self) co_return false;
    // One unchecked face queues the whole photo: with five faces and one unchecked, all five boxes
    // go out and all five are measured again.
    const bool lacking = std::ranges::any_of(faces, [](const OgpFaceModel& f) { return !f.eyesChecked(); });
    if (faces.empty() || !lacking) continue;
    // A baked photo's faces lie on its baked image.
    const QString path = workBaseAbsPathFor(photo);
    inputs.push_back(ogpEyeBatchInput(path, faces));
    // The key is the same string that the input carries as its image path, which is how an output
    // finds its faces again.
    facesByPath[path.toStdString()] = faces;
  }
  if (inputs.empty()) {
    onProgress(1, QStringLiteral("已就绪"));
    co_return true;
  }
  co_return co_await _runEyeBatch(std::move(inputs), std::move(facesByPath), std::move(isCancelled),
                                  std::move(onProgress));
}

// Measures the batch, sorts the verdicts by where the faces are stored and writes them after the
// whole batch is in. A cancelled or failed measurement therefore writes nothing.
QCoro::Task<bool> OgpProjectDetailController::_runEyeBatch(std::vector<bridge::OgpEyeBatchInput> inputs,
                                                           std::map<std::string, std::vector<OgpFaceModel>> facesByPath,
                                                           std::function<bool()> isCancelled,
                                                           OgpProgressCallback onProgress) {
  const WorkTicket self = _work.ticket();
  // A copy, because the original is moved into the measuring call and the final report is still to
  // come.
  const OgpProgressCallback reportDone = onProgress;
  try {
    auto measuring = _measureEyeBatch(std::move(inputs), isCancelled, std::move(onProgress));
    const std::optional<std::vector<bridge::OgpEyeBatchOutput>> outputs = co_await measuring;
    // No outputs means the run was cancelled while measuring. A cancel that arrives just
    // afterwards also drops the finished results.
    if (!self || !outputs || isCancelled()) co_return false;
    std::vector<OgpEyeStateUpdate> updates;
    std::vector<OgpEyeStateUpdate> bakedUpdates;
    for (const bridge::OgpEyeBatchOutput& output : *outputs) {
      const auto it = facesByPath.find(output.image_path);
      // An output whose path matches no queued photo is passed over.
      if (it == facesByPath.end() || it->second.empty()) continue;
      std::vector<OgpEyeStateUpdate> photo =
          ogpBuildEyeStatusUpdates(output.closed_per_face, it->second, output.min_open_per_face);
      // The first face speaks for its photo: all verdicts of a photo go to the baked faces or all
      // go to the imported ones.
      std::vector<OgpEyeStateUpdate>& into = it->second.front().isBaked ? bakedUpdates : updates;
      into.insert(into.end(), photo.begin(), photo.end());
    }
    if (!updates.empty() || !bakedUpdates.empty()) {
      auto storing = _repositories->clusters.updateFacesEyeStatusBatch(std::move(updates));
      co_await storing;
      auto storingBaked = _repositories->bakedFaces.updateFacesEyeStatusBatch(std::move(bakedUpdates));
      co_await storingBaked;
      if (!self) co_return false;
      // Faces cached before the write still count as unchecked and would be queued again.
      clearFaceCache();
    }
    reportDone(1, QStringLiteral("闭眼检查完成"));
    co_return true;
  } catch (const std::exception& e) {
    if (!self) co_return false;
    // Failed inference is tracked as well as shown; other errors are only shown to the user.
    if (_deps.engineErrors && isAiEngineInferenceFailed(e)) _deps.engineErrors->trackAiEngineError(e, kOgpEyeCheckModule);
    _inform({aiEngineUserMessage(e, QStringLiteral("闭眼检测失败：")), QStringLiteral("提示"),
                            InfoBarSeverity::Warning, std::nullopt});
  }
  co_return false;
}

// Returns nothing for a cancelled run, which the caller can tell from a run that gave an empty
// list.
QCoro::Task<std::optional<std::vector<bridge::OgpEyeBatchOutput>>> OgpProjectDetailController::_measureEyeBatch(
    std::vector<bridge::OgpEyeBatchInput> inputs, std::function<bool()> isCancelled, OgpProgressCallback onProgress) {
  OgpDetailEngine& engine = _deps.engine;  // outlives the controller, which may go while this waits
  auto locking = engine.heldResultLock().acquire();
  // Held until this coroutine ends, so it spans both the stream and the take of its result.
  const EngineHeldResultLock::Guard guard = co_await locking;
  // The engine runs a batch to its end whoever listens: a cancelled one is still read out and its result
  // taken under the lock, so that the next job of the slot cannot take it.
  bool stopped = false;
  auto streaming = engine.streamEyeStateBatch(
      std::move(inputs), [&stopped, isCancelled, onProgress](const bridge::ClusterProgress& item) {
        // Once set, the flag stays set and the cancel test is not asked again. The callback still
        // returns true, and merely stops passing progress on.
        stopped = stopped || isCancelled();
        if (stopped) return true;
        const QString text = QString::fromStdString(item.message).trimmed();
        onProgress(ogpEngineProgressFraction(item.progress), text.isEmpty() ? QStringLiteral("正在检查闭眼") : text);
        return true;
      });
  co_await streaming;
  auto taking = engine.takeEyeStateBatch();
  std::vector<bridge::OgpEyeBatchOutput> outputs = co_await taking;
  // Tested after the take, so the engine's slot is emptied even when the result is thrown away.
  if (stopped || isCancelled()) co_return std::nullopt;
  co_return outputs;
}
