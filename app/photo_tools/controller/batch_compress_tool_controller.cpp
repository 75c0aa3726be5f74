/*
 * Compresses a list of photos one after the other into one folder. runBatch checks the settings
 * and the folder, may ask about photos that would shrink far, and then goes through startRun,
 * compressOne for each file and finishRun. These share the counters, byte totals and last error:
 * startRun resets them, compressOne fills them and finishRun reports them. validateAndSyncFields
 * has to come first, as it turns the text fields into the limits the run uses and sets the limit
 * of the other mode to zero.
 */
#include "photo_tools/controller/batch_compress_tool_controller.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <exception>

#include "photo_tools/controller/pt_file_size_text.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/data/pt_shrink_estimate.h"
#include "service/error_format.h"

namespace {

const QString kCompressModule = QString::fromUtf8("batch_compress");

bool compressFolderExists(const std::optional<QString>& folder) { return folder && QFileInfo(*folder).isDir(); }

// The photos the question names at the most; the rest are counted.
constexpr int kFarShrinkLinesShown = 6;

// The closing line gives the total, not the remainder: with 8 lines, six are shown and the seventh
// says 8.
QString farShrinkQuestionText(const QStringList& lines, uint64_t targetBytes) {
  QStringList shown = lines.mid(0, kFarShrinkLinesShown);
  if (lines.size() > kFarShrinkLinesShown)
    shown << QString::fromUtf8("……等共 %1 张").arg(lines.size());
  // The two-argument arg fills both places in one pass, so a "%2" inside a file name is not taken
  // for a placeholder.
  return QString::fromUtf8("要压到 %1 以内，以下照片的长宽需缩小到原来的一半以下：\n%2\n\n仍要按此体积压缩吗？")
      .arg(ptFileSizeText(targetBytes), shown.join(QLatin1Char('\n')));
}

}  // namespace

BatchCompressToolController::BatchCompressToolController(PtToolEnv env, PtCompressCall compress)
    : _env(std::move(env)), _compress(std::move(compress)) {}

void BatchCompressToolController::addFiles(const QStringList& paths) {
  // Duplicates are kept: a path added twice is listed and compressed twice.
  for (const QString& path : paths)
    if (ptIsAcceptedPhoto(path)) _files.append(path);
  Q_EMIT changed();
}

void BatchCompressToolController::removeAt(int index) {
  if (index < 0 || index >= _files.size()) return;
  _files.removeAt(index);
  Q_EMIT changed();
}

// Mode 0 limits the long edge, mode 1 the file size. The limits themselves change only when
// validateAndSyncFields runs.
void BatchCompressToolController::setCompressMode(int mode) {
  if ((mode != 0 && mode != 1) || mode == _compressMode) return;
  _compressMode = mode;
  Q_EMIT changed();
}

// Unit 0 reads the target text as kilobytes; unit 1 multiplies it by 1024.
void BatchCompressToolController::setTargetSizeUnit(int unit) {
  if ((unit != 0 && unit != 1) || unit == _targetSizeUnit) return;
  _targetSizeUnit = unit;
  Q_EMIT changed();
}

void BatchCompressToolController::setQuality(int quality) {
  _quality = std::clamp(quality, 1, 100);
  Q_EMIT changed();
}

void BatchCompressToolController::setOutputDir(const QString& folder) {
  _outputDir = folder;
  Q_EMIT changed();
}

QCoro::Task<> BatchCompressToolController::pickOutputDirectory() {
  const std::optional<QString> folder = co_await _env.pickers.pickFolder();
  // A dismissed picker keeps the folder chosen before.
  if (folder && !folder->isEmpty()) setOutputDir(*folder);
}

QCoro::Task<> BatchCompressToolController::pickImages() {
  const QStringList picked = co_await _env.pickers.pickFiles(ptJpgPngGroup());
  if (!picked.isEmpty()) addFiles(picked);
}

// -1 can serve as the error mark because valid results start at 1. " 250 " gives 250, while "0",
// "12.5" and a number too long for 64 bits give -1.
std::optional<qint64> BatchCompressToolController::parseOptionalPositive(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 value = trimmed.toLongLong(&ok);
  if (!ok || value < 1) return -1;
  return value;
}

bool BatchCompressToolController::validateAndSyncFields() {
  const std::optional<qint64> longEdge = parseOptionalPositive(_longEdgeText);
  // Only the field of the current mode can refuse the run; a bad text in the other one is ignored.
  if (_compressMode == 0 && longEdge == -1) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("最大边必须大于 0"));
    return false;
  }
  const std::optional<qint64> targetSize = parseOptionalPositive(_targetSizeText);
  if (_compressMode == 1 && targetSize == -1) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("目标体积必须大于 0"));
    return false;
  }
  if (_compressMode == 1) {
    // Otherwise a long edge left from an earlier check in the other mode would still be passed to
    // the compress call.
    _maxLongEdge = 0;
    const qint64 kb = targetSize.value_or(0) * (_targetSizeUnit == 1 ? 1024 : 1);
    // Too large a target is lowered without a message: 2000 in unit 1 is 2048000 KB and becomes
    // 1048576. An empty text counts as 0 and is refused below.
    _targetSizeKb = static_cast<int>(std::clamp<qint64>(kb, 0, kMaxTargetSizeKb));
    if (_targetSizeKb < 1) {
      _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("按体积模式下，需要填写目标体积"));
      return false;
    }
  } else {
    // An entry of 40000 is lowered to 32000; an empty text becomes 0 and is refused below.
    _maxLongEdge = static_cast<int>(std::clamp<qint64>(longEdge.value_or(0), 0, kMaxLongEdge));
    if (_maxLongEdge == 0) {
      _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("按尺寸模式下，长边需要填写"));
      return false;
    }
    _targetSizeKb = 0;
  }
  _quality = std::clamp(_quality, 1, 100);
  return true;
}

QCoro::Task<> BatchCompressToolController::runBatch() {
  if (!validateAndSyncFields()) co_return;
  if (_files.isEmpty()) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("请先添加 JPG / PNG 图片"));
    co_return;
  }
  if (!_outputDir || _outputDir->isEmpty()) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("请选择输出目录"));
    co_return;
  }
  if (!compressFolderExists(_outputDir)) {
    _env.infoBar(InfoBarSeverity::Error, QString::fromUtf8("输出目录不存在"));
    co_return;
  }
  // 500 KB becomes 512000 bytes. Zero means no target, for which farShrinkLines returns nothing
  // and no question is asked.
  const uint64_t targetBytes = _targetSizeKb >= 1 ? static_cast<uint64_t>(_targetSizeKb) * 1024 : 0;
  if (const QStringList far = farShrinkLines(targetBytes); !far.isEmpty() && _askFarShrink) {
    // _running is still false while the question is open, so release does not hold the controller
    // for a run. The pointer tells after the answer whether it still exists.
    const QPointer<BatchCompressToolController> alive(this);
    QCoro::Task<bool> asking = _askFarShrink(QString::fromUtf8("部分照片将被大幅缩小"), farShrinkQuestionText(far, targetBytes));
    const bool goOn = co_await asking;
    if (!alive || !goOn) co_return;
  }
  const qint64 startedMs = startRun();
  // The list cannot change during a run: its controls are disabled.
  for (int index = 0; index < _files.size(); ++index) co_await compressOne(index, targetBytes);
  finishRun(startedMs);
  // The folder is checked again because it may have vanished during the run.
  if (_successCount > 0 && compressFolderExists(_outputDir)) co_await _env.openFolder(*_outputDir);
  // Stays last, with no member used after it: a controller released during the run is kept only
  // until the run has ended.
  _keeper.runEnded(*this);
}

QStringList BatchCompressToolController::farShrinkLines(uint64_t targetBytes) const {
  QStringList lines;
  if (targetBytes == 0) return lines;
  for (const QString& path : _files) {
    const QSize pixels = QImageReader(path).size();  // the header only
    // The file's extension decides this, not its content.
    const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    if (const std::optional<QSize> to = ptFarShrinkEstimate(pixels, QFileInfo(path).size(), png, targetBytes))
      lines << ptFarShrinkLine(ptFileName(path), pixels, *to);
  }
  return lines;
}

QCoro::Task<> BatchCompressToolController::compressOne(int index, uint64_t targetBytes) {
  const QString path = _files.at(index);
  _currentIndex = index + 1;
  _currentFileName = ptFileName(path);
  _statusText = QString::fromUtf8("正在处理：") + _currentFileName;
  Q_EMIT changed();
  // The name is filled in last, so percent signs in it are not replaced.
  const QString done = QString::fromUtf8("第 %1 张完成：%2").arg(index + 1).arg(_currentFileName);
  try {
    const bridge::BatchCompressResult result =
        co_await _compress(path, *_outputDir, static_cast<uint32_t>(_maxLongEdge), 0,
                           static_cast<uint8_t>(_quality), targetBytes);
    // A failure can come as a result without success or as an exception; both are counted, and the
    // batch goes on with the next photo.
    if (result.success) {
      ++_successCount;
      // Only successes add to the totals, so before and after describe the same photos.
      _bytesBefore += result.input_bytes;
      _bytesAfter += result.output_bytes;
      const QString note =
          result.message.empty() ? QString() : QString::fromUtf8("，") + QString::fromStdString(result.message);
      // arg applies to the literal alone, not to the file name already inside done.
      _statusText = done + QString::fromUtf8("（成功，%1 → %2%3）")
                               .arg(ptFileSizeText(result.input_bytes), ptFileSizeText(result.output_bytes), note);
      // A photo that misses the target size still counts as a success and is only logged.
      if (_targetSizeKb > 0 && !result.target_met)
        qDebug().noquote() << QString::fromUtf8("未达目标体积: ") + path + QString::fromUtf8(" -> ") +
                                  QString::fromStdString(result.output_path.value_or(std::string())) +
                                  QString::fromUtf8(" ") + QString::number(result.output_bytes);
    } else {
      ++_failCount;
      _lastError = QString::fromStdString(result.message);
      _statusText = done + QString::fromUtf8("（失败）");
    }
  } catch (const std::exception& error) {
    ++_failCount;
    _lastError = errorOwnText(error);
    qDebug().noquote() << QString::fromUtf8("compress ") + *_lastError;
    _statusText = done + QString::fromUtf8("（失败）");
  }
  // A percentage that failed photos advance too: the third of 8 gives 37.5. runBatch has ruled out
  // an empty list.
  _progress = static_cast<double>(index + 1) / static_cast<double>(_files.size()) * 100.0;
  Q_EMIT changed();
}

qint64 BatchCompressToolController::startRun() {
  // Set before the signal, so that listeners already see the run as started and a release from
  // here on keeps the controller.
  _running = true;
  _successCount = _failCount = _currentIndex = 0;
  _bytesBefore = _bytesAfter = 0;
  _lastError.reset();
  _progress = 0;
  _currentFileName.clear();
  _statusText = QString::fromUtf8("准备开始...");
  Q_EMIT changed();
  _env.telemetry->track(QString::fromUtf8("batch_compress_task_start"), kCompressModule,
                        ptPropsFields({{QString::fromUtf8("photo_count"), _files.size()}}));
  return _env.clock->monotonicMs();
}

void BatchCompressToolController::finishRun(qint64 startedMs) {
  _running = false;
  _currentFileName.clear();
  Q_EMIT changed();
  _env.telemetry->track(QString::fromUtf8("batch_compress_task_finish"), kCompressModule,
                        ptFinishFields(1, _env.clock->monotonicMs() - startedMs,
                                       QJsonObject{{QString::fromUtf8("input_count"), _files.size()},
                                                   {QString::fromUtf8("success_count"), _successCount},
                                                   {QString::fromUtf8("fail_count"), _failCount}}));
  const QString sizes = QString::fromUtf8("共 %1 → %2").arg(ptFileSizeText(_bytesBefore), ptFileSizeText(_bytesAfter));
  if (_failCount > 0) {
    // Only the reason of the last failure is shown, however many photos failed.
    const QString reason = _lastError.value_or(QString());
    _env.infoBar(InfoBarSeverity::Warning,
                 QString::fromUtf8("完成：成功 %1，失败 %2").arg(_successCount).arg(_failCount),
                 _successCount > 0 ? sizes + QLatin1Char('\n') + reason : reason);
  } else {
    _env.infoBar(InfoBarSeverity::Success, {},
                 QString::fromUtf8("完成：成功 %1 张，%2").arg(_successCount).arg(sizes));
  }
}
