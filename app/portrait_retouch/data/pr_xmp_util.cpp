#include "portrait_retouch/data/pr_xmp_util.h"

#include <QFile>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "portrait_retouch/data/pr_sidecar_text.h"
#include "utils/app_file_system.h"

namespace {

// A missing sidecar fails the read like an unreadable one; both stand for the initial state.
PrAdjustStatePtr readSidecar(const QString& path) {
  AppFsResult<QByteArray> bytes = AppFileSystem::current().readFile(path);
  if (!bytes) return PrAdjustState::initial();
  return prParseSidecarBytes(*bytes);
}

// The whole text goes to a staging file of this save's own beside the sidecar and is renamed over it: a
// crash or a full disk leaves the old file, and two overlapping saves of one photo never share a staging
// file. Failures come back as values: an exception would reach the caller wrapped by the thread pool.
AppFsResult<void> writeSidecar(const QString& folder, const QString& path, const PrAdjustState& state) {
  AppFileSystem& files = AppFileSystem::current();
  AppFsResult<void> created = files.createDirectories(folder);
  if (!created) return created;
  const QString staging =
      path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
  AppFsResult<void> written = files.writeFileSynced(staging, prSidecarText(state));
  if (written && std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) != 0) {
    written =
        std::unexpected(AppFsError{QStringLiteral("replace"), path, std::error_code(errno, std::generic_category())});
  }
  if (!written) static_cast<void>(files.removeFile(staging));  // a half-written copy is of no use
  return written;
}

AppFsResult<void> removeSidecar(const QString& path) {
  AppFileSystem& files = AppFileSystem::current();
  if (!files.exists(path)) return {};
  return files.removeFile(path);
}

}  // namespace

QString PrXmpUtil::xmpDir(const QString& projectPath) { return projectPath + QStringLiteral("/xmp"); }

QString PrXmpUtil::xmpPath(const QString& projectPath, std::int64_t imageId) {
  return xmpDir(projectPath) + QLatin1Char('/') + QString::number(imageId) + QStringLiteral(".xmp");
}

QCoro::Task<PrAdjustStatePtr> PrXmpUtil::load(QString projectPath, std::int64_t imageId) {
  const QString path = xmpPath(projectPath, imageId);
  auto reading = QtConcurrent::run(QThreadPool::globalInstance(), [path] { return readSidecar(path); });
  co_return co_await reading;
}

QCoro::Task<> PrXmpUtil::save(QString projectPath, std::int64_t imageId, PrAdjustStatePtr state) {
  const QString folder = xmpDir(projectPath);
  const QString path = xmpPath(projectPath, imageId);
  auto writing = QtConcurrent::run(QThreadPool::globalInstance(), [folder, path, state = std::move(state)] {
    return writeSidecar(folder, path, *state);
  });
  valueOrThrow(co_await writing);
}

QCoro::Task<> PrXmpUtil::remove(QString projectPath, std::int64_t imageId) {
  const QString path = xmpPath(projectPath, imageId);
  auto removing = QtConcurrent::run(QThreadPool::globalInstance(), [path] { return removeSidecar(path); });
  valueOrThrow(co_await removing);
}
