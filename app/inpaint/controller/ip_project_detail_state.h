// The state of the open inpaint editor without its widgets: the project's photos with their strokes, the
// model's readiness (check, download, preload), imports without duplicates, the current photo and its
// measuring, committed strokes saved 300 ms after the last change, undo, redo and clearing against the
// repaired preview, repaired previews reused from memory (ten photos) or from their files, removal, and
// closing. The repair runs and the export work on the same state (ip_project_detail_runs.cpp).
//
// Everything runs on the UI thread. Each step that continues after a wait checks that the page is still
// shown; a preview read for one photo is never attached to another.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <bridge/records/image_tools.h>
#include <bridge/records/inpaint.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "inpaint/controller/ip_image_edit_state.h"
#include "inpaint/data/ip_project.h"
#include "service/ai_model/missing_model_files.h"
#include "utils/app_clock.h"
#include "utils/drop_import_paths.h"
#include "utils/file_pickers.h"
#include "utils/preview_memory_lru.h"

class AppTelemetry;
class EventBus;
class InpaintService;
class IpEditWrites;
class IpImageRepository;
class IpProjectRepository;

// What the state asks of its page.
class APP_EXPORT IpDetailView {
 public:
  enum class Severity { Success, Warning, Error };

  virtual ~IpDetailView() = default;
  virtual bool isMounted() const = 0;
  virtual qreal devicePixelRatio() const = 0;
  virtual void showInfoBar(Severity severity, const QString& title, const QString& content) = 0;
  // The loading overlay with a progress bar: the message, a blank, done "/" total; one hold per call,
  // given back by endProgress.
  virtual std::function<void(int done, int total)> beginProgress(const QString& message) = 0;
  virtual void endProgress() = 0;
  // The confirmation dialog with its default buttons; true when confirmed.
  virtual QCoro::Task<bool> confirm(QString title, QString content) = 0;
  // The modal download dialog of the missing files; true when it closed after downloading them.
  virtual QCoro::Task<bool> downloadModels(QString featureTitle, MissingModelFiles missing) = 0;
  virtual QCoro::Task<> openFolder(QString folder) = 0;
  // Something the page shows changed.
  virtual void stateChanged() = 0;
  // After the next frame: the photo list shows the index.
  virtual void scrollPhotoListTo(int index) = 0;
  // The page leaves the root navigator.
  virtual void popPage() = 0;
  // The held bracket key's brush-size repeat ends.
  virtual void stopBrushRepeat() = 0;
};

struct IpProjectDetailDeps {
  IpDetailView& view;
  IpProject project;
  std::shared_ptr<IpProjectRepository> projects;
  std::shared_ptr<IpImageRepository> images;
  InpaintService& service;  // these three outlive the state
  EventBus& events;
  AppTelemetry& telemetry;
  FilePickers pickers{};
  std::shared_ptr<AppClock> clock = systemAppClock();
};

class APP_EXPORT IpProjectDetailState {
 public:
  static constexpr qint64 kSaveDelayMs = 300;
  static constexpr int kProgressFrom = 12;  // new photos from which an import shows its overlay
  static constexpr int kYieldEvery = 24;    // photos between two yields to the event loop
  static constexpr int kTelemetryErrorLimit = 200;
  static constexpr const char* kExportFolderName = "修复结果";

  // `initialImportPaths`: imported as soon as the model is ready.
  IpProjectDetailState(IpProjectDetailDeps deps, QStringList initialImportPaths = {});
  ~IpProjectDetailState();
  IpProjectDetailState(const IpProjectDetailState&) = delete;
  IpProjectDetailState& operator=(const IpProjectDetailState&) = delete;

  // Loads the photos, checks the model, then imports the paths handed over; not awaited by the page.
  QCoro::Task<> bootstrap();
  // The page has gone: runs stop at their next check, nothing more is saved or shown, the engine's model is
  // given back.
  void dispose();

  const IpProject& project() const { return _deps.project; }
  const std::vector<IpImageEditState>& images() const { return _images; }
  int currentIndex() const { return _currentIndex; }
  const IpImageEditState* current() const;
  bool loadingImages() const { return _loadingImages; }
  bool checkingModel() const { return _checkingModel; }
  bool modelReady() const { return _modelReady; }
  bool isRepairing() const { return _isRepairing; }
  bool isBatchRepairing() const { return _isBatchRepairing; }
  bool isExporting() const { return _isExporting; }
  bool anyRunActive() const { return _isRepairing || _isBatchRepairing || _isExporting; }
  bool cancelRequested() const { return _cancelRequested; }
  const std::optional<QImage>& repairedPreview() const { return _repairedPreview; }
  const std::optional<QStringList>& pendingImportPaths() const { return _pendingImportPaths; }
  const std::optional<QString>& exportDir() const { return _exportDir; }
  std::vector<std::int64_t> cachedPreviewIds() const;  // least recently used first
  // Grows with every change the page is told of: what is drawn from the state may be cached until it moves.
  std::uint64_t revision() const { return _revision; }

  // The canvas's view flags and brush.
  bool showOriginal() const { return _showOriginal; }
  void setShowOriginal(bool shown);
  // True once after something asked the canvas to fit the photo.
  bool takeFitRequest();
  // The toolbar's fit button.
  void requestFit() {
    _fitRequested = true;
    changed();
  }
  double brushRatio() const { return _brushRatio; }
  void setBrushRatio(double ratio) { _brushRatio = ratio; }

  // The stroke being drawn (the canvas's), in display units.
  const std::optional<IpStroke>& currentStroke() const { return _currentStroke; }
  void beginStroke(IpStroke stroke);
  // Grows with every stroke begun.
  std::uint64_t strokeGeneration() const { return _strokeGeneration; }
  void extendStroke(QPointF point);
  void cancelStroke();

  // Model readiness.
  QCoro::Task<> initModels();
  QCoro::Task<bool> checkModelsComplete();
  QCoro::Task<> preloadModel();
  QCoro::Task<> onDownloadModelPressed();
  QCoro::Task<bool> downloadMissingModels();
  QCoro::Task<> tryPendingInitialImport();

  // Import.
  QCoro::Task<> addFilesViaDialog();
  QCoro::Task<> handleDesktopDropImport(std::vector<DropItem> items);
  QCoro::Task<> importPaths(QStringList paths);

  // Selection, measuring, previews.
  QCoro::Task<> loadImages();
  void selectImage(int index);
  void syncProjectState();
  QCoro::Task<std::expected<bridge::ImageDimensions, QString>> readImportedSize(QString path);
  QCoro::Task<> ensureCurrentDimensions();
  QCoro::Task<bool> ensureDimensionsForImage(std::int64_t imageId);
  QCoro::Task<> tryApplyCachedPreviewForCurrent();
  static std::optional<IpCachedPreview> decodeJpegToCachedPreview(const QByteArray& bytes);
  void storeCachedPreview(std::int64_t imageId, IpCachedPreview preview);

  // Strokes and saving.
  void commitCurrentStrokeIfAny();
  void scheduleSaveCurrent();
  QCoro::Task<> flushSaveCurrent(bool invalidatePreview = false);
  static IpImageEditData editDataFromState(const IpImageEditState& state, double pixelRatio);

  // Editing.
  void undo();
  QCoro::Task<> saveAndRepairAgain(std::int64_t imageId);
  void redo();
  void clearMask();
  QCoro::Task<> removeImage(int index);
  QCoro::Task<> tryClose();
  // The canvas lost the keyboard focus.
  void onFocusLost();

  // Repairs and export (ip_project_detail_runs.cpp).
  bool hasMaskForImage(const IpImageEditState& state) const;
  bool hasMask() const;
  bool previewUpToDateFor(const IpImageEditState& state) const;
  bool previewCacheValidFor(const IpImageEditState& state) const;
  bool imageNeedsInpaint(const IpImageEditState& state) const;
  int countPhotosPendingInpaint() const;
  bool canRunSingleInpaint() const;
  bool canRunBatchInpaint() const;
  bool canExport() const;
  std::vector<bridge::InpaintStroke> buildEngineStrokesFor(const IpImageEditState& state) const;
  QCoro::Task<> runInpaint();
  QCoro::Task<bool> applyPreviewFromBytes(std::int64_t imageId, QByteArray bytes);
  QCoro::Task<> onBatchRepairPressed();
  QCoro::Task<> runBatchInpaint();
  QCoro::Task<> startExport();
  QCoro::Task<> batchSave();

  // Keeps work started without a caller (a key's repair) until it ends; idle waits for it.
  void keep(QCoro::Task<> task) { spawn(std::move(task)); }
  // Waits for the saves and runs started without a caller (tests and closing).
  QCoro::Task<> idle();

 private:
  struct ProgressHold;

  // A run goes on: not cancelled, the page shown (ask only while the state lives).
  bool runContinues() const;
  IpImageEditState* find(std::int64_t imageId);
  IpImageEditState* mutableCurrent();
  std::optional<std::int64_t> currentId() const;
  void changed();
  void warn(const QString& text);
  void emitEvent(const char* event);
  void spawn(QCoro::Task<> task);
  void attachCachedPreview(const IpCachedPreview& preview);
  void detachCurrentPreview();
  QCoro::Task<> persistImageEdit(std::int64_t imageId, bool invalidate);
  QCoro::Task<> writeProjectState(IpProjectChanges changes);
  // None when written, else why not.
  QCoro::Task<std::optional<QString>> exportPhoto(std::int64_t imageId, QString outputPath);
  void endProgressHold();

  IpProjectDetailDeps _deps;
  IpDetailView* _view;  // the deps' view until disposed
  std::shared_ptr<bool> _alive;
  std::vector<IpImageEditState> _images;
  int _currentIndex = 0;
  std::optional<IpStroke> _currentStroke;
  double _brushRatio = IpProject::kDefaultBrushRatio;
  bool _loadingImages = true;
  bool _checkingModel = false;
  bool _modelReady = false;
  bool _isRepairing = false;
  bool _isBatchRepairing = false;
  bool _isExporting = false;
  bool _cancelRequested = false;
  bool _showOriginal = false;
  bool _fitRequested = false;
  std::unique_ptr<AppTimer> _saveTimer;
  std::optional<QImage> _repairedPreview;
  PreviewMemoryLru<IpCachedPreview> _previewMemoryLru;
  std::shared_ptr<IpEditWrites> _writes;
  std::optional<QStringList> _pendingImportPaths;
  std::optional<QString> _exportDir;
  int _progressHolds = 0;
  std::uint64_t _revision = 0;
  std::uint64_t _strokeGeneration = 0;
  std::vector<QCoro::Task<>> _pending;
};
