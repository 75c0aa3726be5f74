// The single-photo import: photos copied into the project's single-photo folder, named by their file
// names or by the texts recognised on them, stored, and bound to the group photo's unbound faces.
#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <stdexcept>

#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_id_photo_file.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "service/error_format.h"
#include "service/native/person_name_extractor.h"
#include "utils/app_paths.h"

namespace {

// Takes the chosen paths through copying, optional text recognition, storing and face binding, in
// that order. importIdPhotoPaths starts the long task, _importIdPhotoPathsPhase takes and releases
// the recognition pack around the work, and _importIdPhotosSteps hands each step's result to the
// next. Copies and their texts are joined by position in the list, so neither may be reordered
// alone. The steps share _cancelRequested and look at it between awaits.
constexpr char kTextRecognitionPack[] = "ocr";
// Rows are written this many at a time, each batch in one transaction; a cancel is seen between batches.
constexpr std::size_t kIdPhotoRowsPerWrite = 50;
// How many copies may run at once during an import.
constexpr qsizetype kIdPhotoCopiesAhead = 4;

// QtConcurrent::run copies its arguments, so source and folder need not outlive this call. The
// time is passed in microseconds, 5 ms becoming 5000, and the index still differs between copies
// started in the same millisecond.
QFuture<std::expected<QString, QString>> startGprIdPhotoCopy(const QString& source, const QString& folder,
                                                             const QDateTime& now, int index) {
  return QtConcurrent::run(gprCopyIdPhoto, source, folder, now.toMSecsSinceEpoch() * 1000, index);
}

}  // namespace

// Named, not anonymous: the import's coroutine frame holds this coroutine's task.
namespace gpr_id_photo_import_detail {

// Copies started ahead of a cancel or a failed copy were never kept: they go again.
QCoro::Task<> dropUnkeptIdPhotoCopies(std::deque<QFuture<std::expected<QString, QString>>> unkept) {
  for (QFuture<std::expected<QString, QString>>& future : unkept) {
    // Awaited before the removal, since a worker may still be writing the file. A failed copy has
    // no path and is passed over.
    const std::expected<QString, QString> copy = co_await future;
    if (copy) QFile::remove(*copy);
  }
}

}  // namespace gpr_id_photo_import_detail

QCoro::Task<> GprProjectDetailController::importIdPhotoPaths(GprPageHandle page, QStringList paths,
                                                             GprIdImportNamingMode naming, bool fastOcr) {
  if (paths.isEmpty()) co_return;
  if (!_groupImage) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("请先导入合影"), InfoBarSeverity::Warning);
    co_return;
  }
  // Held in this coroutine's frame until the long task has ended.
  WorkTicket ticket = _work.ticket();
  // The page disables the command while a task runs.
  std::function<QCoro::Task<>()> steps = [this, page, paths, naming, fastOcr]() -> QCoro::Task<> {
    // The page can be gone by the time the task starts. The empty task comes from a lambda without
    // captures, because a coroutine lambda reads its captures through the lambda object, which
    // here is a temporary.
    if (!page) return []() -> QCoro::Task<> { co_return; }();
    return _importIdPhotoPathsPhase(page, naming, fastOcr, paths, 1, 0);
  };
  co_await _runLongTask(page, GprBusyTest::ignoreBusy, std::move(steps));
}

// Reports progress between spanStart and spanEnd, so the import can be one part of a longer task.
// The end comes before the start here, while the steps below take the start first; swapped doubles
// would still compile.
QCoro::Task<> GprProjectDetailController::_importIdPhotoPathsPhase(GprPageHandle page, GprIdImportNamingMode naming,
                                                                   bool fastOcr, QStringList paths, double spanEnd,
                                                                   double spanStart, bool skipMidRefresh) {
  const QString folder = AppPaths::projectSubdir(_project.path, app_project_subdirs::kIdPhotos);
  if (!QDir().mkpath(folder)) throw std::runtime_error(("无法创建人物照文件夹：" + folder).toStdString());
  // The short circuit leaves the pack untouched in other naming modes. A failed load also gives
  // false, so from here on recognise, not naming, decides how photos are named.
  const bool recognise =
      naming == GprIdImportNamingMode::ocr && co_await _prepareTextRecognition(page, spanStart, spanEnd);
  // C++ allows no co_await inside a catch handler, so the exception is kept here, the pack is
  // released after the handler, and only then is the exception thrown again.
  std::exception_ptr failure;
  try {
    co_await _importIdPhotosSteps(page, std::move(paths), folder, recognise, fastOcr, spanStart, spanEnd,
                                  skipMidRefresh);
  } catch (...) {
    failure = std::current_exception();
  }
  // The pack is given back however the phase ended.
  if (recognise) co_await _releaseTextRecognition();
  if (failure) std::rethrow_exception(failure);
}

// True leaves the pack taken, and the caller must release it. False means that the pack is not to
// be released again and the import goes on with file names.
QCoro::Task<bool> GprProjectDetailController::_prepareTextRecognition(GprPageHandle page, double spanStart,
                                                                      double spanEnd) {
  _emitPhaseProgress(QStringLiteral("加载 OCR 模型…"), 0, spanStart, spanEnd);
  // Tells the two failures apart: when ensurePack throws there is nothing to give back, when
  // initialize throws the pack must be released.
  bool packTaken = false;
  QString failure;
  try {
    co_await _deps.ensurePack(QString::fromLatin1(kTextRecognitionPack));
    packTaken = true;
    co_await _deps.nameExtractor.initialize();
    co_return true;
  } catch (const std::exception& error) {
    failure = formatUserError(error);
  }
  if (packTaken) co_await _releaseTextRecognition();
  if (page) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("OCR 初始化失败，已改为按文件名命名：") + failure,
                 InfoBarSeverity::Warning);
  }
  co_return false;
}

// A failed release is only logged, so it can neither turn a finished import into an error nor
// replace the exception the phase is about to rethrow.
QCoro::Task<> GprProjectDetailController::_releaseTextRecognition() {
  try {
    co_await _deps.releasePack(QString::fromLatin1(kTextRecognitionPack));
  } catch (const std::exception& error) {
    // The pack manager keeps its own count; nothing of the import depends on this.
    qDebug().noquote() << QStringLiteral("[GPR] 释放 OCR 模型失败:") << QString::fromUtf8(error.what());
  }
}

QCoro::Task<> GprProjectDetailController::_importIdPhotosSteps(GprPageHandle page, QStringList paths, QString folder,
                                                               bool recognise, bool fastOcr, double spanStart,
                                                               double spanEnd, bool skipMidRefresh) {
  // Paths that are not roster images are dropped without a message. If none is left, the import
  // ends as done, not as failed.
  QStringList kept;
  for (const QString& path : paths) {
    if (gprIsRosterImagePath(path)) kept.append(path);
  }
  if (kept.isEmpty()) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
    co_return;
  }
  _emitPhaseProgress(QStringLiteral("准备导入 %1 张…").arg(kept.size()), 0, spanStart, spanEnd);
  // Shares of the progress span: with recognition, copying ends at 0.05 and recognition at 0.78;
  // without it, copying ends at 0.15. Either way saving ends at 0.88 and matching takes the rest.
  std::vector<IdPhotoCopy> copies =
      co_await _copyIdPhotos(std::move(kept), folder, recognise ? 0.05 : 0.15, spanStart, spanEnd);
  // The copies reach the disk on a worker thread while the rest of the import runs; the phase ends only
  // once they are there.
  QStringList copied;
  for (const IdPhotoCopy& copy : copies) copied.append(copy.path);
  QFuture<std::expected<void, QString>> flushed = QtConcurrent::run(gprFlushFilesToDisk, copied);
  QList<QStringList> texts;
  if (recognise && !copies.empty() && !_cancelRequested) {
    texts = co_await _recogniseTexts(copied, fastOcr, spanStart, spanEnd);
  }
  std::vector<std::int64_t> inserted = co_await _saveIdPhotos(std::move(copies), std::move(texts), recognise,
                                                              spanStart, spanEnd);
  if (!skipMidRefresh) co_await _finish();
  co_await _matchImportedIdPhotos(page, std::move(inserted), skipMidRefresh, spanStart, spanEnd);
  // A failed flush is thrown here, after saving and matching, and passes through the phase, which
  // releases the pack first.
  const std::expected<void, QString> onDisk = co_await flushed;
  if (!onDisk) throw std::runtime_error(onDisk.error().toStdString());
}

// Collects the copies strictly in list order while later ones run. With ten photos, the first pass
// starts 0 to 3 and waits for 0; the second starts 4 and waits for 1. A cancel returns the copies
// collected so far, while a failed copy ends the import with an exception.
QCoro::Task<std::vector<GprProjectDetailController::IdPhotoCopy>> GprProjectDetailController::_copyIdPhotos(
    QStringList paths, QString folder, double copyEnd, double spanStart, double spanEnd) {
  std::vector<IdPhotoCopy> copies;
  const qsizetype count = paths.size();
  // The copies run on worker threads a few photos ahead, while the engine reads the sizes of those before.
  std::deque<QFuture<std::expected<QString, QString>>> ahead;
  qsizetype started = 0;
  for (qsizetype i = 0; i < count && !_cancelRequested; ++i) {
    for (; started < count && started < i + kIdPhotoCopiesAhead; ++started) {
      ahead.push_back(startGprIdPhotoCopy(paths[started], folder, _clock().now(), static_cast<int>(started)));
    }
    // Moved into the frame before pop_front destroys the queue's element.
    QFuture<std::expected<QString, QString>> next = std::move(ahead.front());
    ahead.pop_front();
    const std::expected<QString, QString> copy = co_await next;
    if (!copy) {
      co_await gpr_id_photo_import_detail::dropUnkeptIdPhotoCopies(std::move(ahead));
      throw std::runtime_error(copy.error().toStdString());
    }
    // The name is taken from the source path, not from the copy. completeBaseName cuts at the last
    // dot, so "team.a.jpg" gives "team.a".
    IdPhotoCopy made{QFileInfo(paths[i]).completeBaseName(), *copy, std::nullopt, std::nullopt};
    // A size that cannot be read leaves width and height unset; the photo is still imported.
    try {
      const bridge::ImageDimensions size = co_await _engine().imageDimensions(*copy);
      made.width = size.width;
      made.height = size.height;
    } catch (const std::exception& error) {
      qDebug().noquote() << QStringLiteral("[GPR] 人物照尺寸读取失败:") << QString::fromUtf8(error.what());
    }
    copies.push_back(std::move(made));
    _emitPhaseProgress(QStringLiteral("复制 %1/%2").arg(i + 1).arg(count),
                       static_cast<double>(i + 1) / static_cast<double>(count) * copyEnd, spanStart, spanEnd);
  }
  // The queue holds something here only after a cancel, as a full run has collected every copy it
  // started.
  co_await gpr_id_photo_import_detail::dropUnkeptIdPhotoCopies(std::move(ahead));
  co_return copies;
}

QCoro::Task<QList<QStringList>> GprProjectDetailController::_recogniseTexts(QStringList paths, bool fastOcr,
                                                                            double spanStart, double spanEnd) {
  std::function<void(const bridge::OcrBatchProgress&)> onProgress = [this, spanStart,
                                                                      spanEnd](const bridge::OcrBatchProgress& item) {
    if (_cancelRequested) return;
    // A total of 0 is raised to 1 to avoid a division by zero, and the clamp keeps odd counts
    // inside this step's share. 30 of 40 gives 0.75, reported as 0.05 + 0.73 * 0.75 = 0.5975.
    const double done = std::clamp(static_cast<double>(item.done) / std::max<double>(item.total, 1), 0.0, 1.0);
    _emitPhaseProgress(QStringLiteral("OCR 识别 %1/%2").arg(item.done).arg(item.total), 0.05 + 0.73 * done, spanStart,
                       spanEnd);
  };
  try {
    co_return co_await _engine().recogniseTexts(std::move(paths), fastOcr, std::move(onProgress));
  } catch (const std::exception& error) {
    // The photos are still imported, without names.
    qDebug().noquote() << QStringLiteral("[GPR] OCR 批量识别失败:") << QString::fromUtf8(error.what());
  }
  co_return QList<QStringList>{};
}

// Returns the ids of the rows stored, in list order, so that matching sees just those photos. 120
// photos are written as batches of 50, 50 and 20.
QCoro::Task<std::vector<std::int64_t>> GprProjectDetailController::_saveIdPhotos(std::vector<IdPhotoCopy> copies,
                                                                                 QList<QStringList> texts,
                                                                                 bool recognise, double spanStart,
                                                                                 double spanEnd) {
  const double from = recognise ? 0.78 : 0.15;
  const QString label = recognise ? QStringLiteral("提取姓名并保存 ") : QStringLiteral("导入人物 ");
  const auto count = static_cast<qsizetype>(copies.size());
  std::vector<std::int64_t> inserted;
  qsizetype j = 0;
  while (j < count && !_cancelRequested) {
    // A cancel seen inside a batch still saves the photos counted before it.
    std::vector<GprIdImageInsertRow> batch;
    for (; j < count && !_cancelRequested && batch.size() < kIdPhotoRowsPerWrite; ++j) {
      const IdPhotoCopy& copy = copies[static_cast<std::size_t>(j)];
      // With recognition on, the file name is not a fallback: a photo without texts or without an
      // accepted name is stored with an empty name. The bounds check on texts covers the empty
      // list left by a failed or skipped recognition.
      QString name = recognise ? QString() : copy.baseName;
      if (recognise && j < texts.size() && !texts[j].isEmpty()) {
        const PersonNameResult found = co_await _deps.nameExtractor.extractPersonName(texts[j]);
        if (found.level >= 1 && found.level <= 3 && found.name && !found.name->trimmed().isEmpty()) {
          name = found.name->trimmed();
        }
      }
      // The 100th of 200 photos reports 0.78 + 0.10 * 0.5 = 0.83 with recognition and 0.15 + 0.73
      // * 0.5 = 0.515 without.
      _emitPhaseProgress(label + QStringLiteral("%1/%2").arg(j + 1).arg(count),
                         from + (0.88 - from) * static_cast<double>(j + 1) /
                                    static_cast<double>(std::max<qsizetype>(count, 1)),
                         spanStart, spanEnd);
      // The feature starts as zero bytes because no embedding has been computed yet;
      // _storePhotoFaces saves the embedding after matching.
      batch.push_back({name, copy.path, copy.width, copy.height, QByteArray(kGprPlaceholderFeatureSize, '\0')});
    }
    const std::vector<std::int64_t> ids = co_await _store().insertIdImages(_project.id, std::move(batch));
    inserted.insert(inserted.end(), ids.begin(), ids.end());
  }
  co_return inserted;
}

// With stored faces, just the newly inserted photos are matched, and without new photos nothing is
// left to do. With no stored faces, detection runs first and then all the project's photos are
// offered, including those of earlier imports.
QCoro::Task<> GprProjectDetailController::_matchImportedIdPhotos(GprPageHandle page, std::vector<std::int64_t> inserted,
                                                                 bool skipMidRefresh, double spanStart, double spanEnd) {
  if (_cancelRequested || !page) {
    // The caller left out its own _finish call in this case and no matching follows, so it is made
    // up for here.
    if (skipMidRefresh) co_await _finish();
    _emitFinal(QString::fromUtf8(_cancelRequested ? gpr_final_message::kCancelled : gpr_final_message::kDone));
    co_return;
  }
  const std::vector<GprGroupFace> faces = co_await _store().listGroupFaces(_project.id);
  if (!page) co_return;
  if (!faces.empty() && !inserted.empty()) {
    // The arguments are the assign point, span end, span start and save point: embedding runs from
    // 0.88 to 0.97, binding is reported at 0.975 and saving at 0.992.
    co_await runAppendIdMatchToExistingGroupFaces(
        page, std::move(inserted), gprMapProgressSpan(0.975, spanStart, spanEnd),
        gprMapProgressSpan(0.97, spanStart, spanEnd), gprMapProgressSpan(0.88, spanStart, spanEnd),
        gprMapProgressSpan(0.992, spanStart, spanEnd));
    co_return;
  }
  if (!faces.empty()) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
    co_return;
  }
  // A group photo whose faces were all recycled or never found is searched before anything can bind.
  _emitPhaseProgress(QStringLiteral("开始识别合影中的人脸…"), 0.88, spanStart, spanEnd);
  // Detection uses 0.88 to 0.935, and the matching below continues from 0.935 so that the bar does
  // not jump back.
  const std::pair<bool, int> detected = co_await _detectGroupFacesAndPersist(
      gprMapProgressSpan(0.935, spanStart, spanEnd), gprMapProgressSpan(0.88, spanStart, spanEnd));
  if (_cancelRequested) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kCancelled));
  } else if (!detected.first) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
  } else if (page) {
    std::vector<GprIdImage> photos = co_await _store().listIdImages(_project.id);
    co_await _matchAllIdImagesToUnmatchedGroupFacesInner(
        page, std::move(photos), gprMapProgressSpan(0.988, spanStart, spanEnd),
        gprMapProgressSpan(0.935, spanStart, spanEnd), gprMapProgressSpan(0.985, spanStart, spanEnd),
        gprMapProgressSpan(0.996, spanStart, spanEnd));
  }
}
