/*
 * Keeps the per-photo files on disk, at paths derived from the project folder and the photo's id.
 * File work is packed into closures that run on the global thread pool while the calling coroutine
 * awaits the future. Writes and deletions bring back a result value that valueOrThrow unwraps in
 * the coroutine, while reads fold failure into an empty optional. No state is kept between calls
 * and calls are not queued here, so a caller that needs an order must await one before starting
 * the next.
 */
#include "inpaint/data/ip_edit_store.h"

#include <QDebug>
#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <qcoro/qcorofuture.h>

#include "utils/app_file_system.h"
#include "utils/app_paths.h"

namespace {

// Takes the work type-erased so that no lambda type of this file lands in a coroutine frame.
template <class Result>
QFuture<Result> onWorker(std::function<Result()> work) {
  return QtConcurrent::run(QThreadPool::globalInstance(), std::move(work));
}

using FsWork = std::function<AppFsResult<void>()>;
using BytesWork = std::function<std::optional<QByteArray>()>;

// Failures travel back to the awaiting side as values: a worker's exception would not reach it.
AppFsResult<void> ensureSubdirs(const QString& projectPath) {
  AppFileSystem& files = AppFileSystem::current();
  for (const char* subdir : {app_project_subdirs::kEdits, app_project_subdirs::kCache}) {
    // Stops at the first folder that cannot be made and returns that failure, so the caller's
    // write is not attempted.
    AppFsResult<void> made = files.createDirectories(AppPaths::projectSubdir(projectPath, subdir));
    if (!made) return made;
  }
  return {};
}

// An absent file counts as success, so deleting twice, or deleting for a photo that was never
// edited, raises no error.
AppFsResult<void> removeIfPresent(const QString& path) {
  AppFileSystem& files = AppFileSystem::current();
  if (!files.exists(path)) return {};
  return files.removeFile(path);
}

// A missing file, a folder at the path and a failed read all come out as nullopt; callers cannot
// tell them apart.
std::optional<QByteArray> readIfPresent(const QString& path) {
  AppFileSystem& files = AppFileSystem::current();
  if (!files.isFile(path)) return std::nullopt;
  AppFsResult<QByteArray> bytes = files.readFile(path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

QString IpEditStore::editJsonPath(const QString& projectPath, std::int64_t imageId) {
  return QDir(AppPaths::projectSubdir(projectPath, app_project_subdirs::kEdits))
      .filePath(QStringLiteral("%1.json").arg(imageId));
}

QString IpEditStore::previewCachePath(const QString& projectPath, std::int64_t imageId) {
  return QDir(AppPaths::projectSubdir(projectPath, app_project_subdirs::kCache))
      .filePath(QStringLiteral("preview_%1.jpg").arg(imageId));
}

QCoro::Task<> IpEditStore::saveEditData(QString projectPath, std::int64_t imageId, IpImageEditData data) {
  // The closure holds its own path, id and record, because it runs on another thread while this
  // coroutine is suspended.
  QFuture<AppFsResult<void>> saving = onWorker(FsWork([projectPath, imageId, data = std::move(data)]() -> AppFsResult<void> {
    if (AppFsResult<void> made = ensureSubdirs(projectPath); !made) return made;
    const QString path = editJsonPath(projectPath, imageId);
    // Both conditions are needed: a record with no strokes but a repaired result must still be
    // written, or hasEdits would be lost. After the removal, loadEditData reports none for this
    // photo.
    if (data.strokes.empty() && !data.hasEdits) return removeIfPresent(path);
    return AppFileSystem::current().replaceFile(path, data.toJsonText());
  }));
  valueOrThrow(co_await saving);
}

QCoro::Task<std::optional<IpImageEditData>> IpEditStore::loadEditData(QString projectPath, std::int64_t imageId,
                                                                      double currentPixelRatio) {
  const QString path = editJsonPath(projectPath, imageId);
  QFuture<std::optional<QByteArray>> reading = onWorker(BytesWork([path] { return readIfPresent(path); }));
  std::optional<QByteArray> text = co_await reading;
  if (!text) co_return std::nullopt;
  // Parsing and rescaling happen after the await, in the coroutine and not in the worker's
  // closure. An invalid file is logged and left on disk.
  std::expected<IpImageEditData, QString> data = IpImageEditData::fromJsonText(*text);
  if (!data) {
    qDebug().noquote() << QStringLiteral("[Inpaint] 笔画文件无效 %1: %2").arg(path, data.error());
    co_return std::nullopt;
  }
  co_return data->inUnitsOfRatio(currentPixelRatio);
}

QCoro::Task<> IpEditStore::savePreviewFromRgba(QString projectPath, std::int64_t imageId, QByteArray rgba, int width,
                                               int height, IpPreviewEncoder encode) {
  QFuture<AppFsResult<void>> making = onWorker(FsWork([projectPath] { return ensureSubdirs(projectPath); }));
  // Must finish before the encoder starts, since its target lies in the cache folder. A failure
  // throws here and the encoder is not called.
  valueOrThrow(co_await making);
  auto encoding = encode(std::move(rgba), width, height, previewCachePath(projectPath, imageId));
  co_await encoding;
}

QCoro::Task<std::optional<QByteArray>> IpEditStore::loadPreviewJpegBytes(QString projectPath, std::int64_t imageId) {
  QFuture<std::optional<QByteArray>> reading =
      onWorker(BytesWork([path = previewCachePath(projectPath, imageId)] { return readIfPresent(path); }));
  co_return co_await reading;
}

QCoro::Task<> IpEditStore::deletePreviewCache(QString projectPath, std::int64_t imageId) {
  QFuture<AppFsResult<void>> removing =
      onWorker(FsWork([path = previewCachePath(projectPath, imageId)] { return removeIfPresent(path); }));
  valueOrThrow(co_await removing);
}

QCoro::Task<> IpEditStore::deleteImageFiles(QString projectPath, std::int64_t imageId) {
  QFuture<AppFsResult<void>> removing = onWorker(FsWork([projectPath, imageId]() -> AppFsResult<void> {
    // A failure on the stroke file returns before the preview is touched; a repeated call passes
    // over whatever is already gone.
    if (AppFsResult<void> removed = removeIfPresent(editJsonPath(projectPath, imageId)); !removed) return removed;
    return removeIfPresent(previewCachePath(projectPath, imageId));
  }));
  valueOrThrow(co_await removing);
}
