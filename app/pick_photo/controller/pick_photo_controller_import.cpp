// Photos dropped on the open page join the project under the loading overlay.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>

#include "page/component/common/view_util_loading.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pick_photo_repositories.h"
#include "service/tracking/app_telemetry.h"
#include "utils/view_util.h"

namespace {

const QString kModule = QStringLiteral("pick_photo");
const QString kDragDrop = QStringLiteral("drag_drop");

const QString kImporting = QStringLiteral("正在导入照片");

void showImportProgress(int done, int total) {
  const LoadingProgressStep step = loadingCountStep(kImporting, done, total);
  ViewUtilLoading::setProgress(step.message, step.progress);
}

TrackEventFields withProps(QJsonObject props) {
  TrackEventFields fields;
  fields.eventProps = std::move(props);
  return fields;
}

}  // namespace

// The list is not touched directly: the new rows go to the database in one batch, and
// reloadFromDatabase reads them back, which is how the photos enter _photos with their ids. On a
// closed page that reload returns at once, while the insert and the announcement still run.
QCoro::Task<> PickPhotoController::importDroppedPaths(QStringList paths) {
  const WorkTicket ticket = _work.ticket();
  if (paths.isEmpty() || _closed) co_return;
  const std::int64_t started = _clock->now().toMSecsSinceEpoch();
  _telemetry.track(QStringLiteral("pick_photo_task_start"), kModule,
                   withProps({{"photo_count", static_cast<int>(paths.size())}, {"source_type", kDragDrop}}));

  QSet<QString> known;
  // Both sides are compared as clean paths, so a photo held as "D:/a/1.jpg" is recognised when it
  // is dropped as "D:/a/b/../1.jpg".
  for (const auto& photo : _photos) known.insert(QDir::cleanPath(photo->path));
  QStringList fresh;
  for (const QString& path : paths) {
    const QString normalised = QDir::cleanPath(path);
    if (known.contains(normalised) || !QFileInfo(normalised).isFile()) continue;
    // Adding the path here keeps a file named twice in the same drop from becoming two rows.
    known.insert(normalised);
    fresh.append(normalised);
  }
  if (fresh.isEmpty()) {
    _viewUtil.showInfoBar({.content = QStringLiteral("没有可导入的新照片"), .title = {},
                           .severity = InfoBarSeverity::Warning, .seconds = std::nullopt});
    co_return;
  }

  // Counted before the first co_await: from there on the pre-retouch may run, and it must know
  // that photos are on their way.
  const PhotoAddition addition(*this);
  // The hold gives the overlay back on every way out.
  const LoadingOverlayHold overlay(LoadingAcquireOptions{kImporting, nullptr, 0.0});
  const int total = static_cast<int>(fresh.size());
  showImportProgress(0, total);
  const std::int64_t importTime = _clock->now().toMSecsSinceEpoch();
  std::vector<PpImage> made;
  made.reserve(fresh.size());
  for (const QString& path : fresh) {
    auto sizing = _sizeOrDefault(path);
    const QSize size = co_await sizing;
    // Only the controller's life is asked, not whether the page is open, so closing the page does
    // not lose the drop.
    if (!ticket.ownerAlive()) co_return;
    made.push_back(_newImage(path, size, importTime));
    showImportProgress(static_cast<int>(made.size()), total);
  }
  // The local copy keeps the repositories alive through the insert, even if the controller goes
  // meanwhile.
  const auto repositories = _repositories;
  auto inserting = repositories->images.insertImages(std::move(made));
  co_await inserting;
  if (!ticket.ownerAlive()) co_return;
  auto reloading = reloadFromDatabase();
  co_await reloading;
  if (!ticket.ownerAlive()) co_return;
  auto announcing = _announcePhotosAdded();
  co_await announcing;
  if (!ticket.ownerAlive()) co_return;
  // Counts the photos that joined, not those dropped: with 10 dropped and 3 already held, the
  // start event says 10 and this one 7. The duration also covers filtering, measuring and the
  // reload.
  TrackEventFields finished = withProps({{"source_type", kDragDrop}, {"photo_count", total}});
  finished.result = 1;
  finished.durationMs = _clock->now().toMSecsSinceEpoch() - started;
  _telemetry.track(QStringLiteral("pick_photo_import_finish"), kModule, finished);
}
