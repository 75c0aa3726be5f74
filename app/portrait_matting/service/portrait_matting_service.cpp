/*
 * Passes the portrait matting calls on to a PmMattingEngine and shares one model load and one
 * warm-up among concurrent callers. Both go through runOnce, which works on a done flag and an
 * in-flight slot in the PmMattingServiceState that the instances share. The warm-up loads the
 * model first, so warmupEngine alone is enough from a cold start; releaseEngine resets the state,
 * after which both can run again. The preview, composition, size and export calls go straight to
 * the engine and do not consult that state.
 */
#include "portrait_matting/service/portrait_matting_service.h"

#include <exception>
#include <functional>

#include "portrait_matting/service/pm_matting_engine.h"
#include "service/ai_model/models.h"
#include "utils/shared_completion.h"

namespace {

// Runs `work` unless it has run (`done`), sharing one run among callers that come while it is in flight
// (`inFlight`). A failure clears the run, so that the next caller starts again.
QCoro::Task<> runOnce(std::shared_ptr<PmMattingServiceState> state, bool PmMattingServiceState::* done,
                      std::shared_ptr<SharedCompletion> PmMattingServiceState::* inFlight,
                      std::function<QCoro::Task<>()> work) {
  if ((*state).*done) co_return;
  // No co_await lies between this test and the filling of the slot below, so on one thread a
  // second caller cannot slip in and start another run. Of two calls in a row, the first fills the
  // slot and the second waits here.
  if (std::shared_ptr<SharedCompletion> running = (*state).*inFlight) {
    auto waiting = SharedCompletion::wait(std::move(running));
    co_await waiting;
    co_return;
  }
  auto completion = std::make_shared<SharedCompletion>();
  (*state).*inFlight = completion;
  // Kept rather than thrown on at once, since the slot must be cleared and the waiters told before
  // the exception leaves.
  std::exception_ptr failure;
  try {
    auto working = work();
    co_await working;
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // A release meanwhile has cleared the run: its outcome then no longer speaks for the engine.
  if ((*state).*inFlight == completion) {
    (*state).*inFlight = nullptr;
    if (!failure) (*state).*done = true;
  }
  // Comes after the state change, so that a waiter resumed by it finds flag and slot settled:
  // after a failure the slot is empty and a new call starts a new run. `failure` is null when the
  // work succeeded. Waiters of a run that a release has dropped are told here too.
  completion->complete(failure);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

PortraitMattingService::PortraitMattingService(std::shared_ptr<PmMattingServiceState> state, PmMattingEngine& engine)
    : _state(std::move(state)), _engine(engine) {}

// Reads the shared state, so a warm-up made through one instance counts for the others holding
// that state.
bool PortraitMattingService::isWarmedUp() const { return _state->warmedUp; }

QCoro::Task<ModelCheckResult> PortraitMattingService::checkPortraitMattingModels() {
  auto checking = _engine.missingModelFiles(Models::birefnetPortrait(), QString::fromLatin1(kModelFolderKey));
  // Not awaited inside the initialiser: GCC 12 destroys such a temporary twice.
  MissingModelFiles missing = co_await checking;
  ModelCheckResult result{.missingFiles = std::move(missing)};
  co_return result;
}

QCoro::Task<> PortraitMattingService::ensureModelLoaded() {
  auto running = runOnce(_state, &PmMattingServiceState::modelLoaded, &PmMattingServiceState::modelLoad,
                         [this] { return loadModelInternal(); });
  co_await running;
}

QCoro::Task<> PortraitMattingService::loadModelInternal() {
  const QString relative = QString::fromLatin1(kModelFile);
  auto resolving = _engine.resolveModelFile(relative);
  const QString path = co_await resolving;
  auto loading = _engine.loadModel(QString::fromLatin1(kModelId), path, relative);
  co_await loading;
}

QCoro::Task<> PortraitMattingService::warmupEngine() {
  auto running = runOnce(_state, &PmMattingServiceState::warmedUp, &PmMattingServiceState::warmup,
                         [this] { return warmupInternal(); });
  co_await running;
}

// Nests the load's run inside the warm-up's, each with its own flag. If the load succeeds and a
// later step throws, modelLoaded stays true and warmedUp false, so the next warmupEngine skips the
// load and repeats the rest. A load already in flight is awaited, not doubled.
QCoro::Task<> PortraitMattingService::warmupInternal() {
  auto loading = ensureModelLoaded();
  co_await loading;
  auto warming = _engine.warmupPortraitMatting();
  co_await warming;
  auto trimming = _engine.trimMemory();
  co_await trimming;
}

QCoro::Task<QByteArray> PortraitMattingService::portraitMattingPreview(QString imagePath, double edgeAdjust) {
  auto previewing = _engine.portraitMattingPreview(std::move(imagePath), kJpegQuality, kPreviewMaxSide, {},
                                                   static_cast<float>(edgeAdjust));
  co_return co_await previewing;
}

QCoro::Task<QByteArray> PortraitMattingService::portraitMattingCompositePreviewFromRgba(
    QByteArray rgba, std::uint32_t width, std::uint32_t height, bridge::MattingBackground background,
    bridge::SubjectPlacement placement) {
  auto composing = _engine.portraitMattingCompositePreviewFromRgba(std::move(rgba), width, height, background,
                                                                   placement);
  co_return co_await composing;
}

QCoro::Task<QString> PortraitMattingService::portraitMattingImage(QString inputPath, QString outputPath,
                                                                  double edgeAdjust, bridge::CropRect crop,
                                                                  bridge::SubjectPlacement placement,
                                                                  bridge::MattingBackground background,
                                                                  std::optional<std::uint32_t> dpi) {
  auto matting = _engine.portraitMattingImage(std::move(inputPath), std::move(outputPath), kJpegQuality, background,
                                              static_cast<float>(edgeAdjust), placement, crop, dpi);
  co_return co_await matting;
}

QCoro::Task<bridge::ImageDimensions> PortraitMattingService::getImageDimensions(QString imagePath) {
  auto reading = _engine.getImageDimensions(std::move(imagePath));
  co_return co_await reading;
}

QCoro::Task<QString> PortraitMattingService::portraitMattingLayoutExport(QString inputPath, QString outputPath,
                                                                         double edgeAdjust, bridge::CropRect crop,
                                                                         bridge::SubjectPlacement placement,
                                                                         bridge::MattingBackground background,
                                                                         MattingSheetLayout layout) {
  auto exporting = _engine.portraitMattingLayoutExport(std::move(inputPath), std::move(outputPath),
                                                       static_cast<float>(edgeAdjust), placement, crop, background,
                                                       std::move(layout));
  co_return co_await exporting;
}

QCoro::Task<QByteArray> PortraitMattingService::portraitMattingRenderIdPhotoTileJpegFromRgba(
    QByteArray rgba, std::uint32_t width, std::uint32_t height, bridge::CropRect crop,
    bridge::SubjectPlacement placement, bridge::MattingBackground background, std::uint32_t tileWidth,
    std::uint32_t tileHeight) {
  // Both size pairs are plain std::uint32_t, so a swapped width and height would compile
  // unnoticed: the source size goes first, the tile size last.
  auto rendering = _engine.portraitMattingRenderIdPhotoTileJpegFromRgba(std::move(rgba), width, height, placement,
                                                                        crop, background, tileWidth, tileHeight);
  co_return co_await rendering;
}

QCoro::Task<QString> PortraitMattingService::releaseEngine() {
  // This copy of the pointer keeps the state alive for the reset below, even if the service is
  // destroyed during the await.
  const std::shared_ptr<PmMattingServiceState> state = _state;
  auto releasing = _engine.releasePortraitMatting();
  // An exception here skips the reset. On success the fresh state empties both slots along with
  // the flags, so a load still in flight no longer finds its completion in the slot and leaves
  // modelLoaded false.
  QString status = co_await releasing;
  *state = PmMattingServiceState{};
  co_return status;
}
