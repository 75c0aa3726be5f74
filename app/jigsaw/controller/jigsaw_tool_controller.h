// The state of one opening of the jigsaw and every operation on it. Each operation changes the state and
// then emits `changed` once; the views rebuild from `state()`. Work that waits (size reads, the SVG list and
// downloads, exports) runs on the UI thread; a late answer stores only into the photo entry or template it
// was asked for.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "bridge/records/cluster.h"
#include "bridge/records/image_tools.h"
#include "jigsaw/data/jigsaw_template.h"
#include "jigsaw/data/jigsaw_tool_state.h"
#include "jigsaw/service/jigsaw_export_frame.h"
#include "jigsaw/service/psd_template_service.h"
#include "utils/detached_tasks.h"

class AppClock;
class AppTelemetry;
class ViewUtil;

// The engine's input for one long image, its arguments in the engine's order.
struct JigsawLongExportRequest {
  std::vector<bridge::LongJigsawExportItem> items;
  uint32_t direction = 1;  // 1 vertical, 2 horizontal
  float border = 0;
  float spacing = 0;
  float shadow = 0;
  uint32_t backgroundArgb = 0;
  std::optional<uint32_t> baseSize;
  uint8_t quality = 95;
  bool chromaSubsampling = true;
  bool operator==(const JigsawLongExportRequest&) const = default;
};

// Called for each progress item of a long-image export; false cancels the stream.
using JigsawLongProgress = std::function<bool(const bridge::ClusterProgress&)>;

// What the controller reaches outside itself, each replaceable in tests.
struct JigsawToolDeps {
  // The pixel size of an image file (the engine's dimension read); throws on failure.
  std::function<QCoro::Task<bridge::ImageDimensions>(QString path)> readImageSize;
  // The cloud's SVG template list envelope.
  std::function<QCoro::Task<QJsonObject>()> fetchSvgTemplateList;
  // An SVG template's text, or why it could not be fetched.
  std::function<QCoro::Task<std::expected<QString, QString>>(QString url)> fetchSvgText;
  // The path to save under, the suggested name given; none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> pickSavePath;
  // A photo at full resolution with its EXIF orientation applied, or why it could not be read.
  std::function<std::expected<QImage, QString>(QString path)> decodeFullImage;
  // Bytes the system can still hand out; none when unknown.
  std::function<std::optional<qint64>()> availableMemoryBytes;
  // The PSD template folder, the engine's PSD reading and the PSD file dialog.
  JigsawPsdStoreDeps psdStore;
  // The engine's composition of a PSD jigsaw as PNG bytes; throws with the engine's text.
  std::function<QCoro::Task<QByteArray>(QString templatePath, std::vector<bridge::PsdJigsawPhotoItem> photos, int width,
                                        int height)>
      exportPsdPng;
  // Reads a long-image export's progress stream to its end; throws the job's error the stream ends with.
  std::function<QCoro::Task<>(JigsawLongExportRequest request, JigsawLongProgress onProgress)> streamLongJigsaw;
  // The finished long image's JPEG, taken from the engine; throws when it holds none.
  std::function<QCoro::Task<QByteArray>()> takeLongJigsawResult;
  ViewUtil* viewUtil = nullptr;
  AppTelemetry* telemetry = nullptr;
  std::shared_ptr<AppClock> clock;
};

class APP_EXPORT JigsawToolController : public QObject {
  Q_OBJECT

 public:
  explicit JigsawToolController(JigsawToolDeps deps, QObject* parent = nullptr);
  ~JigsawToolController() override;

  const JigsawToolState& state() const { return _state; }
  // The serial of photo entry i; it follows the entry through swaps and reorders.
  quint64 photoSerial(int index) const { return _serials.value(index); }
  // Starts loading the SVG template list and the PSD templates without waiting.
  void onInit();
  // Completes once every operation started without waiting has ended (tests and shutdown).
  bool drainStartedWork(std::chrono::milliseconds limit) { return _started.drain(limit); }

  // Photos.
  void addPhoto(const QString& path);
  void addPhotos(const QStringList& paths);
  void replacePhoto(int index, const QString& path);
  void removePhoto(int index);
  void flipPhotoHorizontal(int index);
  void flipPhotoVertical(int index);
  void swapPhotos(int fromIndex, int toIndex);
  void reorderPhotos(int oldIndex, int newIndex);
  // Stores a pan offset at the photo's position (appended when the list is shorter) and notifies.
  void setImageCellOffset(int index, QPointF offset);

  // Selection, hover and drag-swap.
  void changeIndex(int index);
  void updateHoveredCellIndex(std::optional<int> index);
  void startDragSwap(int index);
  void updateDragMousePosition(QPointF globalPosition);
  void endDragSwap();

  // Canvas and scale.
  void updateDragOffset(QPointF delta);
  void resetDragOffset();
  void resetAllImageCellOffsets();
  void changeScale(const std::optional<QString>& text);
  void applyAutoScale(double percent);
  // Asks the preview to fit the jigsaw into its view (the full-view button).
  void requestAutoScale();
  // The view changed its size: a jigsaw shown fitted to it is fitted again, its photos' places within their
  // cells kept; one the photographer zoomed or moved stays as it is.
  void refitToView();
  void setHandsFreeMode(bool on);
  // Sets both sides of the output size and notifies (the grid preview's default of 1200).
  void setJigsawSize(int width, int height);
  // A new output size from the size dialog: a long image's other side follows from its photos, grid pans
  // and SVG slots are rescaled with it.
  void updateJigsawSize(int width, int height);
  // What the size dialog's saving stores: the strip's cross size or the template size, then the size.
  void storeChosenSize(QSize size);

  // Kind, template and look.
  void changeJigsawType(int type);
  void changeLongImageType(int type);
  void selectTemplate(const JigsawTemplate& chosen);
  void changeBgColor(const QColor& colour);
  void changeShadowBlur(double value);
  void changeSpacing(double value);
  void changeBorderWidth(double value);

  // Export.
  QCoro::Task<> exportJigsaw();
  QCoro::Task<> exportJigsawFastGridPNG(int width, int height);
  QCoro::Task<> exportJigsawFastSvgPNG(int width, int height);
  QCoro::Task<> exportJigsawFastPsdPNG(int width, int height);
  QCoro::Task<> exportJigsawFastLongPNG();
  // Stops a running export at its next step: nothing is saved (the dialog closing during an export).
  void abandonExport();
  void updateExportProgress(const QString& text, double value);
  void resetExportProgress();
  // The dialog has shown a saved export (revealed the file, told the user): back to idle.
  void clearFinishedExport();

  // Asynchronous steps, public for the views and tests that await them.
  QCoro::Task<> prefetchImageSize(int index);
  QCoro::Task<> loadSvgTemplates();
  QCoro::Task<> ensureSvgParsed();

  // PSD templates.
  QCoro::Task<> loadPsdTemplates();
  QList<JigsawTemplate> buildPsdTemplates() const;
  QCoro::Task<> importPsdTemplate();
  QCoro::Task<> renamePsdTemplate(QString id, QString newName);
  QCoro::Task<> deletePsdTemplate(QString id);

  // The long image preview's real size: the output size, and the automatic base stored once.
  void updateLongImageRealSize(int realWidth, int realHeight, double baseSize);

 Q_SIGNALS:
  void changed();

 private:
  void notify() { Q_EMIT changed(); }
  void appendSideEntries();
  void multiplyOffsets(double factor);
  void selectFirstGridTemplateIfNone();
  void startWithoutWaiting(QCoro::Task<> task) { _started.keep(std::move(task)); }
  QCoro::Task<bool> savePngImage(QByteArray png);
  QCoro::Task<bool> saveImage(QByteArray bytes, QString suffix);
  QCoro::Task<bool> tryExportLongImageWithEngineJpeg();
  JigsawLongExportRequest longExportRequest() const;
  bool exportAbandoned() const { return _state.exportState == -1; }
  void selectPsdTemplateAfterListing(const std::optional<QString>& previousId);
  void showInfoBar(const QString& title, const QString& content);
  void rescaleGridOffsets(const GridLayout& layout, QSizeF from, QSizeF to);
  void rescaleSvgTemplate(double fx, double fy);
  JigsawExportFrame exportFrame(int width, int height) const;
  // Saves an encoded export; an empty encoding ends it, a failed one throws to the export's own handler.
  QCoro::Task<> finishPngExport(std::expected<QByteArray, QString> png);
  QCoro::Task<> runExportPath();
  void endExport();
  // False, with the reason logged and the export ended, when a W × H raster with `photoBytes` of decoded
  // photos would not fit in the memory the system can still give.
  bool rasterFits(int width, int height, qint64 photoBytes);

  JigsawToolDeps _deps;
  JigsawToolState _state;
  QList<quint64> _serials;
  quint64 _nextSerial = 1;
  // The fit asked for follows a change of the view's size, not a new jigsaw.
  bool _refitting = false;
  // Counts template selections, so an SVG parse result lands only on the selection it started for.
  quint64 _selection = 0;
  DetachedTasks _started;
  PsdTemplateService _psdStore;
};
