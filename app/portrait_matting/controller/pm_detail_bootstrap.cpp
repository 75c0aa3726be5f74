/*
 * Brings an opened project to a usable state through a chain of coroutines. run() starts three
 * loads at once and, when all have ended, goes on to warmUpAndImport(), which does nothing unless
 * the model check passed. onModelsDownloaded() enters the same chain again at the check. The
 * detail controller's modelsReady() is the gate in both cases, and the shared _alive flag tells a
 * resumed coroutine whether this object still exists.
 */
#include "portrait_matting/controller/pm_detail_bootstrap.h"

#include <QDebug>
#include <exception>

#include "portrait_matting/controller/pm_project_detail_controller.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "service/error_format.h"

PmDetailBootstrap::PmDetailBootstrap(PmDetailBootstrapDeps deps) : _deps(std::move(deps)) {
  if (!_deps.debugLog) _deps.debugLog = [](const QString& line) { qDebug().noquote() << line; };
}

// Suspended coroutines hold their own copy of the pointer, so they can still read the flag once
// the members are gone.
PmDetailBootstrap::~PmDetailBootstrap() { *_alive = false; }

bool PmDetailBootstrap::mounted() const { return _deps.view.isMounted(); }

QCoro::Task<> PmDetailBootstrap::run() {
  const std::shared_ptr<bool> alive = _alive;
  _checkingModels = true;
  // Tasks start when called: the three run side by side.
  auto loading = _deps.detail.loadImages();
  auto specs = _deps.loadSpecs();
  auto checking = checkModels();
  co_await loading;
  std::optional<IdPhotoSpecsConfig> config = co_await specs;
  co_await checking;
  // Tested only after all three have ended, so _checkingModels stays true until the slowest is
  // done.
  if (!*alive || !mounted()) co_return;
  _deps.detail.setSpecsConfig(std::move(config));
  _checkingModels = false;
  _deps.view.stateChanged();
  auto readying = warmUpAndImport();
  co_await readying;
}

QCoro::Task<> PmDetailBootstrap::warmUpAndImport() {
  const std::shared_ptr<bool> alive = _alive;
  if (!_deps.detail.modelsReady()) co_return;
  auto warming = warmupWithOverlay();
  co_await warming;
  if (!*alive || !mounted()) co_return;
  auto importing = importPendingOnce();
  co_await importing;
}

QCoro::Task<> PmDetailBootstrap::checkModels() {
  const std::shared_ptr<bool> alive = _alive;
  auto checking = _deps.matting.checkPortraitMattingModels();
  try {
    ModelCheckResult result = co_await checking;
    if (!*alive) co_return;
    // Replaced only by a check that returned: when the check throws, the earlier result stays.
    _lastCheck = std::move(result);
    _deps.detail.setModelsReady(_lastCheck.allPresent());
  } catch (const std::exception& error) {
    // The page then offers the download, which checks again.
    if (!*alive) co_return;
    _deps.debugLog(QStringLiteral("[PortraitMatting] model check failed: ") + QString::fromUtf8(error.what()));
    _deps.detail.setModelsReady(false);
  }
}

QCoro::Task<> PmDetailBootstrap::onModelsDownloaded() {
  const std::shared_ptr<bool> alive = _alive;
  // A repeated notice ends here, so check and warm-up do not run again for a model already
  // accepted.
  if (_deps.detail.modelsReady()) co_return;
  if (mounted()) {
    _checkingModels = true;
    _deps.view.stateChanged();
  }
  auto checking = checkModels();
  co_await checking;
  if (!*alive) co_return;
  if (mounted()) {
    _checkingModels = false;
    _deps.view.stateChanged();
  }
  auto readying = warmUpAndImport();
  co_await readying;
}

QCoro::Task<> PmDetailBootstrap::warmupWithOverlay() {
  const std::shared_ptr<bool> alive = _alive;
  // A warm engine is still asked to warm up, but without the overlay.
  if (_deps.matting.isWarmedUp()) {
    auto warming = _deps.matting.warmupEngine();
    co_await warming;
    co_return;
  }
  _deps.showLoading(QStringLiteral("正在初始化抠图引擎"));
  // Released on every way out, the page may be gone by then.
  const std::shared_ptr<void> release(nullptr, [releaseLoading = _deps.releaseLoading](void*) { releaseLoading(); });
  auto warming = _deps.matting.warmupEngine();
  try {
    co_await warming;
  } catch (const std::exception& error) {
    // The model stays ready: importing is still possible.
    if (*alive && mounted()) {
      _deps.view.showInfoBar(PmDetailView::Severity::Error, QStringLiteral("错误"),
                             QStringLiteral("抠图引擎初始化失败：") + formatUserError(error));
    }
  }
}

QCoro::Task<> PmDetailBootstrap::importPendingOnce() {
  if (_deps.initialImportPaths.isEmpty() || !_deps.detail.modelsReady()) co_return;
  // Emptied before the first wait, so a later pass finds nothing to import. While the model is
  // missing the list stays untouched and waits for the pass after the download.
  const QStringList paths = std::exchange(_deps.initialImportPaths, {});
  auto importing = _deps.detail.importPaths(paths);
  co_await importing;
}
