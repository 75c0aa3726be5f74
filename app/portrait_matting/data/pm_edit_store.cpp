/*
 * Keeps previews as PNG files and puts the saves of one photo in order. A save joins a per-photo
 * chain, waits for the save before it, encodes and replaces the file on a pool thread, and runs
 * the caller's follow-up step if the write succeeded. Loading, deleting, pruning and a direct
 * writePreviewFile go straight to the pool without joining the chain, so a caller who needs one of
 * them to follow a save must await that save first. Running jobs share ownership of the chain's
 * map and can therefore outlast the store object.
 */
#include "portrait_matting/data/pm_edit_store.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "utils/app_paths.h"
#include "utils/shared_completion.h"

// For each photo, the completion of the job queued last; no entry means nothing is pending. The
// map has no lock, so saves on one store have to be started from one thread.
struct PmEditStore::Queue {
  std::map<std::int64_t, std::shared_ptr<SharedCompletion>> tails;
};

namespace {

QString cacheFolder(const QString& projectFolder) {
  return AppPaths::projectSubdir(projectFolder, app_project_subdirs::kCache);
}

QString foregroundPath(const QString& projectFolder, std::int64_t imageId) {
  return QDir(cacheFolder(projectFolder)).filePath(QStringLiteral("foreground_%1.bin").arg(imageId));
}

bool encodeAndReplace(const QString& projectFolder, std::int64_t imageId, const QByteArray& rgba, int width,
                      int height) {
  // QImage below wraps the caller's bytes without copying them, so a short buffer would be read
  // past its end. A 2 × 3 image must bring exactly 24 bytes. Widening to qsizetype first keeps the
  // product from overflowing int.
  if (width <= 0 || height <= 0 || rgba.size() != qsizetype(width) * height * 4) return false;
  if (!QDir().mkpath(cacheFolder(projectFolder))) return false;
  const QImage image(reinterpret_cast<const uchar*>(rgba.constData()), width, height, width * 4,
                     QImage::Format_RGBA8888);
  // QSaveFile writes beside the target and renames over it on commit: a reader never sees half a file.
  QSaveFile file(PmEditStore::previewCachePath(projectFolder, imageId));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A failed encode must not reach commit; cancelling drops the partial data and leaves an earlier
  // preview in place.
  if (!image.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::optional<PmPreviewCache> decodeFile(const QString& path) {
  if (!QFile::exists(path)) return std::nullopt;
  QImageReader reader(path, "PNG");
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  image.convertTo(QImage::Format_RGBA8888);
  PmPreviewCache cache{.width = image.width(), .height = image.height(), .rgba = {}};
  cache.rgba.reserve(qsizetype(image.width()) * image.height() * 4);
  // Copied row by row because a QImage row may be longer than its pixels, while the cache promises
  // tightly packed RGBA with no padding.
  for (int y = 0; y < image.height(); ++y) {
    cache.rgba.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
  }
  if (cache.rgba.size() != qsizetype(cache.width) * cache.height * 4) return std::nullopt;
  return cache;
}

// False when the file is there and stays.
bool removeIfPresent(const QString& path) {
  if (!QFile::exists(path) || QFile::remove(path)) return true;
  qDebug().noquote() << QStringLiteral("无法删除缓存文件: ") + path;
  return false;
}

void prune(const QString& projectFolder, const QSet<std::int64_t>& liveIds) {
  const QDir folder(cacheFolder(projectFolder));
  if (!folder.exists()) return;
  // "preview_12.png" yields id 12, whereas "preview_12.png.tmp" does not match and stays. A run of
  // digits too long for 64 bits fails the conversion below and is kept too. An empty set of live
  // ids removes every file that matches.
  static const QRegularExpression cacheName(QStringLiteral("^(?:preview_|foreground_)(\\d+)\\.(?:png|bin)$"));
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch match = cacheName.match(name);
    if (!match.hasMatch()) continue;
    bool ok = false;
    const std::int64_t id = match.captured(1).toLongLong(&ok);
    if (ok && !liveIds.contains(id)) removeIfPresent(folder.filePath(name));
  }
}

// The work runs on another thread and may outlive the caller's locals, so the lambdas passed in
// capture by value. For QByteArray and QString such a copy just shares the data.
template <class Work>
auto onWorker(Work work) {
  return QtConcurrent::run(QThreadPool::globalInstance(), std::move(work));
}

// Runs `work` after the photo's earlier jobs; its failure is only logged.
QCoro::Task<> runInTurn(std::shared_ptr<PmEditStore::Queue> queue, std::int64_t imageId,
                        std::function<QCoro::Task<>()> work) {
  // The job takes its place before its first suspension, so turns follow the order in which jobs
  // start. With A, B and C started in a row, B waits for A and C for B. The lookup creates an
  // empty entry for a photo with no pending job, which leaves previous null.
  std::shared_ptr<SharedCompletion> previous = queue->tails[imageId];
  auto mine = std::make_shared<SharedCompletion>();
  queue->tails[imageId] = mine;
  if (previous) {
    auto waiting = SharedCompletion::wait(previous);
    co_await waiting;
  }
  // The exception ends here so that the completion below is still signalled; otherwise the next
  // job of this photo would wait forever.
  try {
    auto working = work();
    co_await working;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("[PortraitMatting] 预览缓存写入失败: ") + QString::fromUtf8(error.what());
  }
  // Erased only while this job is still the last one. If B queued behind A, A finds B's completion
  // here and leaves it for a later job to wait on.
  if (queue->tails[imageId] == mine) queue->tails.erase(imageId);
  mine->complete();
}

// The file first; the row only when the file holds the preview it will describe.
QCoro::Task<> writeThenRecord(QString projectFolder, std::int64_t imageId, QByteArray rgba, int width, int height,
                              std::function<QCoro::Task<>()> afterWrite) {
  auto writing = PmEditStore::writePreviewFile(projectFolder, imageId, std::move(rgba), width, height);
  if (!co_await writing) {
    qDebug().noquote() << QStringLiteral("[PortraitMatting] 预览缓存写入失败: ") +
                              PmEditStore::previewCachePath(projectFolder, imageId);
    co_return;
  }
  // Calling an empty std::function throws, and the default argument of savePreviewCache is an
  // empty one.
  if (!afterWrite) co_return;
  auto recording = afterWrite();
  co_await recording;
}

}  // namespace

PmEditStore::PmEditStore() : _queue(std::make_shared<Queue>()) {}
PmEditStore::~PmEditStore() = default;

QString PmEditStore::previewCachePath(const QString& projectFolder, std::int64_t imageId) {
  return QDir(cacheFolder(projectFolder)).filePath(QStringLiteral("preview_%1.png").arg(imageId));
}

QCoro::Task<std::optional<PmPreviewCache>> PmEditStore::loadPreviewCache(QString projectFolder, std::int64_t imageId) {
  auto reading = onWorker([path = previewCachePath(projectFolder, imageId)] { return decodeFile(path); });
  co_return co_await reading;
}

QCoro::Task<bool> PmEditStore::deletePreviewCache(QString projectFolder, std::int64_t imageId) {
  auto deleting = onWorker([projectFolder, imageId] {
    // Both removals run before the results are combined; joining the calls directly with && would
    // skip the second file when the first one stays.
    const bool preview = removeIfPresent(previewCachePath(projectFolder, imageId));
    const bool foreground = removeIfPresent(foregroundPath(projectFolder, imageId));
    return preview && foreground;
  });
  co_return co_await deleting;
}

// Drops the result: a file that could not be deleted leaves just the log line from
// removeIfPresent.
QCoro::Task<> PmEditStore::deleteImageFiles(QString projectFolder, std::int64_t imageId) {
  auto deleting = deletePreviewCache(std::move(projectFolder), imageId);
  co_await deleting;
}

QCoro::Task<> PmEditStore::pruneOrphanCaches(QString projectFolder, QSet<std::int64_t> liveIds) {
  auto pruning = onWorker([projectFolder, liveIds] { prune(projectFolder, liveIds); });
  co_await pruning;
}

QCoro::Task<bool> PmEditStore::writePreviewFile(QString projectFolder, std::int64_t imageId, QByteArray rgba,
                                                int width, int height) {
  auto writing = onWorker([projectFolder, imageId, rgba, width, height] {
    return encodeAndReplace(projectFolder, imageId, rgba, width, height);
  });
  co_return co_await writing;
}

QCoro::Task<> PmEditStore::savePreviewCache(QString projectFolder, std::int64_t imageId, QByteArray rgba, int width,
                                            int height, std::function<QCoro::Task<>()> afterWrite) {
  // The job may start long after this call, so it holds its own copies of everything.
  // writeThenRecord takes its parameters by value as well, which keeps them alive in its coroutine
  // frame across the awaits.
  std::function<QCoro::Task<>()> work = [projectFolder, imageId, rgba, width, height, afterWrite] {
    return writeThenRecord(projectFolder, imageId, rgba, width, height, afterWrite);
  };
  auto running = runInTurn(_queue, imageId, std::move(work));
  co_await running;
}
