#include "page/component/model_download/single_model_readiness.h"

#include <QTimer>

#include <exception>

#include "service/ai_model/model_download_service.h"

namespace {

// Runs the step and forgets its failure.
QCoro::Task<> runIgnoringFailure(std::function<QCoro::Task<>()> step) {
  try {
    auto running = step();
    co_await running;
  } catch (const std::exception&) {
  }
}

}  // namespace

SingleModelReadiness::SingleModelReadiness(SingleModelReadinessDeps deps) : _deps(std::move(deps)) {
  _listening = QObject::connect(&_deps.downloads, &ModelDownloadService::changed, &_deps.downloads,
                                [this] { onDownloadsChanged(); });
}

SingleModelReadiness::~SingleModelReadiness() {
  QObject::disconnect(_listening);
  *_alive = false;
}

ModelReadinessView SingleModelReadiness::view() const {
  if (_checking) return ModelReadinessView::Checking;
  if (_complete) return ModelReadinessView::ImportBox;
  if (_deps.downloads.isDownloading(_deps.downloadKey())) return ModelReadinessView::DownloadProgress;
  return ModelReadinessView::DownloadPrompt;
}

QCoro::Task<> SingleModelReadiness::enter() {
  const std::shared_ptr<bool> alive = _alive;
  auto checking = runCheck();
  co_await checking;
  if (*alive && _complete) startBackgroundLoad();
}

QCoro::Task<> SingleModelReadiness::onDownloadComplete() {
  if (_complete) co_return;
  auto checking = runCheck();
  co_await checking;
}

QCoro::Task<bool> SingleModelReadiness::recheck() {
  const std::shared_ptr<bool> alive = _alive;
  auto checking = _deps.check();
  const ModelCheckResult result = co_await checking;
  if (*alive && _complete != result.allPresent()) {
    _complete = result.allPresent();
    _deps.redraw();
  }
  co_return result.allPresent();
}

QCoro::Task<MissingModelFiles> SingleModelReadiness::missingFiles() {
  auto checking = _deps.check();
  const ModelCheckResult result = co_await checking;
  co_return result.missingFiles;
}

QCoro::Task<> SingleModelReadiness::runCheck() {
  const std::shared_ptr<bool> alive = _alive;
  _checking = true;
  _deps.redraw();
  bool complete = false;
  std::exception_ptr failure;
  try {
    auto checking = _deps.check();
    const ModelCheckResult result = co_await checking;
    complete = result.allPresent();
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  _checking = false;
  _complete = complete;
  _deps.redraw();
  if (failure) std::rethrow_exception(failure);
}

void SingleModelReadiness::onDownloadsChanged() {
  const std::optional<ModelDownloadTaskSnapshot> snapshot = _deps.downloads.snapshotOf(_deps.downloadKey());
  if (snapshot && snapshot->status == ModelDownloadStatus::Success) {
    runIgnoringFailure([this] { return onDownloadComplete(); });
    return;
  }
  _deps.redraw();
}

void SingleModelReadiness::startBackgroundLoad() {
  QTimer::singleShot(0, &_deps.downloads, [alive = std::weak_ptr<bool>(_alive), load = _deps.load] {
    const std::shared_ptr<bool> live = alive.lock();
    if (live && *live) runIgnoringFailure(load);
  });
}
