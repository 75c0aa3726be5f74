/*
 * Keeps two lists of the same image paths, one in the shown order and one in the order of
 * addition, and exports the shown one to PDF through the injected call. Edits and page choices
 * change the state and then emit changed(). A sort reorders only the shown list and uses the other
 * to break ties. A run first asks for the output, then enters exporting, awaits the engine call,
 * reports the result and resets the run state after success and failure alike.
 */
#include "photo_tools/controller/image_to_pdf_tool_controller.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <exception>

#include "photo_tools/controller/pt_photo_files.h"
#include "service/error_format.h"

namespace {

const QString kPdfModule = QString::fromUtf8("image_to_pdf");
const QString kPdfFinishEvent = QString::fromUtf8("image_to_pdf_task_finish");

// Outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
FilePickerTypeGroup pdfGroup() { return {QString::fromUtf8("PDF"), {QString::fromUtf8("pdf")}}; }

}  // namespace

ImageToPdfToolController::ImageToPdfToolController(PtToolEnv env, PtPdfExportCall exportPdf,
                                                   PtFileStatusReader readStatus)
    : _env(std::move(env)), _exportPdf(std::move(exportPdf)), _readStatus(std::move(readStatus)) {}

// New files go to the end even when a sort key is set; the order is applied again only by
// applySort().
void ImageToPdfToolController::addFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    // Both lists gain and lose a path together, so testing one is enough to keep every path unique
    // in both.
    if (!ptIsAcceptedPhoto(path) || _files.contains(path)) continue;
    _files.append(path);
    _importOrder.append(path);
  }
  Q_EMIT changed();
}

void ImageToPdfToolController::removeAt(int index) {
  if (index < 0 || index >= _files.size()) return;
  // After a sort the two lists differ in order, so the second is searched by path and not by
  // index.
  _importOrder.removeOne(_files.takeAt(index));
  Q_EMIT changed();
}

void ImageToPdfToolController::clearAll() {
  _files.clear();
  _importOrder.clear();
  Q_EMIT changed();
}

// `last` is inclusive. False means that the field was left alone, out of range or already equal,
// and tells the caller not to notify: setPaper(3) with last = 2 changes nothing.
bool ImageToPdfToolController::setChoice(int& field, int value, int last) {
  if (value < 0 || value > last || value == field) return false;
  field = value;
  return true;
}

void ImageToPdfToolController::setPaper(int paper) {
  if (setChoice(_paper, paper, 2)) Q_EMIT changed();
}

void ImageToPdfToolController::setOrientation(int orientation) {
  if (setChoice(_orientation, orientation, 1)) Q_EMIT changed();
}

void ImageToPdfToolController::setMargin(int margin) {
  if (setChoice(_margin, margin, 2)) Q_EMIT changed();
}

void ImageToPdfToolController::setMergeExport(bool merge) {
  if (merge == _mergeExport) return;
  _mergeExport = merge;
  Q_EMIT changed();
}

void ImageToPdfToolController::setSortKey(int key) {
  // 5 is the last value of PtPdfSortKey, so the cast in applySort() gets a declared key.
  if (!setChoice(_sortKey, key, 5)) return;
  applySort();
  Q_EMIT changed();
}

void ImageToPdfToolController::setSortAscending(bool ascending) {
  if (ascending == _sortAscending) return;
  _sortAscending = ascending;
  applySort();
  Q_EMIT changed();
}

void ImageToPdfToolController::applySort() {
  ptSortPdfFiles(_files, _importOrder, static_cast<PtPdfSortKey>(_sortKey), _sortAscending, _readStatus);
}

QCoro::Task<> ImageToPdfToolController::pickImages() {
  const QStringList picked = co_await _env.pickers.pickFiles(ptJpgPngGroup());
  if (!picked.isEmpty()) addFiles(picked);
}

QString ImageToPdfToolController::withPdfExtension(const QString& path) {
  return path.toLower().endsWith(QString::fromUtf8(".pdf")) ? path : path + QString::fromUtf8(".pdf");
}

// Answers a file path for a merged export and a folder for separate ones; runExport() passes
// either on as the output. None means cancelled or refused, and a refusal has already shown its
// message.
QCoro::Task<std::optional<QString>> ImageToPdfToolController::chooseOutput() {
  if (_mergeExport) {
    const std::optional<QString> chosen = co_await _env.pickers.pickSavePath(QString::fromUtf8("图片合集.pdf"), pdfGroup());
    if (!chosen || chosen->isEmpty()) co_return std::nullopt;
    co_return withPdfExtension(*chosen);
  }
  const std::optional<QString> folder = co_await _env.pickers.pickFolder();
  if (!folder || folder->isEmpty()) co_return std::nullopt;
  if (!QFileInfo(*folder).isDir()) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("输出目录不存在"));
    co_return std::nullopt;
  }
  co_return folder;
}

void ImageToPdfToolController::onProgress(const bridge::ClusterProgress& item) {
  _statusText = QString::fromStdString(item.message);
  // A value up to 1.0 counts as a fraction and a larger one as percent: 0.5 gives 50, 1.0 gives
  // 100, 42 stays 42 and 130 becomes 100.
  _progress = item.progress <= 1.0 ? item.progress * 100.0 : std::clamp(item.progress, 0.0, 100.0);
  Q_EMIT changed();
}

QCoro::Task<> ImageToPdfToolController::runExport() {
  if (_files.isEmpty()) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("请先添加 JPG / PNG 图片"));
    co_return;
  }
  const std::optional<QString> output = co_await chooseOutput();
  if (!output) co_return;
  // Entered only after the chooser has answered, so a cancelled choice sends no start event and
  // shows no progress.
  const qint64 startedMs = startExport();
  // The last field is 0 for one merged PDF and 1 for one PDF per image.
  const bridge::ImageToPdfParams params{static_cast<uint32_t>(_paper), static_cast<uint32_t>(_orientation),
                                        static_cast<uint32_t>(_margin), _mergeExport ? 0u : 1u};
  try {
    co_await _exportPdf(_files, *output, params, progressSink());
    exportSucceeded(startedMs);
    // A merged output is a file, so its folder is opened: "/a/b.pdf" opens "/a".
    const QString shown = _mergeExport ? QFileInfo(*output).absolutePath() : *output;
    co_await _env.openFolder(shown);
  } catch (const std::exception& error) {
    exportFailed(startedMs, formatUserError(error));
  }
  // Reached after success and failure alike, so a failed export leaves the controller ready for
  // the next one.
  _exporting = false;
  _progress = 0;
  _statusText.clear();
  Q_EMIT changed();
  // Stays last, since a controller released during the run is handed over for deletion here.
  _keeper.runEnded(*this);
}

// The sink holds a bare `this`, so the controller has to outlive the export; release() sees to
// that by keeping it while _exporting is set.
PtPdfProgress ImageToPdfToolController::progressSink() {
  return [this](const bridge::ClusterProgress& item) { onProgress(item); };
}

qint64 ImageToPdfToolController::startExport() {
  _exporting = true;
  _progress = 0;
  _statusText = QString::fromUtf8("准备导出…");
  Q_EMIT changed();
  _env.telemetry->track(
      QString::fromUtf8("image_to_pdf_task_start"), kPdfModule,
      ptPropsFields({{QString::fromUtf8("photo_count"), _files.size()}, {QString::fromUtf8("merge"), _mergeExport}}));
  return _env.clock->monotonicMs();
}

void ImageToPdfToolController::exportSucceeded(qint64 startedMs) {
  _env.telemetry->track(kPdfFinishEvent, kPdfModule,
                        ptFinishFields(1, _env.clock->monotonicMs() - startedMs,
                                       QJsonObject{{QString::fromUtf8("photo_count"), _files.size()}}));
  _env.infoBar(InfoBarSeverity::Success, {}, QString::fromUtf8("导出完成"));
}

void ImageToPdfToolController::exportFailed(qint64 startedMs, const QString& error) {
  qDebug().noquote() << QString::fromUtf8("image to pdf ") + error;
  _env.telemetry->track(kPdfFinishEvent, kPdfModule, ptFinishFields(0, _env.clock->monotonicMs() - startedMs));
  _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("导出失败"), error);
}
