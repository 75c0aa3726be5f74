// The page state's fill-in of shoot times: photos added by import have none, and the photo list sorts by
// them. Each photo's time is read in turn beside the user's work; a reload or a newer fill-in stops it
// between photos.
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "service/pr_shoot_time.h"

namespace {

QFuture<std::int64_t> resolveOffThread(const QString& path) {
  return QtConcurrent::run(QThreadPool::globalInstance(), [path] { return resolveShootTimeMs(path); });
}

}  // namespace

void PrPageState::_startShootBackfillFor(const std::vector<PrImage>& rows) {
  std::vector<PrImage> pending;
  for (const PrImage& row : rows) {
    if (!row.shootTimeMs) pending.push_back(row);
  }
  if (pending.empty()) return;
  _start(_runShootBackfill(++_shootBackfillGeneration, std::move(pending)));
}

QCoro::Task<std::int64_t> PrPageState::_resolveShootTime(QString path) {
  if (_deps.resolveShootTime) co_return co_await _deps.resolveShootTime(std::move(path));
  co_return co_await resolveOffThread(path);
}

QCoro::Task<> PrPageState::_runShootBackfill(std::uint64_t generation, std::vector<PrImage> pending) {
  QPointer<PrPageState> self(this);
  for (const PrImage& row : pending) {
    if (!self || !_isShootBackfillCurrent(generation)) co_return;
    const std::int64_t shootTime = co_await _resolveShootTime(row.path);
    if (!self || !_isShootBackfillCurrent(generation)) co_return;
    co_await _images->updateShootTimeMs(row.id, shootTime);
  }
  if (!self || !_isShootBackfillCurrent(generation)) co_return;
  std::vector<PrImage> rows = co_await _images->getProjectImages(_project.id);
  if (!self || !_isShootBackfillCurrent(generation)) co_return;
  _photos = std::move(rows);
  Q_EMIT changed();
}
