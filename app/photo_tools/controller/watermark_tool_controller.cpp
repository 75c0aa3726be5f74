/*
 * Holds the photo list, the watermark settings and the export run of the watermark tool. List
 * changes start an asynchronous measuring of the selected photo, and a sequence number lets only
 * the latest one store its size. A chosen PNG is copied to a fixed file in a work folder, so the
 * settings refer to the copy and not to the user's file; closing removes it. Export checks its
 * preconditions, then handles the photos one after another, counting failures without stopping,
 * and reports at the end.
 */
#include "photo_tools/controller/watermark_tool_controller.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <exception>

#include "photo_tools/controller/pt_photo_files.h"
#include "utils/app_file_system.h"
#include "utils/common_util.h"
#include "utils/user_temp_folder.h"
#include "service/error_format.h"

namespace {

const QString kWatermarkModule = QStringLiteral("watermark");
const QString kWorkFolderName = QStringLiteral("vexilo_watermark_tool");
const QString kWatermarkFileName = QStringLiteral("wm_custom.png");
// A measured size counts only when both sides exceed this; otherwise loadPreviewDimensions()
// decodes the file itself.
constexpr int kLargestUnknownSide = 8;

// Looks at the name only; unlike ptIsAcceptedPhoto() it does not apply the folder-import skip
// rule.
bool acceptedByName(const QString& path) { return CommonUtil::isValidJpgFile(ptFileName(path)); }

bool isFolder(const std::optional<QString>& path) {
  return path && !path->isEmpty() && AppFileSystem::current().isDirectory(*path);
}

// The displayed size of the file's first frame, decoded in full; none when it does not decode.
std::optional<QSize> decodedSize(const QString& path) {
  AppFsResult<QByteArray> bytes = AppFileSystem::current().readFile(path);
  if (!bytes) return std::nullopt;
  QBuffer buffer(&*bytes);
  QImageReader reader(&buffer);
  // Applies the stored orientation, so a 6000 x 4000 frame marked as turned by 90 degrees measures
  // 4000 x 6000, as it is displayed.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image.size();
}

FilePickerTypeGroup pngGroup() { return {QStringLiteral("PNG"), {QStringLiteral("png")}}; }

}  // namespace

WatermarkToolController::WatermarkToolController(PtToolEnv env, WatermarkToolDeps deps)
    : _env(std::move(env)), _deps(std::move(deps)) {}

WatermarkToolController::~WatermarkToolController() = default;

// Gives an index valid for _photos, or -1 when the list is empty. With three photos a selection of
// -1 gives 0 and one of 5 gives 2.
int WatermarkToolController::safeIndex() const {
  if (_photos.isEmpty()) return -1;
  return std::clamp(_selectedIndex, 0, int(_photos.size()) - 1);
}

// A failure is only logged, since pickWatermarkPng() tries to make the folder again when it is
// needed.
void WatermarkToolController::onInit() {
  if (const std::optional<QString> failure = ensureWmDir())
    qDebug().noquote() << QStringLiteral("watermark work folder: ") + *failure;
}

void WatermarkToolController::onClose() { cleanupTempWatermark(); }

// Answers the error text, or none on success. _workDir is set only once the folder exists, so an
// empty _workDir means there is nothing to clean up.
std::optional<QString> WatermarkToolController::ensureWmDir() {
  const std::expected<QString, QString> userTemp =
      appUserTempFolder(_deps.systemTempFolder.isEmpty() ? QDir::tempPath() : _deps.systemTempFolder);
  if (!userTemp) return userTemp.error();
  const QString folder = QDir(*userTemp).filePath(kWorkFolderName);
  if (const AppFsResult<void> made = AppFileSystem::current().createDirectories(folder); !made)
    return made.error().message();
  _workDir = folder;
  return std::nullopt;
}

QString WatermarkToolController::wmImageCachePath() const { return QDir(_workDir).filePath(kWatermarkFileName); }

void WatermarkToolController::cleanupTempWatermark() {
  // Without a work folder the file name would resolve against the current directory and could hit
  // a foreign file.
  if (_workDir.isEmpty()) return;
  AppFileSystem& files = AppFileSystem::current();
  if (files.exists(wmImageCachePath())) (void)files.removeFile(wmImageCachePath());
}

// The same path may be added twice and then stands in the list twice.
void WatermarkToolController::addPhotos(const QStringList& paths) {
  for (const QString& path : paths)
    if (acceptedByName(path)) _photos.append(path);
  if (!_photos.isEmpty() && _selectedIndex < 0) _selectedIndex = 0;
  Q_EMIT changed();
  _started.keep(loadPreviewDimensions());
}

void WatermarkToolController::removePhoto(int index) {
  if (index >= 0 && index < _photos.size()) {
    _photos.removeAt(index);
    // Removing the last of three photos while it is selected moves the selection from 2 to 1;
    // removing the only photo gives -1, which addPhotos() turns into 0 again.
    if (_selectedIndex >= _photos.size()) _selectedIndex = int(_photos.size()) - 1;
    Q_EMIT changed();
  }
  _started.keep(loadPreviewDimensions());
}

void WatermarkToolController::replacePhoto(int index, const QString& path) {
  if (index < 0 || index >= _photos.size() || !acceptedByName(path)) return;
  _photos[index] = path;
  // For the displayed photo the notification is left to the measuring, which emits changed() once
  // it has stored a size.
  if (index == safeIndex()) {
    _started.keep(loadPreviewDimensions());
    return;
  }
  Q_EMIT changed();
}

void WatermarkToolController::selectIndex(int index) {
  if (index < 0 || index >= _photos.size()) return;
  _selectedIndex = index;
  Q_EMIT changed();
  _started.keep(loadPreviewDimensions());
}

// A late answer is dropped when a newer measuring has begun or the path is no longer the selected
// one. Stored sides are at least 1.
bool WatermarkToolController::storeSizeIfCurrent(int seq, const QString& path, int width, int height) {
  if (seq != _previewDimsSeq || safeIndex() < 0 || _photos.at(safeIndex()) != path) return false;
  _previewWidth = std::max(width, 1);
  _previewHeight = std::max(height, 1);
  Q_EMIT changed();
  return true;
}

// Asks the engine for the size first and decodes the file only when that fails or gives too small
// a side. If neither works the size becomes 1 x 1. Every call takes a new number, which outdates
// the calls still waiting.
QCoro::Task<> WatermarkToolController::loadPreviewDimensions() {
  const int seq = ++_previewDimsSeq;
  if (_photos.isEmpty()) {
    _previewWidth = _previewHeight = 1;
    Q_EMIT changed();
    co_return;
  }
  // The controller may be destroyed during the wait, so this is tested before any member is
  // touched again.
  const QPointer<WatermarkToolController> alive(this);
  const QString path = _photos.at(safeIndex());
  std::optional<bridge::ImageDimensions> answered;
  try {
    answered = co_await _deps.imageDimensions(path);
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("watermark preview size: ") + QString::fromUtf8(error.what());
  }
  if (!alive) co_return;
  if (answered) {
    // Limits the unsigned answer to the int range before the cast: 4294967295 becomes 2147483647,
    // and 0 becomes 1.
    const int width = std::max<int>(int(std::min<uint32_t>(answered->width, INT32_MAX)), 1);
    const int height = std::max<int>(int(std::min<uint32_t>(answered->height, INT32_MAX)), 1);
    if (width > kLargestUnknownSide && height > kLargestUnknownSide) {
      storeSizeIfCurrent(seq, path, width, height);
      co_return;
    }
  }
  // Decoding reads the whole picture on this thread, so an outdated call stops before it.
  if (seq != _previewDimsSeq) co_return;
  if (const std::optional<QSize> decoded = decodedSize(path)) {
    storeSizeIfCurrent(seq, path, decoded->width(), decoded->height());
    co_return;
  }
  _previewWidth = _previewHeight = 1;
  Q_EMIT changed();
}

// 0 is text and 1 is a picture, as exportCheckFailure() reads them. Unknown types and layouts are
// ignored, while the numeric setters below clamp to their range.
void WatermarkToolController::setWmType(int type) {
  if (type != 0 && type != 1) return;
  _settings.wmType = type;
  Q_EMIT changed();
}

void WatermarkToolController::setWmLayout(int layout) {
  if (layout < 0 || layout > 2) return;
  _settings.wmLayout = layout;
  Q_EMIT changed();
}

void WatermarkToolController::setGridIndex(int index) {
  _settings.wmGridIndex = std::clamp(index, 0, 8);
  Q_EMIT changed();
}

void WatermarkToolController::setOpacity(int opacity) {
  _settings.wmOpacity = std::clamp(opacity, 0, 100);
  Q_EMIT changed();
}

void WatermarkToolController::setAngleDeg(int degrees) {
  _settings.angleDeg = std::clamp(degrees, -180, 180);
  Q_EMIT changed();
}

void WatermarkToolController::setImageScalePercent(int percent) {
  _settings.imageScalePercent = std::clamp(percent, 10, 400);
  Q_EMIT changed();
}

void WatermarkToolController::setTextScalePercent(int percent) {
  // The percent is held in fontSizeLogical: 5 is stored as 10 and 500 as 300.
  _settings.fontSizeLogical = std::clamp(percent, 10, 300);
  Q_EMIT changed();
}

void WatermarkToolController::setWmText(const QString& text) {
  _settings.wmText = text.left(kMaxTextLength);
  Q_EMIT changed();
}

void WatermarkToolController::setTextColorArgb(uint32_t argb) {
  _settings.wmTextColor = argb;
  Q_EMIT changed();
}

// The position is a fraction of 0 to 1 on each axis: (1.4, -0.2) becomes (1, 0).
void WatermarkToolController::setCustomNorm(double x, double y) {
  _settings.customNormX = std::clamp(x, 0.0, 1.0);
  _settings.customNormY = std::clamp(y, 0.0, 1.0);
  Q_EMIT changed();
}

QCoro::Task<> WatermarkToolController::pickWatermarkPng() {
  const QPointer<WatermarkToolController> alive(this);
  const std::optional<QString> picked = co_await _env.pickers.pickOpenFile(pngGroup());
  if (!alive || !picked || picked->isEmpty()) co_return;
  AppFileSystem& files = AppFileSystem::current();
  if (!files.isFile(*picked)) co_return;
  // Tested before the file is read into memory; a size equal to the limit still passes.
  if (QFileInfo(*picked).size() > kMaxWatermarkPngBytes) {
    _env.infoBar(InfoBarSeverity::Warning, QStringLiteral("PNG 大小不能超过 2MB"));
    co_return;
  }
  // The copy replaces the working file in one step, so a failure leaves the previous picture in place.
  std::optional<QString> failure = ensureWmDir();
  if (!failure) {
    AppFsResult<QByteArray> bytes = files.readFile(*picked);
    if (!bytes) failure = bytes.error().message();
    else if (AppFsResult<void> written = files.replaceFile(wmImageCachePath(), *bytes); !written)
      failure = written.error().message();
  }
  if (failure) {
    _env.infoBar(InfoBarSeverity::Warning, QStringLiteral("水印图复制失败"), *failure);
    co_return;
  }
  // Every pick lands on the same path, so a picture cached under it has to go, or the old one
  // could still be shown.
  if (_deps.evictImage) _deps.evictImage(wmImageCachePath());
  _settings.wmImagePath = wmImageCachePath();
  _settings.wmType = 1;
  // The path does not change from one pick to the next; the epoch does, which lets a new picture
  // be told from the old.
  ++_wmImageEpoch;
  Q_EMIT changed();
}

QCoro::Task<> WatermarkToolController::pickOutputDirectory() {
  const QPointer<WatermarkToolController> alive(this);
  const std::optional<QString> folder = co_await _env.pickers.pickFolder();
  if (!alive || !folder || folder->isEmpty()) co_return;
  _outputDir = folder;
  Q_EMIT changed();
}

// The disk is asked at the time of the call. exportAll() calls this once per photo, after the
// previous export has ended, so files written earlier in the same run are seen as well.
QString WatermarkToolController::allocateOutputPath(const QString& dir, const QString& fileName) const {
  return wmAllocateOutputPath(
      dir, fileName, [](const QString& path) { return AppFileSystem::current().exists(path); },
      _env.clock->now().toMSecsSinceEpoch());
}

// Answers the text for the first unmet condition, or none when the export may start. A text of
// blanks counts as empty, and a picture watermark needs its file to exist still.
std::optional<QString> WatermarkToolController::exportCheckFailure() const {
  if (_photos.isEmpty()) return QStringLiteral("请先添加图片");
  if (!_outputDir || _outputDir->isEmpty()) return QStringLiteral("请选择导出位置");
  if (!isFolder(_outputDir)) return QStringLiteral("导出目录不存在");
  if (_settings.wmType == 0 && _settings.wmText.trimmed().isEmpty()) return QStringLiteral("请输入水印文字");
  if (_settings.wmType != 0 &&
      (!_settings.wmImagePath || !AppFileSystem::current().isFile(*_settings.wmImagePath)))
    return QStringLiteral("请添加水印图");
  return std::nullopt;
}

QCoro::Task<> WatermarkToolController::exportAll() {
  if (const std::optional<QString> failure = exportCheckFailure()) {
    _env.infoBar(InfoBarSeverity::Error, *failure);
    co_return;
  }
  // Comes before the start event, which reports the _exportTotal set here.
  startExport();
  const qint64 startedMs = _env.clock->monotonicMs();
  _env.telemetry->track(QStringLiteral("watermark_task_start"), kWatermarkModule,
                        ptPropsFields({{QStringLiteral("photo_count"), _exportTotal}}));
  // The list cannot change during a run: its controls are disabled. The run's own copy keeps it safe anyway.
  const QStringList photos = _photos;
  for (int index = 0; index < photos.size(); ++index) {
    // Counts the photo now in work, so with four photos the display stands at 25 percent while the
    // first is still being exported.
    _exportDone = index + 1;
    _exportStatus = QStringLiteral("正在导出：") + ptFileName(photos.at(index));
    _exportPercent = double(_exportDone) / double(_exportTotal) * 100.0;
    Q_EMIT exportProgress();
    try {
      const QString output = allocateOutputPath(*_outputDir, ptFileName(photos.at(index)));
      // A path other than the plain one means the name was changed. The count is shown only when
      // no photo failed.
      if (output != QDir(*_outputDir).filePath(ptFileName(photos.at(index)))) ++_suffixedCount;
      co_await _deps.exportImage(photos.at(index), output, buildWmToolExportJson());
      ++_successCount;
    } catch (const std::exception& error) {
      // Only the latest error is kept, and finishExport() shows it beside the counts.
      _lastError = errorOwnText(error);
      qDebug().noquote() << QStringLiteral("watermark export ") + _lastError;
      ++_failCount;
    }
  }
  finishExport(startedMs);
  // After a failure the folder stays closed. It is tested again because it may have vanished
  // during the run.
  if (_failCount == 0 && isFolder(_outputDir)) co_await _env.openFolder(*_outputDir);
  _keeper.runEnded(*this);
}

// Also clears the counts and the error of the previous run, which finishExport() would otherwise
// report again.
void WatermarkToolController::startExport() {
  _exporting = true;
  _exportDone = 0;
  _exportTotal = int(_photos.size());
  _exportPercent = 0;
  _suffixedCount = _successCount = _failCount = 0;
  _lastError.clear();
  _exportStatus = QStringLiteral("准备导出…");
  Q_EMIT changed();
}

void WatermarkToolController::finishExport(qint64 startedMs) {
  _exporting = false;
  Q_EMIT changed();
  // The result is 1 even when photos failed; success_count and fail_count carry the difference.
  _env.telemetry->track(QStringLiteral("watermark_task_finish"), kWatermarkModule,
                        ptFinishFields(1, _env.clock->monotonicMs() - startedMs,
                                       QJsonObject{{QStringLiteral("input_count"), _exportTotal},
                                                   {QStringLiteral("success_count"), _successCount},
                                                   {QStringLiteral("fail_count"), _failCount}}));
  if (_failCount > 0) {
    _env.infoBar(InfoBarSeverity::Warning,
                 QStringLiteral("完成：成功 %1，失败 %2").arg(_successCount).arg(_failCount), _lastError);
    return;
  }
  const QString content =
      _suffixedCount > 0
          ? QStringLiteral("成功 %1 张（%2 个文件名已自动加后缀）").arg(_successCount).arg(_suffixedCount)
          : QStringLiteral("成功导出 %1 张").arg(_successCount);
  _env.infoBar(InfoBarSeverity::Success, {}, content);
}
