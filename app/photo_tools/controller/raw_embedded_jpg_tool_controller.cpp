/*
 * Runs a batch that scans a folder for RAW files, extracts the JPEG of each and writes it into one
 * target folder. After the scan, runBatch() fixes the path and name lists and starts a few worker
 * coroutines, which draw files from the shared _nextIndex and update shared counters. Cancelling
 * only sets a flag that workers read between files. _busy covers the scan as well as the run,
 * _running only the run itself. Each way out after the scan ends with the keeper, which may then
 * give up a released controller.
 */
#include "photo_tools/controller/raw_embedded_jpg_tool_controller.h"

#include <QDebug>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <exception>
#include <vector>

#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/controller/pt_raw_paths.h"
#include "utils/app_file_system.h"
#include "service/error_format.h"

namespace {

const QString kRawModule = QString::fromUtf8("raw_embedded_jpg");
const QString kRawFinishEvent = QString::fromUtf8("raw_embedded_jpg_task_finish");

// The write and its flush to disk run on a worker, so that the UI thread never waits for the disk and the
// four files in work flush side by side.
QFuture<AppFsResult<void>> writeSyncedOffThread(const QString& path, const QByteArray& bytes) {
  // The job captures copies of the path and bytes, so it does not depend on the caller's variables
  // while it waits in the pool.
  return QtConcurrent::run(QThreadPool::globalInstance(),
                           [path, bytes] { return AppFileSystem::current().writeFileSynced(path, bytes); });
}

bool rawFolderSet(const std::optional<QString>& folder) { return folder && !folder->isEmpty(); }

}  // namespace

RawEmbeddedJpgToolController::RawEmbeddedJpgToolController(PtToolEnv env, PtRawExtractCall extract)
    : _env(std::move(env)), _extract(std::move(extract)) {}

void RawEmbeddedJpgToolController::setRawSourceDir(const QString& folder) {
  _rawSourceDir = folder;
  // Only an unset output follows the source: choosing A and then B as source leaves the output at
  // A.
  if (!rawFolderSet(_outputDir)) _outputDir = folder;
  Q_EMIT changed();
}

void RawEmbeddedJpgToolController::setOutputDir(const QString& folder) {
  _outputDir = folder;
  Q_EMIT changed();
}

QCoro::Task<> RawEmbeddedJpgToolController::pickRawSourceDirectory() {
  const std::optional<QString> folder = co_await _env.pickers.pickFolder();
  if (folder && !folder->isEmpty()) setRawSourceDir(*folder);
}

QCoro::Task<> RawEmbeddedJpgToolController::pickOutputDirectory() {
  const std::optional<QString> folder = co_await _env.pickers.pickFolder();
  if (folder && !folder->isEmpty()) setOutputDir(*folder);
}

void RawEmbeddedJpgToolController::requestCancel() {
  // During the scan _running is still false, so a request has no effect until startRun() has been
  // called.
  if (!_running) return;
  // Files already in work are still finished and counted; the workers just take no further ones.
  _cancelled = true;
  _statusText = QString::fromUtf8("正在取消…");
  Q_EMIT changed();
}

// Shows the message of the first failed check only. Both folders must be set before they are
// looked up, as the optionals are dereferenced below.
bool RawEmbeddedJpgToolController::checkFolders() {
  const auto refuse = [this](const char* text) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8(text));
    return false;
  };
  if (!rawFolderSet(_rawSourceDir)) return refuse("请选择 RAW 所在文件夹");
  if (!rawFolderSet(_outputDir)) return refuse("请选择 JPG 保存文件夹");
  if (!QFileInfo(*_rawSourceDir).isDir()) return refuse("RAW 文件夹不存在");
  if (!QFileInfo(*_outputDir).isDir()) return refuse("输出文件夹不存在");
  return true;
}

QCoro::Task<> RawEmbeddedJpgToolController::runBatch() {
  if (_busy || !checkFolders()) co_return;
  // Set before the first suspension, so a second call during the scan returns at once.
  _busy = true;
  _statusText = QString::fromUtf8("正在扫描…");
  Q_EMIT changed();
  const QStringList paths = co_await ptCollectRawPaths(*_rawSourceDir);
  // Nothing has been recorded yet, so a folder without RAW files leaves neither a start nor a
  // finish event.
  if (paths.isEmpty()) {
    _busy = false;
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("所选文件夹内未发现 RAW 文件"));
    Q_EMIT changed();
    _keeper.runEnded(*this);
    co_return;
  }
  const qint64 startedMs = startRun(static_cast<int>(paths.size()));
  const QString target = QDir(*_outputDir).filePath(QString::fromUtf8("已提取JPG"));
  // Made before the workers start, so a folder that cannot be created gives one error instead of
  // one per file.
  if (const AppFsResult<void> created = AppFileSystem::current().createDirectories(target); !created) {
    failToStart(startedMs, created.error().message());
    _keeper.runEnded(*this);
    co_return;
  }
  const QStringList names = ptFlatJpgFileNames(paths);
  _nextIndex = 0;
  // Tasks start at once, so the workers overlap; each is awaited in turn.
  std::vector<QCoro::Task<>> workers;
  // Two files start two workers, ten start four. The workers hold references to paths, names and
  // target, which stay valid because this coroutine awaits all of them before it ends.
  for (int i = 0; i < std::min<int>(_total, kMaxWorkers); ++i) workers.push_back(worker(paths, names, target));
  for (QCoro::Task<>& running : workers) co_await running;
  // The counters are final only now that every worker has returned.
  endRun(startedMs);
  co_await _env.openFolder(target);
  // Comes after the last use of the controller, because a released one is scheduled for deletion
  // here.
  _keeper.runEnded(*this);
}

QCoro::Task<> RawEmbeddedJpgToolController::worker(const QStringList& paths, const QStringList& names,
                                                   const QString& target) {
  while (!_cancelled) {
    // Taken and advanced with no co_await in between, so workers interleaving on one thread never
    // get the same file. The index may run past the end, which is how a worker learns that nothing
    // is left.
    const int index = _nextIndex++;
    if (index >= paths.size()) co_return;
    const QString path = paths.at(index);
    _statusText = QString::fromUtf8("正在处理：") + ptFileName(path);
    Q_EMIT changed();
    // A failure concerns one file only: it is noted, and the worker goes on to the next.
    try {
      const QByteArray jpeg = co_await _extract(path);
      const AppFsResult<void> written = co_await writeSyncedOffThread(QDir(target).filePath(names.at(index)), jpeg);
      if (written) {
        ++_successCount;
      } else {
        noteFailure(index, path, written.error().message());
      }
    } catch (const std::exception& error) {
      noteFailure(index, path, errorOwnText(error));
    }
    // Counts successes and failures alike, so _processed equals their sum here. With 3 of 8 files
    // done the progress is 37.5.
    ++_processed;
    _progress = static_cast<double>(_processed) / _total * 100.0;
    _statusText = QString::fromUtf8("已完成 %1 / %2").arg(_processed).arg(_total);
    Q_EMIT changed();
  }
}

void RawEmbeddedJpgToolController::noteFailure(int index, const QString& path, const QString& error) {
  ++_failCount;
  // Workers finish out of order; the scan index as key puts the list back into scan order.
  _failures.insert(index, ptFileName(path) + QString::fromUtf8("：") + error);
  qDebug().noquote() << QString::fromUtf8("raw embedded jpg ") + path + QString::fromUtf8(" ") + error;
}

// Clears the results of the previous run, which stay readable until then. _total is set before the
// start event that reports it.
qint64 RawEmbeddedJpgToolController::startRun(int total) {
  _running = true;
  _cancelled = false;
  _total = total;
  _processed = _successCount = _failCount = 0;
  _failures.clear();
  _progress = 0;
  _statusText = QString::fromUtf8("准备提取…");
  Q_EMIT changed();
  _env.telemetry->track(QString::fromUtf8("raw_embedded_jpg_task_start"), kRawModule,
                        ptPropsFields({{QString::fromUtf8("photo_count"), _total}}));
  return _env.clock->monotonicMs();
}

void RawEmbeddedJpgToolController::endRun(qint64 startedMs) {
  _running = false;
  _busy = false;
  // Read and cleared in one step; the rest of the method relies on the local copy.
  const bool wasCancelled = std::exchange(_cancelled, false);
  _statusText = wasCancelled ? QString::fromUtf8("已取消") : QString::fromUtf8("已完成");
  Q_EMIT changed();
  // The result is 0 only for a cancelled run. Failed files still give 1 and show up in fail_count.
  _env.telemetry->track(kRawFinishEvent, kRawModule,
                        ptFinishFields(wasCancelled ? 0 : 1, _env.clock->monotonicMs() - startedMs,
                                       QJsonObject{{QString::fromUtf8("input_count"), _total},
                                                   {QString::fromUtf8("success_count"), _successCount},
                                                   {QString::fromUtf8("fail_count"), _failCount},
                                                   {QString::fromUtf8("cancelled"), wasCancelled}}));
  const QString failedFiles = failures().join(QLatin1Char('\n'));
  if (wasCancelled) {
    // The untouched files are the rest: of 10 files with 4 successes and 1 failure, 5 are reported
    // as not processed.
    const QString counts = QString::fromUtf8("成功 %1，失败 %2，未处理 %3")
                               .arg(_successCount)
                               .arg(_failCount)
                               .arg(_total - _processed);
    _env.infoBar(InfoBarSeverity::Warning, QString::fromUtf8("已取消"),
                 failedFiles.isEmpty() ? counts : counts + QLatin1Char('\n') + failedFiles);
  } else if (_failCount > 0) {
    _env.infoBar(InfoBarSeverity::Warning, QString::fromUtf8("完成：成功 %1，失败 %2").arg(_successCount).arg(_failCount),
                 failedFiles);
  } else {
    _env.infoBar(InfoBarSeverity::Success, {}, QString::fromUtf8("完成：成功 %1 个").arg(_successCount));
  }
}

// The target folder could not be made: the run ends before any file is taken.
void RawEmbeddedJpgToolController::failToStart(qint64 startedMs, const QString& error) {
  _running = false;
  _busy = false;
  _cancelled = false;
  _statusText.clear();
  Q_EMIT changed();
  // startRun() has already sent the start event, so this finish event closes the pair.
  TrackEventFields fields = ptFinishFields(0, _env.clock->monotonicMs() - startedMs);
  fields.errorMsg = error;
  _env.telemetry->track(kRawFinishEvent, kRawModule, fields);
  _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("错误"), error);
}
