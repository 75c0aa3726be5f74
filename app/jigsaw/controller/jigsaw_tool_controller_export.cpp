/*
 * Runs an export from start to finish: exportJigsaw records the start, runExportPath picks the
 * drawing routine for the current kind, and the finish event carries result and duration. The grid
 * and SVG routines gather their input from _state, then hand decoding, drawing and encoding to a
 * worker and pass the PNG to finishPngExport, which saves it through saveImage. _state.exportState
 * ties the steps together: 0 idle, 1 running, 2 saved, -1 abandoned. The controller can be
 * destroyed during any co_await, so a QPointer is tested after a wait before members are touched
 * again.
 */
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <stdexcept>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/service/jigsaw_file_encoding.h"
#include "jigsaw/service/jigsaw_grid_image.h"
#include "jigsaw/service/jigsaw_svg_image.h"
#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"
#include "service/error_format.h"

namespace {

const QString kModuleCode = QStringLiteral("jigsaw");
// Longest error text put in the finish event, counted in UTF-16 units as QString::left does.
constexpr qsizetype kErrorMessageLimit = 200;

// The pixels a photo will take once decoded, read from its header; 0 when unreadable (the decode then fails).
qint64 decodedBytes(const QString& path) {
  // QImageReader takes the size from the header without decoding the pixels. Widening to qint64
  // before multiplying avoids int overflow; a 4000 x 3000 photo gives 48,000,000 bytes.
  const QSize size = QImageReader(path).size();
  return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
}

using PhotoDecoder = std::function<std::expected<QImage, QString>(QString)>;
// The PNG, or why the photos could not be read or the image not encoded (errors cross the worker as values:
// QtConcurrent keeps no message of a plain exception).
using PngOutcome = std::expected<QByteArray, QString>;

// Returns one entry per path, so photo indexes stay valid for the renderer; photos outside used
// remain nullopt and are not decoded. Each index in used must lie within paths, which both export
// routines ensure while collecting. The decoder is called from several threads at once.
std::expected<QList<std::optional<QImage>>, QString> decodePhotos(const QList<QString>& paths, const QSet<int>& used,
                                                                  const PhotoDecoder& decode) {
  // The photos decode side by side: each is a whole-file JPEG decode, the longest step of an export.
  const QList<int> indexes(used.begin(), used.end());
  // blockingMapped keeps the input order, so decoded[i] belongs to indexes[i]. It also waits for
  // all the results, which is why the lambda may capture by reference.
  const QList<std::expected<QImage, QString>> decoded =
      QtConcurrent::blockingMapped(indexes, [&](int index) { return decode(paths[index]); });
  QList<std::optional<QImage>> photos(paths.size());
  for (qsizetype i = 0; i < indexes.size(); ++i) {
    // One unreadable photo fails the whole export; with several, the one reported depends on the
    // unspecified order of the set.
    if (!decoded[i]) return std::unexpected(decoded[i].error());
    photos[indexes[i]] = *decoded[i];
  }
  return photos;
}

// Worker steps: decode the photos, draw the jigsaw, encode it.
PngOutcome gridPng(JigsawGridImageInput input, QList<QString> paths, QSet<int> used, PhotoDecoder decode) {
  auto photos = decodePhotos(paths, used, decode);
  if (!photos) return std::unexpected(photos.error());
  input.photos = std::move(*photos);
  return encodeJigsawPng(renderJigsawGridImage(input));
}

PngOutcome svgPng(JigsawSvgImageInput input, QList<QString> paths, QSet<int> used, PhotoDecoder decode) {
  auto photos = decodePhotos(paths, used, decode);
  if (!photos) return std::unexpected(photos.error());
  input.photos = std::move(*photos);
  return encodeJigsawPng(renderJigsawSvgImage(input));
}

// Zero and negative sides count as unset: sideOr(0, 2000) gives 2000.
int sideOr(int value, int fallback) { return value > 0 ? value : fallback; }

}  // namespace

void JigsawToolController::updateExportProgress(const QString& text, double value) {
  _state.exportProgressText = text;
  _state.exportProgress = value;
  notify();
}

void JigsawToolController::resetExportProgress() { updateExportProgress(QString(), 0); }

// Drops only a saved state (2); a running or abandoned export keeps its own. The progress is
// cleared in each case, and the notify in resetExportProgress also publishes the state change.
void JigsawToolController::clearFinishedExport() {
  if (_state.exportState == 2) _state.exportState = 0;
  resetExportProgress();
}

// Returns to idle from whatever state the export was in, including abandoned, and publishes it.
void JigsawToolController::endExport() {
  _state.exportState = 0;
  notify();
}

// Compares the estimated peak memory with what is available, before anything is decoded. A 2000 x
// 2000 canvas with one 4000 x 3000 photo needs 32,000,000 + 48,000,000 bytes, logged as 76 MB by
// the shift of 20 bits. When the available amount is unknown the export goes ahead.
bool JigsawToolController::rasterFits(int width, int height, qint64 photoBytes) {
  // The canvas, the rasterised art or PNG conversion copy beside it, and the decoded photos.
  const qint64 needed = qint64(width) * height * 4 * 2 + photoBytes;
  const std::optional<qint64> available = _deps.availableMemoryBytes ? _deps.availableMemoryBytes() : std::nullopt;
  if (!available || needed <= *available) return true;
  qWarning().noquote() << QStringLiteral("导出失败: %1x%2 的图像需要约 %3 MB 内存，可用仅 %4 MB")
                              .arg(width)
                              .arg(height)
                              .arg(needed >> 20)
                              .arg(*available >> 20);
  return false;
}

QCoro::Task<bool> JigsawToolController::savePngImage(QByteArray png) { return saveImage(std::move(png), QStringLiteral("png")); }

// Asks for a path, converts the bytes if the name calls for it and writes the file. Returns true
// only after a full write; a dismissed dialog or an abandoned export gives false, and conversion
// or write failures throw for the caller to handle. It changes exportState without notifying, so
// the caller has to publish the result. The parameters are taken by value because they must
// outlive the suspensions.
QCoro::Task<bool> JigsawToolController::saveImage(QByteArray bytes, QString suffix) {
  if (exportAbandoned()) co_return false;  // the dialog closed during the export: no save dialog
  const QPointer<JigsawToolController> alive(this);
  // Named as a photographer would name it: the tool's word and the local date and time, to the second.
  const QString suggested = QStringLiteral("拼图_%1.%2")
                                .arg(_deps.clock->now().toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss")), suffix);
  const std::optional<QString> path = co_await _deps.pickSavePath(suggested);
  // alive has to be tested first: exportAbandoned() is a member call and must not run on a
  // destroyed controller.
  if (!alive || exportAbandoned()) co_return false;
  // Dismissing the dialog is a choice, not an error: the export goes back to idle without a
  // message.
  if (!path) {
    _state.exportState = 0;
    co_return false;
  }
  // A name with another image extension gets that format; re-encoding a large picture runs on a worker.
  const std::expected<QByteArray, QString> encoded = co_await QtConcurrent::run(jigsawBytesForPath, bytes, suffix, *path);
  if (!alive || exportAbandoned()) co_return false;
  if (!encoded) throw std::runtime_error(encoded.error().toStdString());
  QFile file(*path);
  // A short write counts as a failure too, so the saved state below is reached only when write
  // accepted the full byte count.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*encoded) != encoded->size())
    throw std::runtime_error(QStringLiteral("无法写入 %1: %2").arg(*path, file.errorString()).toStdString());
  _state.exportedPath = *path;
  _state.exportState = 2;
  _state.hasExported = true;
  co_return true;
}

// Marks a running export so that its next check stops it. States other than 1 are left alone, so
// an idle or saved export is not turned into an abandoned one.
void JigsawToolController::abandonExport() {
  if (_state.exportState == 1) _state.exportState = -1;
}

// The frame carries two sizes: width and height of the raster to draw, and the jigsaw size with
// its scale, which give the preview pixels that the cell offsets are measured in.
JigsawExportFrame JigsawToolController::exportFrame(int width, int height) const {
  return JigsawExportFrame{_state.imageTransforms, _state.imageCellOffsets, _state.bgColor, width, height,
                           _state.scale, _state.jigsawWidth, _state.jigsawHeight};
}

// Turns a worker's error value back into an exception, which the calling export routine catches
// and logs. An empty PNG ends the export without a save dialog.
QCoro::Task<> JigsawToolController::finishPngExport(std::expected<QByteArray, QString> png) {
  if (!png) throw std::runtime_error(png.error().toStdString());
  if (png->isEmpty()) co_return endExport();
  const QPointer<JigsawToolController> alive(this);
  co_await savePngImage(*png);
  // Publishes what saveImage left in exportState, either saved or idle.
  if (alive) notify();
}

// Does nothing without photos or a grid template. Failures are logged and end here instead of
// reaching exportJigsaw, which then reports result 0 without an error text.
QCoro::Task<> JigsawToolController::exportJigsawFastGridPNG(int width, int height) {
  if (_state.photos.isEmpty() || !_state.hasTemplateOfType(TemplateType::grid)) co_return;
  _state.exportState = 1;
  notify();
  const QPointer<JigsawToolController> alive(this);
  try {
    JigsawGridImageInput input;
    input.layout = *_state.selectedTemplate->grid();
    QSet<int> used;
    qint64 photoBytes = 0;
    // Cells may repeat a photo or point outside the list. With three photos and cell indexes 0, 0,
    // 5, only photo 0 is decoded, and its bytes are counted once.
    for (const GridCell& cell : input.layout.cells)
      if (cell.index >= 0 && cell.index < _state.photos.size() && !used.contains(cell.index)) {
        used.insert(cell.index);
        photoBytes += decodedBytes(_state.photos[cell.index]);
      }
    if (!rasterFits(width, height, photoBytes)) co_return endExport();
    input.frame = exportFrame(width, height);
    input.borderWidth = _state.borderWidth;
    input.spacing = _state.spacing;
    input.shadowBlur = _state.shadowBlur;
    // Decoding, drawing and encoding run on a worker; the UI thread only waits.
    const PngOutcome png = co_await QtConcurrent::run(gridPng, std::move(input), _state.photos, used, _deps.decodeFullImage);
    if (alive) co_await finishPngExport(png);
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("导出快速模板失败: ") + QString::fromUtf8(error.what());
    if (alive) endExport();
  }
}

// Follows the same course as the grid export, but slots take photos by position: with 4 slots and
// 3 photos, photos 0 to 2 are used.
QCoro::Task<> JigsawToolController::exportJigsawFastSvgPNG(int width, int height) {
  if (_state.photos.isEmpty() || !_state.hasTemplateOfType(TemplateType::svg)) co_return;
  _state.exportState = 1;
  notify();
  const QPointer<JigsawToolController> alive(this);
  try {
    JigsawSvgImageInput input;
    input.layout = *_state.selectedTemplate->svg();
    QSet<int> used;
    qint64 photoBytes = 0;
    for (int i = 0; i < input.layout.slots.size() && i < _state.photos.size(); ++i) {
      used.insert(i);
      photoBytes += decodedBytes(_state.photos[i]);
    }
    if (!rasterFits(width, height, photoBytes)) co_return endExport();
    input.artText = input.layout.svgContent;
    // The text is present once ensureSvgParsed has stored it, but rescaleSvgTemplate drops it, so
    // after a resize it is fetched again here. If the fetch fails, the export carries on without
    // the artwork text.
    if (!input.artText && _deps.fetchSvgText) {
      const auto fetched = co_await _deps.fetchSvgText(input.layout.url);
      if (!alive) co_return;
      if (fetched) input.artText = *fetched;
      else qWarning().noquote() << QStringLiteral("❌ 绘制SVG底图失败: ") + fetched.error();
    }
    input.frame = exportFrame(width, height);
    const PngOutcome png = co_await QtConcurrent::run(svgPng, std::move(input), _state.photos, used, _deps.decodeFullImage);
    if (alive) co_await finishPngExport(png);
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("导出SVG模板失败: ") + QString::fromUtf8(error.what());
    if (alive) endExport();
  }
}

// Chooses by kind: 1 is the long strip, 2 a grid or SVG template, 3 a PSD template. Unset sides
// become 2000 for a grid and 1200 for SVG and PSD.
QCoro::Task<> JigsawToolController::runExportPath() {
  const bool grid = _state.hasTemplateOfType(TemplateType::grid);
  const bool svg = _state.hasTemplateOfType(TemplateType::svg);
  if (_state.jigsawType == 2 && grid)
    co_return co_await exportJigsawFastGridPNG(sideOr(_state.jigsawWidth, 2000), sideOr(_state.jigsawHeight, 2000));
  if (_state.jigsawType == 2 && svg)
    co_return co_await exportJigsawFastSvgPNG(sideOr(_state.jigsawWidth, 1200), sideOr(_state.jigsawHeight, 1200));
  if (_state.jigsawType == 1) co_return co_await exportJigsawFastLongPNG();
  if (_state.jigsawType == 3 && _state.hasTemplateOfType(TemplateType::psd))
    co_return co_await exportJigsawFastPsdPNG(sideOr(_state.jigsawWidth, 1200), sideOr(_state.jigsawHeight, 1200));
  // A kind without its template draws nothing.
  _state.exportState = 1;
  notify();
  endExport();
}

// Wraps one export in a start and a finish event; without photos neither is sent. The finish event
// is sent even if the controller has gone meanwhile, so telemetry and clock are held in locals,
// and the telemetry object has to outlive the export.
QCoro::Task<> JigsawToolController::exportJigsaw() {
  if (_state.photos.isEmpty()) co_return;
  const QPointer<JigsawToolController> alive(this);
  AppTelemetry* telemetry = _deps.telemetry;
  // Clears the path of the previous export, so a failed or cancelled run does not leave an old
  // file name behind.
  _state.exportedPath.reset();
  const qint64 started = _deps.clock->monotonicMs();
  const std::shared_ptr<AppClock> clock = _deps.clock;
  telemetry->track(QStringLiteral("jigsaw_task_start"), kModuleCode);
  TrackEventFields finish;
  try {
    co_await runExportPath();
    // Success means that the file was saved: a cancelled dialog, an abandoned export and a failure
    // handled further down all count as 0.
    finish.result = alive && _state.exportState == 2 ? 1 : 0;
  } catch (const std::exception& error) {
    const QString text = errorOwnText(error);
    qWarning().noquote() << QStringLiteral("导出失败: ") + text;
    finish.result = 0;
    finish.errorMsg = text.left(kErrorMessageLimit);
    if (alive) endExport();
  }
  finish.durationMs = clock->monotonicMs() - started;
  telemetry->track(QStringLiteral("jigsaw_task_finish"), kModuleCode, finish);
}
