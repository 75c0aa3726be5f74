/*
 * Exports the photos as one long strip that the engine merges into a JPEG. exportJigsawFastLongPNG
 * sets the state and the final progress, while tryExportLongImageWithEngineJpeg builds the
 * request, streams the merge, takes the result and passes it to saveImage. Progress runs to 85
 * during the merge, 90 at saving and 100 at the end. The strip's measured size also comes in here,
 * and its jigsawWidth or jigsawHeight becomes the base size of the request.
 */
#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/jigsaw_long_layout.h"
#include "utils/app_clock.h"
#include "service/error_format.h"

namespace {

// The engine's merge fills the bar up to here; saving and the end take the rest.
constexpr double kMergeShare = 85;

}  // namespace

// Takes over the measured strip size and, if the user's side is still 0, fills it from baseSize:
// the width for type 1, otherwise the height. A base of 1080.7 is cut to 1080. A side already
// chosen is kept, and a repeated report of the same size does not notify.
void JigsawToolController::updateLongImageRealSize(int realWidth, int realHeight, double baseSize) {
  bool changed = realWidth != _state.jigsawWidth || realHeight != _state.jigsawHeight;
  _state.jigsawWidth = realWidth;
  _state.jigsawHeight = realHeight;
  const int base = std::clamp(int(baseSize), 0, kJigsawLargestLongBase);
  int& chosen = _state.longImageType == 1 ? _state.longImageWidth : _state.longImageHeight;
  if (chosen == 0 && base != 0) {
    chosen = base;
    changed = true;
  }
  if (changed) notify();
}

// Lists the photos in strip order with their flips. Any longImageType other than 2 is sent as
// direction 1, whose base is the width; direction 2 uses the height. A base below 1 is left out of
// the request.
JigsawLongExportRequest JigsawToolController::longExportRequest() const {
  JigsawLongExportRequest request;
  for (int i = 0; i < _state.photos.size(); ++i) {
    const ImageTransform flips = _state.imageTransforms.value(i);
    const std::optional<QSize> size = _state.imageSizes.value(i);
    request.items.push_back(bridge::LongJigsawExportItem{
        _state.photos[i].toStdString(), flips.flipHorizontal, flips.flipVertical,
        size ? std::optional<uint32_t>(size->width()) : std::nullopt,
        size ? std::optional<uint32_t>(size->height()) : std::nullopt});
  }
  request.direction = _state.longImageType == 2 ? 2 : 1;
  request.border = float(_state.borderWidth);
  request.spacing = float(_state.spacing);
  request.shadow = float(_state.shadowBlur);
  // rgba() packs the colour as 0xAARRGGBB, the ARGB order that the field needs.
  request.backgroundArgb = _state.bgColor.rgba();
  const int base = request.direction == 1 ? _state.jigsawWidth : _state.jigsawHeight;
  if (base >= 1) request.baseSize = uint32_t(base);
  return request;
}

// Returns true only when the file was saved. Failures show an info bar and become false, so they
// do not reach the caller as exceptions; a cancelled save or an abandoned export gives false
// without a message.
QCoro::Task<bool> JigsawToolController::tryExportLongImageWithEngineJpeg() {
  const QPointer<JigsawToolController> alive(this);
  try {
    updateExportProgress(QStringLiteral("正在整理图片"), 20);
    const JigsawLongExportRequest request = longExportRequest();
    if (request.items.empty()) co_return false;
    updateExportProgress(QStringLiteral("正在生成图片"), 0);
    double shown = 0;
    // The bar never goes back within the stream.
    const JigsawLongProgress onProgress = [this, alive, &shown](const bridge::ClusterProgress& item) {
      if (!alive || exportAbandoned()) return false;
      // Progress 0.5 shows as 42.5; a later 0.4 would give 34, so the bar stays at 42.5.
      shown = std::max(std::clamp(item.progress * kMergeShare, 0.0, kMergeShare), shown);
      updateExportProgress(QString::fromStdString(item.message), shown);
      return true;
    };
    co_await _deps.streamLongJigsaw(request, onProgress);
    if (!alive) co_return false;
    if (exportAbandoned()) {
      // The engine may hold the finished picture; take it so that it is not handed to a later export.
      try {
        co_await _deps.takeLongJigsawResult();
      } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("长图导出已中断: ") + QString::fromUtf8(error.what());
      }
      co_return false;
    }
    const QByteArray jpeg = co_await _deps.takeLongJigsawResult();
    if (!alive || jpeg.isEmpty() || exportAbandoned()) co_return false;
    updateExportProgress(QStringLiteral("正在保存图片"), 90);
    co_await saveImage(jpeg, QStringLiteral("jpg"));
    // saveImage also returns normally when the dialog was dismissed, so the state decides.
    co_return alive && _state.exportState == 2;
  } catch (const std::exception& error) {
    const QString text = errorOwnText(error);
    qDebug().noquote() << QStringLiteral("长图导出失败: ") + text;
    if (alive) showInfoBar(QStringLiteral("长图导出失败"), text);
    co_return false;
  }
}

QCoro::Task<> JigsawToolController::exportJigsawFastLongPNG() {
  if (_state.photos.isEmpty()) co_return;
  const QPointer<JigsawToolController> alive(this);
  // The clock is shared so that it stays usable if the controller is destroyed during the export.
  const std::shared_ptr<AppClock> clock = _deps.clock;
  const qint64 started = clock->monotonicMs();
  qDebug().noquote() << QStringLiteral("长图导出开始（引擎）");
  try {
    _state.exportState = 1;
    resetExportProgress();
    updateExportProgress(QStringLiteral("正在准备图片"), 0);
    const bool saved = co_await tryExportLongImageWithEngineJpeg();
    if (!alive) co_return;
    if (!saved) {
      // Set before resetExportProgress, whose notify then publishes the idle state together with
      // the empty bar. This also clears an abandoned mark.
      _state.exportState = 0;
      co_return resetExportProgress();
    }
    // This notify also publishes the saved state that saveImage set.
    updateExportProgress(QStringLiteral("导出完成"), 100);
    const qint64 elapsed = clock->monotonicMs() - started;
    qDebug().noquote() << QStringLiteral("长图导出完成: %1 ms (%2 s)").arg(elapsed).arg(elapsed / 1000.0, 0, 'f', 1);
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("长图导出失败: ") + QString::fromUtf8(error.what());
    if (!alive) co_return;
    _state.exportState = 0;
    resetExportProgress();
  }
}
