/*
 * Runs the analysis of a project's photos: it checks the models, reads the photos in pick order,
 * keeps up to kMaxInFlight analyses going, stores each result or failure, and last flags
 * duplicates among the stored results. The coroutines share one Run, and the main loop sleeps
 * until one of them frees its slot. A stop starts no more photos but lets the running ones be
 * stored; being superseded also drops answers not yet written.
 */
#include "smart_pick/service/sp_smart_pick_analysis_service.h"

#include <QDebug>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <stdexcept>

#include "smart_pick/data/sp_image_repository.h"
#include "bridge_client/engine_exceptions.h"
#include "service/error_format.h"
#include "smart_pick/service/sp_analysis_engine.h"
#include "utils/app_file_system.h"
#include "utils/shared_completion.h"

namespace {

constexpr float kClearFaceMinScore = 0.5F;

// The threshold falls as the index rises: 0 gives 0.9, 1 gives 0.8, and 2 or more gives 0.7.
float closedEyeThreshold(SpSensitivity sensitivity) {
  const int index = spIndex(sensitivity);
  if (index >= 2) return 0.7F;
  return index == 1 ? 0.8F : 0.9F;
}

std::uint32_t indexOf(SpSensitivity sensitivity) { return static_cast<std::uint32_t>(spIndex(sensitivity)); }

QString messageOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The engine names the photo by its path, which is no technical detail to hide: the formatting sees a stand-in
// for it (a folder named "onnx" or one under "/users/" would read as engine internals), and the user's text
// names the photo by its file name, as its tile does.
QString reasonShown(const std::exception& error, const QString& absolutePath) {
  const auto* engine = dynamic_cast<const EngineReplyException*>(&error);
  if (engine == nullptr || !engine->message().contains(absolutePath)) return formatUserError(error);
  const QString standIn = QStringLiteral("〔照片〕");
  QString shown = formatUserErrorText(engine->message().replace(absolutePath, standIn));
  return shown.replace(standIn, QFileInfo(absolutePath).fileName());
}

}  // namespace

// State of one run, kept alive by the shared_ptr that each photo's coroutine holds. Nothing is
// locked, so those coroutines must resume on one thread.
struct SpSmartPickAnalysisService::Run {
  SpAnalysisEngine& engine;
  SpImageRepository images;
  bridge::SpSmartPickAnalysisParams params;
  bool duplicateEnabled;
  Refresh refresh;
  Progress progress;
  StopRequested superseded;
  int total = 0;
  // Photos that ended, failed ones included, but not those taken over before their engine call.
  int finished = 0;
  int inFlight = 0;
  // Set only while the main loop waits for a slot; null otherwise.
  std::shared_ptr<SharedCompletion> slotFreed{};
  // Filled in the order in which results are stored, which can differ from the pick order.
  std::vector<SpDupAnalyzed> analyzed{};
};

SpSmartPickAnalysisService::SpSmartPickAnalysisService(AppDatabase& database, SpAnalysisEngine& engine)
    : _database(database), _engine(engine) {}

QCoro::Task<std::optional<QString>> SpSmartPickAnalysisService::ensureEnginesReady() {
  // Asked first, so the eye model is not loaded while the basic models are missing.
  if (!co_await _engine.basicModelsReady()) {
    co_return QStringLiteral("人脸与闭眼所需模型未完成初始化，请先在启动流程中加载模型");
  }
  std::optional<QString> failure;
  try {
    auto loading = _engine.ensureEyeModelLoaded();
    co_await loading;
  } catch (const std::exception& error) {
    failure = messageOf(error);
  }
  if (!failure) co_return std::nullopt;
  qWarning().noquote() << QStringLiteral("EyeDetectionService.ensureModelLoaded: ") + *failure;
  co_return QStringLiteral("闭眼模型加载失败：") + *failure;
}

bridge::SpSmartPickAnalysisParams SpSmartPickAnalysisService::paramsFromSettings(const SpSmartPickSettings& settings) {
  // The people threshold is clamped before the cast: -3 becomes 0, where a bare cast to unsigned
  // would give 4294967293.
  return {.closed_eye_enabled = settings.closedEyeEnabled,
          .closed_eye_skip_group_over_n = settings.closedEyeSkipGroupOverN,
          .closed_eye_group_people_threshold =
              static_cast<std::uint32_t>(std::max(settings.closedEyeGroupPeopleThreshold, 0)),
          .closed_eye_open_threshold = closedEyeThreshold(settings.closedEyeSensitivity),
          .blur_enabled = settings.blurEnabled,
          .blur_sensitivity = indexOf(settings.blurSensitivity),
          .blur_skip_if_any_face_clear = settings.blurSkipIfAnyFaceClear,
          .blur_clear_face_confidence = kClearFaceMinScore,
          .overexposure_enabled = settings.overexposureEnabled,
          .overexposure_sensitivity = indexOf(settings.overexposureSensitivity),
          .underexposure_enabled = settings.underexposureEnabled,
          .underexposure_sensitivity = indexOf(settings.underexposureSensitivity),
          .duplicate_enabled = settings.duplicateEnabled};
}

// Returns a text only when the models are not ready; a stopped run and photos that failed still
// end in nullopt. `stop` and `refresh` are called without a test and must not be empty, while
// `progress` and `superseded` may be.
QCoro::Task<std::optional<QString>> SpSmartPickAnalysisService::runForProject(StopRequested stop, Refresh refresh,
                                                                              Progress progress,
                                                                              std::int64_t projectId,
                                                                              SpSmartPickSettings settings,
                                                                              StopRequested superseded) {
  if (!superseded) superseded = [] { return false; };
  auto checking = ensureEnginesReady();
  if (std::optional<QString> notReady = co_await checking) co_return notReady;

  auto run = std::make_shared<Run>(Run{.engine = _engine,
                                       .images = SpImageRepository(_database),
                                       .params = paramsFromSettings(settings),
                                       .duplicateEnabled = settings.duplicateEnabled,
                                       .refresh = std::move(refresh),
                                       .progress = std::move(progress),
                                       .superseded = superseded});
  auto reading = run->images.getProjectImagesPickOrder(projectId);
  const std::vector<SpImage> photos = co_await reading;
  run->total = int(photos.size());
  // The tasks are kept but not awaited. The loop learns of their end only through freeSlot, so
  // analyzeOne has to reach it on each way out.
  std::vector<QCoro::Task<>> started;
  started.reserve(photos.size());
  std::size_t next = 0;
  const StopRequested stopped = [&stop, &superseded] { return stop() || superseded(); };
  while (next < photos.size() || run->inFlight > 0) {
    // Read before each further photo: an analysis that starts may be what a stop or a take-over follows.
    while (run->inFlight < kMaxInFlight && next < photos.size() && !stopped()) {
      // Counted before the call, because the task runs at once up to its first suspension and may
      // free its slot before it returns.
      ++run->inFlight;
      started.push_back(analyzeOne(run, photos[next].id, photos[next].path));
      ++next;
    }
    // Gives up the photos not yet started; the loop still goes on until the running ones have
    // ended.
    if (stopped()) next = photos.size();
    // With nothing running, no one would complete the wait below.
    if (run->inFlight == 0) break;
    // Each wait needs a fresh completion. If several photos end before the loop resumes, the first
    // completes it and the others only lower `inFlight`; the loop then refills all the free slots.
    run->slotFreed = std::make_shared<SharedCompletion>();
    auto waiting = SharedCompletion::wait(run->slotFreed);
    co_await waiting;
  }
  // Grouping works on the whole set of results, so a run cut short writes no duplicate flags.
  if (!stop() && !superseded() && settings.duplicateEnabled) {
    auto grouping = applyDuplicateClustersByHamming(spDupMaxHamming(settings.duplicateSimilarity), run->refresh,
                                                    run->images, run->analyzed, superseded);
    co_await grouping;
  }
  co_return std::nullopt;
}

// Takes one photo from marking to its stored outcome. The arguments are taken by value, since the
// coroutine outlives the call that starts it.
QCoro::Task<> SpSmartPickAnalysisService::analyzeOne(std::shared_ptr<Run> run, std::int64_t imageId, QString path) {
  bool dropped = false;
  std::optional<QString> persistFailure;
  try {
    auto marking = run->images.setAnalysisState(imageId, SpImageAnalysisState::analyzing);
    co_await marking;
    if (!run->superseded()) {
      auto refreshing = run->refresh({imageId});
      co_await refreshing;
    }
  } catch (const std::exception& error) {
    persistFailure = messageOf(error);
  }
  if (run->superseded()) {  // taken over while it was being marked: no engine call
    freeSlot(*run);
    co_return;
  }
  // A failed mark or refresh skips the engine for this photo, which still counts as finished.
  if (persistFailure) {
    qWarning().noquote() << QStringLiteral("sp analyze persist %1: %2").arg(path, *persistFailure);
  } else {
    std::optional<QString> failure;
    QString reason;  // the failure as the photo's tile tells it
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    try {
      // Thrown here so that a missing file takes the same way as an engine failure and the photo
      // gets a reason.
      if (!AppFileSystem::current().exists(path)) throw std::runtime_error("文件不存在");
      auto analyzing = run->engine.analyze(absolutePath, run->params);
      const bridge::SpSmartPickAnalysisOutput output = co_await analyzing;
      // The answer of a run that a newer run or a stop has made stale is dropped unwritten.
      dropped = run->superseded();
      if (!dropped) {
        // An error while storing lands in the catch below too, so the photo is then recorded as
        // failed.
        auto storing = storeResult(run, imageId, output);
        co_await storing;
      }
    } catch (const std::exception& error) {
      failure = messageOf(error);
      reason = reasonShown(error, absolutePath);
    }
    // Stored out here because co_await is not allowed inside a catch handler.
    if (failure && !run->superseded()) {
      auto storing = storeFailure(run, imageId, path, *failure, reason);
      co_await storing;
    }
  }
  ++run->finished;
  if (dropped || run->superseded()) {
    freeSlot(*run);
    co_return;
  }
  // Counts ends, not places: if the tenth of 40 photos is the first to end, this reports 1 of 40.
  if (run->progress) run->progress(run->finished, run->total);
  try {
    auto refreshing = run->refresh({imageId});
    co_await refreshing;
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("sp analyze persist %1: %2").arg(path, messageOf(error));
  }
  // Freed last, so the run cannot go on to grouping or return while this photo's refresh is still
  // pending.
  freeSlot(*run);
}

QCoro::Task<> SpSmartPickAnalysisService::storeResult(std::shared_ptr<Run> run, std::int64_t imageId,
                                                     bridge::SpSmartPickAnalysisOutput output) {
  auto storing = run->images.updateImageAiAnalysis(imageId, output.closed_eye, output.blurry, output.overexposed,
                                                   output.underexposed);
  co_await storing;
  if (!run->duplicateEnabled) co_return;
  // Added only after the write has succeeded, so a photo whose result could not be stored takes no
  // part in the grouping.
  run->analyzed.push_back({.imageId = imageId,
                           .perceptualHash = output.phash,
                           .quality = output.duplicate_quality});
}

void SpSmartPickAnalysisService::freeSlot(Run& run) {
  --run.inFlight;
  // Completing may resume the main loop at once. The count is therefore lowered first, and the
  // field emptied before the call, so a completion the loop sets anew is not lost.
  if (std::shared_ptr<SharedCompletion> freed = std::exchange(run.slotFreed, nullptr)) freed->complete();
}

// `error` goes to the log and `reason` to the photo. A failure to store is only logged, so the
// caller carries on and frees its slot.
QCoro::Task<> SpSmartPickAnalysisService::storeFailure(std::shared_ptr<Run> run, std::int64_t imageId, QString path,
                                                       QString error, QString reason) {
  qWarning().noquote() << QStringLiteral("sp analyze %1: %2").arg(path, error);
  std::optional<QString> persistFailure;
  try {
    // No verdict: the photo is neither good nor marked by the analysis, and says why it could not be read.
    auto storing = run->images.markImageUnreadable(imageId, std::move(reason));
    co_await storing;
  } catch (const std::exception& failure) {
    persistFailure = messageOf(failure);
  }
  if (persistFailure) qWarning().noquote() << QStringLiteral("sp analyze persist %1: %2").arg(path, *persistFailure);
}

QCoro::Task<> SpSmartPickAnalysisService::applyDuplicateClustersByHamming(int maxDistance, Refresh refresh,
                                                                         SpImageRepository& images,
                                                                         std::vector<SpDupAnalyzed> analyzed,
                                                                         StopRequested superseded) {
  if (analyzed.empty()) co_return;
  std::vector<std::int64_t> written;
  // Kept photos are written as well, with false.
  for (const SpDuplicateFlag& flag : spDuplicateFlags(analyzed, maxDistance)) {
    // Checked before each write: a take-over midway leaves the flags written so far and skips the
    // refresh.
    if (superseded && superseded()) co_return;
    auto writing = images.setAiDuplicateFlag(flag.imageId, flag.duplicate);
    co_await writing;
    written.push_back(flag.imageId);
  }
  // One refresh for all the written photos, instead of one for each flag.
  auto refreshing = refresh(std::move(written));
  co_await refreshing;
}
