/*
 * Checks the model files, loads the eye-state model and passes photos to the engine. Services
 * built by the default constructor share one engine and one load state, so the first caller of
 * ensureModelLoaded runs the load and later callers wait for it or return at once. detectEyeState
 * does not start the load itself.
 */
#include "service/native/eye_detection_service.h"

#include <exception>

#include "service/ai_model/models.h"
#include "service/native/eye_detection_engine.h"
#include "utils/shared_completion.h"

namespace {

EyeDetectionEngine& processEngine() {
  static EyeDetectionBridgeEngine engine;
  return engine;
}

std::shared_ptr<EyeDetectionLoadState> processLoadState() {
  static const auto state = std::make_shared<EyeDetectionLoadState>();
  return state;
}

}  // namespace

EyeDetectionService::EyeDetectionService() : EyeDetectionService(processEngine(), processLoadState()) {}

EyeDetectionService::EyeDetectionService(EyeDetectionEngine& engine, std::shared_ptr<EyeDetectionLoadState> state)
    : _engine(&engine), _state(std::move(state)) {}

QCoro::Task<ModelCheckResult> EyeDetectionService::checkEyeDetectionModels() {
  auto checking = _engine->missingModelFiles(Models::eyeDetection(), QString::fromLatin1(kModelFolderKey));
  // Not awaited inside the initialiser: GCC 12 destroys such a temporary twice.
  MissingModelFiles missing = co_await checking;
  ModelCheckResult result{.missingFiles = std::move(missing)};
  co_return result;
}

QCoro::Task<> EyeDetectionService::ensureModelLoaded() {
  // The coroutine holds its own reference, so the state stays valid across the awaits below.
  const std::shared_ptr<EyeDetectionLoadState> state = _state;
  if (state->loaded) co_return;
  if (std::shared_ptr<SharedCompletion> pending = state->pending) {
    auto waiting = SharedCompletion::wait(std::move(pending));
    co_await waiting;
    co_return;
  }
  auto completion = std::make_shared<SharedCompletion>();
  // Published before the load is awaited, so that a second caller finds it and waits instead of
  // starting another load.
  state->pending = completion;
  std::exception_ptr failure;
  try {
    auto loading = loadModelInternal();
    co_await loading;
  } catch (const std::exception&) {
    // Stored rather than thrown on at once, because the shared state must be reset and the waiters
    // released first.
    failure = std::current_exception();
  }
  // The state is settled before complete(): a waiter resumed there already sees the outcome, and
  // after a failure it can start a new load instead of joining the finished one.
  state->pending = nullptr;
  state->loaded = !failure;
  completion->complete(failure);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> EyeDetectionService::loadModelInternal() {
  const QString relative = QString::fromLatin1(kModelFile);
  auto resolving = _engine->resolveModelFile(relative);
  const QString path = co_await resolving;
  auto loading = _engine->loadModel(QString::fromLatin1(kModelId), path, relative);
  co_await loading;
}

QCoro::Task<bridge::EyeStateResult> EyeDetectionService::detectEyeState(QString imagePath, double threshold) {
  auto detecting = _engine->detectEyeState(std::move(imagePath), static_cast<float>(threshold));
  co_return co_await detecting;
}
