// The re-import of a filled-in assist-naming workbook: each named row's picture becomes a single photo
// when the engine finds a face in it, and those photos are bound to the free faces of the group photo by
// their largest face. Names reach the group faces only through the pictures; the seat columns are not read.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "utils/app_paths.h"
#include "utils/excel_util.h"
#include "utils/xlsx_embedded_images.h"
#include "utils/xlsx_workbook.h"

namespace {

// The workbook's sheets; a package whose styles redefine built-in number formats is repaired once.
std::expected<XlsxWorkbook, QString> readWorkbookRepairing(QByteArray& bytes) {
  std::expected<XlsxWorkbook, QString> workbook = readXlsxWorkbook(bytes);
  // Only an error that mentions numFmtId is worth a repair; any other one goes back to the caller
  // unchanged. The second read is final, so a package that still fails cannot loop.
  if (workbook || !workbook.error().contains(QStringLiteral("numFmtId"))) return workbook;
  const std::expected<QByteArray, QString> repaired = ExcelUtil::fixExcelFormat(bytes);
  if (!repaired) return std::unexpected(repaired.error());
  // The caller's bytes are replaced as well, because it later reads the embedded pictures from the
  // same buffer and both reads should see one package.
  bytes = *repaired;
  return readXlsxWorkbook(bytes);
}

// A face is free while no single photo is linked to it. An empty list has no free face, so a group
// photo without faces is turned away too.
bool hasFreeFace(const std::vector<GprGroupFace>& faces) {
  return std::ranges::any_of(faces, [](const GprGroupFace& face) { return !face.idImageId; });
}

}  // namespace

// Checks what can be checked cheaply before the long task starts: a group photo, the engines, the
// file type and at least one free face. Each refusal shows a message, except when the engines or
// the page are missing, which ends the call quietly.
QCoro::Task<> GprProjectDetailController::importNamingExcelFromAssistExport(GprPageHandle page, QString path) {
  if (!_groupImage) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("请先导入合影"), InfoBarSeverity::Warning);
    co_return;
  }
  // The page may go away while the coroutine is suspended, so the handle is tested again after the
  // wait.
  if (!co_await _ensureEngines() || !page) co_return;
  if (QFileInfo(path).suffix().toLower() != u"xlsx") {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("请使用 .xlsx 格式的协助命名表格"), InfoBarSeverity::Warning);
    co_return;
  }
  // The ticket stays in the coroutine frame, so it is held over the face listing and the whole
  // long task.
  WorkTicket ticket = _work.ticket();
  const std::vector<GprGroupFace> faces = co_await _store().listGroupFaces(_project.id);
  if (!page) co_return;
  if (!hasFreeFace(faces)) {
    _showInfoBar(QStringLiteral("提示"), QStringLiteral("合影中暂无可绑定的人脸空位（均已关联人物）"),
                 InfoBarSeverity::Warning);
    co_return;
  }
  // The page does nothing while a task runs.
  std::function<QCoro::Task<>()> steps = [this, page, path] { return _reimportAssistNamingSteps(page, path); };
  co_await _runLongTask(page, GprBusyTest::ignoreBusy, std::move(steps));
}

// Reads the table, turns its named rows into single photos and then starts the matching. A folder,
// file or workbook that cannot be used leaves as an exception, while a readable workbook with an
// unsuitable table shows an error, publishes the failed final event and returns.
QCoro::Task<> GprProjectDetailController::_reimportAssistNamingSteps(GprPageHandle page, QString path) {
  const QString folder = AppPaths::projectSubdir(_project.path, app_project_subdirs::kIdPhotos);
  if (!QDir().mkpath(folder)) throw std::runtime_error(("无法创建人物照文件夹：" + folder).toStdString());
  const QString failed = QString::fromUtf8(gpr_final_message::kFailed);
  _emitProgress(QStringLiteral("读取 Excel…"), true, 0.02);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(QStringLiteral("无法读取文件：%1（%2）").arg(path, file.errorString()).toStdString());
  }
  QByteArray bytes = file.readAll();
  file.close();
  const std::expected<XlsxWorkbook, QString> workbook = readWorkbookRepairing(bytes);
  if (!workbook) throw std::runtime_error(workbook.error().toStdString());
  if (workbook->sheets.empty()) {
    _showError(QStringLiteral("Excel 无工作表"));
    _emitFinal(failed);
    co_return;
  }
  const XlsxSheet* named = workbook->sheetNamed(QStringLiteral("协助命名"));
  // A renamed sheet is still accepted, since the first sheet stands in when none has the expected
  // name.
  const XlsxSheet& sheet = named != nullptr ? *named : workbook->sheets.front();
  // The first row is the header, so a usable sheet needs at least two.
  if (sheet.rows.size() < 2) {
    _showError(QStringLiteral("表格无数据行"));
    _emitFinal(failed);
    co_return;
  }
  const std::optional<std::size_t> nameColumn = xlsxHeaderColumn(sheet, QStringLiteral("姓名"));
  if (!nameColumn) {
    _showError(QStringLiteral("缺少「姓名」列（表头须含姓名，且每行有嵌入头像）"));
    _emitFinal(failed);
    co_return;
  }
  // Read after the workbook, so that a repaired package is used here as well. The keys are Excel's
  // row numbers, which start at 1.
  const std::map<int, QByteArray> pictures = readEmbeddedImagesByExcelRow(bytes);
  const std::size_t rowCount = sheet.rows.size();
  std::vector<std::int64_t> created;
  int skipped = 0;
  // Index 0 is the header. A cancel is noticed before the next row begins.
  for (std::size_t i = 1; i < rowCount && !_cancelRequested; ++i) {
    const XlsxCell* cell = sheet.cell(i, *nameColumn);
    const QString name = cell != nullptr ? cell->text.trimmed() : QString();
    // Unnamed rows are simply not filled in, so they do not add to the skipped count.
    if (name.isEmpty()) continue;
    // Sheet index 1, the first data row, is Excel row 2, hence the plus one.
    const auto picture = pictures.find(static_cast<int>(i) + 1);
    if (picture == pictures.end() || picture->second.isEmpty()) {
      ++skipped;
      continue;
    }
    // The row index keeps names apart even when two rows fall in the same millisecond, and the
    // extension follows the picture's bytes because the workbook row gives no file name.
    const QString target = QDir(folder).filePath(QStringLiteral("assist_excel_%1_%2%3")
                                                     .arg(_clock().now().toMSecsSinceEpoch() * 1000)
                                                     .arg(i)
                                                     .arg(imageExtensionFromMagic(picture->second)));
    // Rows fill the span from 0.05 to 0.43. With 5 sheet rows, i = 1 gives 0.05 + 0.38 * 1/4 =
    // 0.145 and i = 4 gives 0.43.
    _emitProgress(QStringLiteral("识别人脸 %1/%2").arg(i + 1).arg(rowCount), true,
                  0.05 + 0.38 * static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(1, rowCount - 1)));
    const std::optional<std::int64_t> id = co_await _reimportAssistNamingRow(name, picture->second, target);
    if (id) {
      created.push_back(*id);
    } else if (!_cancelRequested) {
      // An empty id after a cancel says nothing about the picture, so it is not counted as
      // skipped.
      ++skipped;
    }
  }
  // Photos stored before the cancel stay in the project; just the matching is left out.
  if (_cancelRequested) {
    _emitFinal(QString::fromUtf8(gpr_final_message::kCancelled));
    co_return;
  }
  co_await _finish();
  if (created.empty()) {
    _showInfoBar(QStringLiteral("提示"),
                 QStringLiteral("未解析到有效行：请确认姓名列已填、行内有嵌入头像且可识别人脸（跳过 %1 行）").arg(skipped),
                 InfoBarSeverity::Warning);
    _emitFinal(QString::fromUtf8(gpr_final_message::kDone));
    co_return;
  }
  _emitProgress(QStringLiteral("与合影人脸匹配…"), true, 0.48);
  // Only photos made in this run are passed on, so older unbound photos are not part of the list.
  if (page) co_await runAppendIdMatchToExistingGroupFaces(page, std::move(created), 0.945, 0.92, 0.5, 0.975, true);
}

// Turns one picture into a stored photo and returns its id, or none when it could not be written,
// no face came back or the run was cancelled. The engine works on paths, so the picture must be on
// disk before it can be examined.
QCoro::Task<std::optional<std::int64_t>> GprProjectDetailController::_reimportAssistNamingRow(QString name,
                                                                                              QByteArray picture,
                                                                                              QString file) {
  QFile out(file);
  // A short write counts as a failure too, and the partial file is removed.
  if (!out.open(QIODevice::WriteOnly) || out.write(picture) != picture.size()) {
    out.remove();
    co_return std::nullopt;
  }
  // Closing flushes the buffered bytes, which the engine needs when it opens the path itself.
  out.close();
  const GprFacePipelineRequest request = gprSinglePhotoFaceRequest({file});
  std::optional<bridge::ClusterResult> result;
  // The exception is kept rather than passed on at once, so that the picture can be removed first.
  // The stream scope has also ended by then.
  std::exception_ptr failure;
  try {
    EngineStreamScope stream(*this);
    GprFacePipelineCalls calls;
    calls.streamStarted = [&stream](std::function<void()> cancel) { stream.setCancel(std::move(cancel)); };
    calls.onItem = [this](const bridge::ClusterProgress&) { return !_cancelRequested; };
    calls.stillWanted = [this] { return !_cancelRequested; };
    result = co_await _engine().runFacePipeline(request, calls);
  } catch (...) {
    failure = std::current_exception();
  }
  const bool found = !failure && !_cancelRequested && result && result->success && !result->image_results.empty() &&
                     !result->image_results.front().faces.empty();
  if (!found) {
    // No row refers to the picture.
    QFile::remove(file);
    // Rethrowing ends the whole import, whereas an empty id costs just this row.
    if (failure) std::rethrow_exception(failure);
    co_return std::nullopt;
  }
  // The size is optional: if it cannot be read, the failure is logged and the photo is stored
  // without it.
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  try {
    const bridge::ImageDimensions size = co_await _engine().imageDimensions(file);
    width = size.width;
    height = size.height;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("[GPR] 头像尺寸读取失败:") << QString::fromUtf8(error.what());
  }
  // The row is inserted last, after a face was found, so a rejected picture leaves none behind.
  // Its feature is a zero-filled block of fixed size; the embedding from the run above is not
  // passed on.
  co_return co_await _store().insertIdImage(_project.id, name, file, width, height,
                                            QByteArray(kGprPlaceholderFeatureSize, '\0'));
}
