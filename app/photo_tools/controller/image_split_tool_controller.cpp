/*
 * Loads one photo, derives the split lines from the settings and the dragged guides, and writes
 * the pieces into a picked folder. File work is awaited as worker futures, and the coroutines keep
 * a copy of the environment and a QPointer, so that they can still report once the controller is
 * gone. New settings or a new photo drop the dragged guides, which were placed against the earlier
 * lines.
 */
#include "photo_tools/controller/image_split_tool_controller.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

#include "photo_tools/service/split_piece_writer.h"
#include "utils/app_file_system.h"

namespace {

const QString kSplitModule = QStringLiteral("image_split");

// An unreadable file gives none, so loadPath reports it with the same message as an undecodable
// one.
std::optional<PtSplitRaster> readAndDecode(const QString& path) {
  AppFsResult<QByteArray> bytes = AppFileSystem::current().readFile(path);
  if (!bytes) return std::nullopt;
  return splitDecodeRaster(*bytes, path);
}

// Outside the coroutines: GCC 12 cannot keep a lambda's type in a coroutine frame.
QFuture<std::optional<PtSplitRaster>> decodeOnWorker(const QString& path) {
  // The path is captured by value, since the worker may run after the caller's reference has
  // ended.
  return QtConcurrent::run([path] { return readAndDecode(path); });
}

QFuture<std::expected<int, QString>> writeOnWorker(PtSplitPieceJob job) {
  // The job is moved into the task, so the worker needs nothing from the controller.
  return QtConcurrent::run([job = std::move(job)] { return splitWritePieces(job); });
}

}  // namespace

PtImageSplitToolController::PtImageSplitToolController(PtToolEnv env, QObject* parent)
    : QObject(parent), _env(std::move(env)) {}

std::vector<double> PtImageSplitToolController::stripCentres() const {
  if (!_raster) return {};
  return splitStripCentres(effectiveLines(), _settings.axisMode);
}

void PtImageSplitToolController::changeSettings(const std::function<void(PtSplitSettings&)>& change) {
  clearManualGuides();
  change(_settings);
  Q_EMIT changed();
}

void PtImageSplitToolController::setPrecisePxText(const QString& text) {
  clearManualGuides();
  _precisePxText = text;
  // Text that gives no usable number is accepted here and refused only by exportCheckFailure.
  _settings.precisePx = splitParsePrecisePx(text);
  Q_EMIT changed();
}

void PtImageSplitToolController::dragGuide(bool verticalLine, int index, double deltaNorm) {
  if (splitDragGuide(_manual, computedLines(), imageSize(), verticalLine, index, deltaNorm)) Q_EMIT changed();
}

QCoro::Task<> PtImageSplitToolController::loadPath(QString path) {
  const QPointer<PtImageSplitToolController> alive(this);
  const PtToolEnv env = _env;
  std::optional<PtSplitRaster> decoded = co_await decodeOnWorker(path);
  // Comes before the alive test and uses the copied env, so the error is shown even if the
  // controller is gone.
  if (!decoded) {
    env.infoBar(InfoBarSeverity::Error, QStringLiteral("无法解码该图片"));
    co_return;
  }
  if (!alive) co_return;
  // Path and raster change together and only after a successful decode, so an export cannot name
  // one photo's pieces after another.
  _imagePath = path;
  _raster = std::move(decoded);
  ++_loadNumber;
  clearManualGuides();
  Q_EMIT changed();
}

std::optional<QString> PtImageSplitToolController::exportCheckFailure() const {
  if (!_raster || !_imagePath) return QStringLiteral("请先打开一张图片");
  // The pixel value matters only for a precise split outside grid mode; elsewhere a bad text does
  // not block the export.
  if (_settings.axisMode != PtSplitAxisMode::Grid && _settings.splitKind == PtSplitKind::Precise) {
    if (!_settings.precisePx) return QStringLiteral("请输入像素/张");
    if (*_settings.precisePx < 1) return QStringLiteral("像素值须为正整数");
  }
  // Exactly 10000 pieces still pass; 10001 are refused.
  if (splitPieceCount(effectiveLines(), _settings.axisMode, imageSize()) > kMaxPieces)
    return QStringLiteral("当前设置无法分割");
  return std::nullopt;
}

QCoro::Task<> PtImageSplitToolController::exportPieces() {
  if (const std::optional<QString> failure = exportCheckFailure()) {
    _env.infoBar(InfoBarSeverity::Error, *failure);
    co_return;
  }
  const QPointer<PtImageSplitToolController> alive(this);
  const PtToolEnv env = _env;
  const std::optional<QString> folder = co_await env.pickers.pickFolder();
  if (!folder || folder->isEmpty() || !alive) co_return;
  env.telemetry->track(QStringLiteral("image_split_task_start"), kSplitModule);
  _busy = true;
  Q_EMIT changed();
  // Built from the state after the folder was picked. The job carries its own image and
  // rectangles, so later changes to the settings do not reach the worker.
  PtSplitPieceJob job{_raster->image, _raster->exifWithoutOrientation,
                    splitPieceRects(effectiveLines(), _settings.axisMode, imageSize()), *folder,
                    splitBaseName(*_imagePath)};
  // The check before the picker sets only an upper bound, so a split without pieces is caught
  // here.
  if (job.pieces.empty()) {
    env.infoBar(InfoBarSeverity::Error, QStringLiteral("当前设置无法分割"));
  } else {
    const std::expected<int, QString> written = co_await writeOnWorker(std::move(job));
    if (written) {
      env.infoBar(InfoBarSeverity::Success, {}, QStringLiteral("已导出 %1 张").arg(*written));
      env.telemetry->track(QStringLiteral("image_split_task_finish"), kSplitModule);
    } else {
      env.infoBar(InfoBarSeverity::Error, QStringLiteral("导出失败: ") + written.error());
    }
  }
  // The reports above use locals only; members may be touched again only after this test.
  if (!alive) co_return;
  _busy = false;
  Q_EMIT changed();
}
