#include "portrait_retouch/data/pr_xmp_util.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <numeric>
#include <system_error>

#include "portrait_retouch/data/pr_sidecar_text.h"
#include "utils/app_file_system.h"
#include "utils/on_thread_pool.h"

namespace {

// A missing sidecar fails the read like an unreadable one; both stand for the initial state.
PrAdjustStatePtr readSidecar(const QString& path) {
  AppFsResult<QByteArray> bytes = AppFileSystem::current().readFile(path);
  if (!bytes) return PrAdjustState::initial();
  return prParseSidecarBytes(*bytes);
}

// Built outside the coroutine that awaits it: the job's own type must not reach the coroutine's frame.
OnThreadPool<PrAdjustStatePtr> readingOnThePool(QString path) {
  return OnThreadPool<PrAdjustStatePtr>([path = std::move(path)] { return readSidecar(path); });
}

// The whole text goes to a staging file of this save's own beside the sidecar (AppFileSystem::stagingPathFor)
// and is renamed over it: a crash or a full disk leaves the old file, and two overlapping saves of one photo
// never share a staging file. Failures come back as values: an exception would reach the caller wrapped by
// the thread pool.
AppFsResult<void> stageSidecar(const QString& staging, const PrAdjustState& state) {
  AppFileSystem& files = AppFileSystem::current();
  AppFsResult<void> written = files.writeFileSynced(staging, prSidecarText(state));
  if (!written) static_cast<void>(files.removeFile(staging));  // a half-written copy is of no use
  return written;
}

AppFsResult<void> placeSidecar(const QString& staging, const QString& path) {
  if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) == 0) return {};
  const AppFsError failed{QStringLiteral("replace"), path, std::error_code(errno, std::generic_category())};
  static_cast<void>(AppFileSystem::current().removeFile(staging));
  return std::unexpected(failed);
}

AppFsResult<void> writeSidecar(const QString& folder, const QString& path, const PrAdjustState& state) {
  AppFsResult<void> created = AppFileSystem::current().createDirectories(folder);
  if (!created) return created;
  const QString staging = AppFileSystem::stagingPathFor(path);
  AppFsResult<void> written = stageSidecar(staging, state);
  if (!written) return written;
  return placeSidecar(staging, path);
}

// Makes the renames inside the folder durable.
AppFsResult<void> syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (synced) return {};
  return std::unexpected(AppFsError{QStringLiteral("sync"), folder, std::error_code(error, std::generic_category())});
}

constexpr int kBatchWriters = 64;

struct StagedSidecar {
  QString path;
  QString staging;
  PrAdjustStatePtr state;
  AppFsResult<void> written{};
};

// Placing stops at the first failure; the staging files written after it are removed unplaced.
PrSidecarBatchResult placeInOrder(std::vector<StagedSidecar>& batch) {
  PrSidecarBatchResult result;
  for (StagedSidecar& sidecar : batch) {
    if (result.failure) {
      if (sidecar.written) static_cast<void>(AppFileSystem::current().removeFile(sidecar.staging));
      continue;
    }
    if (sidecar.written) sidecar.written = placeSidecar(sidecar.staging, sidecar.path);
    if (sidecar.written) {
      ++result.saved;
    } else {
      result.failure = sidecar.written.error().message();
    }
  }
  return result;
}

PrSidecarBatchResult writeSidecars(const QString& folder, std::vector<StagedSidecar> batch) {
  if (AppFsResult<void> created = AppFileSystem::current().createDirectories(folder); !created) {
    return PrSidecarBatchResult{.saved = 0, .failure = created.error().message()};
  }
  // Mostly waits on the disk: more writers than cores let its journal commit many files together.
  QThreadPool writers;
  writers.setMaxThreadCount(kBatchWriters);
  QtConcurrent::blockingMap(&writers, batch, [](StagedSidecar& sidecar) { sidecar.written = stageSidecar(sidecar.staging, *sidecar.state); });
  PrSidecarBatchResult result = placeInOrder(batch);
  if (result.saved == 0) return result;
  if (AppFsResult<void> synced = syncFolder(folder); !synced && !result.failure) result.failure = synced.error().message();
  return result;
}

// Started outside the coroutine: its frame must not hold this file's own types.
QFuture<PrSidecarBatchResult> startWritingSidecars(const QString& projectPath, std::vector<PrSidecarWrite> writes) {
  std::vector<StagedSidecar> batch;
  batch.reserve(writes.size());
  for (PrSidecarWrite& write : writes) {
    const QString path = PrXmpUtil::xmpPath(projectPath, write.imageId);
    batch.push_back(
        StagedSidecar{.path = path, .staging = AppFileSystem::stagingPathFor(path), .state = std::move(write.state)});
  }
  return QtConcurrent::run(QThreadPool::globalInstance(), [folder = PrXmpUtil::xmpDir(projectPath), batch = std::move(batch)]() mutable {
    return writeSidecars(folder, std::move(batch));
  });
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

// A photo list starts one load a photo at once: each costs one queued call back, not a watched future.
QCoro::Task<PrAdjustStatePtr> PrXmpUtil::load(QString projectPath, std::int64_t imageId) {
  co_return co_await readingOnThePool(xmpPath(projectPath, imageId));
}

QCoro::Task<std::vector<PrAdjustStatePtr>> PrXmpUtil::loadAll(QString projectPath, std::vector<std::int64_t> imageIds) {
  QStringList paths;
  for (const std::int64_t id : imageIds) paths << xmpPath(projectPath, id);
  auto reading = QtConcurrent::run(QThreadPool::globalInstance(), [paths = std::move(paths)] {
    std::vector<PrAdjustStatePtr> states(static_cast<std::size_t>(paths.size()));
    std::vector<int> indices(states.size());
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&](int i) { states[static_cast<std::size_t>(i)] = readSidecar(paths[i]); });
    return states;
  });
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

QCoro::Task<PrSidecarBatchResult> PrXmpUtil::saveAll(QString projectPath, std::vector<PrSidecarWrite> writes) {
  co_return co_await startWritingSidecars(projectPath, std::move(writes));
}

QCoro::Task<> PrXmpUtil::remove(QString projectPath, std::int64_t imageId) {
  const QString path = xmpPath(projectPath, imageId);
  auto removing = QtConcurrent::run(QThreadPool::globalInstance(), [path] { return removeSidecar(path); });
  valueOrThrow(co_await removing);
}
