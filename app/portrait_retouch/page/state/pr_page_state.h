// The retouch page's state holder: the project's photos, the current photo with its adjustment state and
// undo history, the panel shown, crop mode, and the requests it sends to the preview. Every change that the
// screen must show ends with `changed`. Panel reports are ignored while the current photo's sidecar is read,
// so a change meant for the photo being left never lands in the new one's sidecar or history.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/data/pr_project.h"
#include "portrait_retouch/page/pr_crop_geometry.h"
#include "portrait_retouch/page/state/pr_compare_key.h"
#include "portrait_retouch/page/state/pr_crop_display_info.h"
#include "portrait_retouch/page/state/pr_export_plan.h"
#include "portrait_retouch/page/state/pr_page_feedback.h"
#include "portrait_retouch/page/state/pr_photo_selection.h"
#include "portrait_retouch/page/state/pr_sync_settings.h"
#include "portrait_retouch/service/pr_undo_redo_manager.h"
#include "portrait_retouch/page/pr_started_work.h"
#include "utils/app_clock.h"
#include "utils/drop_import_paths.h"
#include "utils/event_bus.h"
#include "utils/file_pickers.h"
#include "utils/photo_failures.h"

class AppDatabase;
class AppTelemetry;
class PrRetouchingService;
class PrImageRepository;
class PrPresetRepository;
class PrProjectRepository;
class SharedCompletion;

struct PrPageStateDeps {
  AppDatabase& database;  // outlives the state
  EventBus& events;       // likewise
  std::shared_ptr<AppClock> clock = systemAppClock();
  // Pixel size of a photo; throws when it cannot be read.
  std::function<QCoro::Task<PrPixelSize>(QString path)> imageDimensions{};
  // At import, after the size: throws when the photo's data stops inside the picture (a JPEG cut short), which
  // editing and export would refuse. None: no photo is checked.
  std::function<QCoro::Task<>(QString path)> checkDataComplete{};
  // Loads the retouch model pack; throws with the load's error.
  std::function<QCoro::Task<>()> ensurePack{};
  std::function<void()> releasePack{};
  std::function<QCoro::Task<>(QString cacheDir)> cleanupDiskCache{};
  std::function<void(const QString& title, const QString& content)> showError{};
  PrPageFeedback* feedback = nullptr;  // none: nothing is shown
  // The choosers of the add requests: several photos, or a folder whose photos are imported. A request
  // whose chooser is missing does nothing.
  FilePickers pickers{};
  // Stops the running export; none: there is nothing to stop.
  std::function<QCoro::Task<>()> cancelExport{};
  // When a photo was taken (EXIF date, else file time, else 0); none: read off the interface thread.
  std::function<QCoro::Task<std::int64_t>(QString path)> resolveShootTime{};
  // Reads a photo's sidecar; none: PrXmpUtil::load.
  std::function<QCoro::Task<PrAdjustStatePtr>(QString projectPath, std::int64_t imageId)> loadSidecar{};
  // The full-resolution renderings of the export and the thumbnails; none: neither runs.
  PrRetouchingService* retouch = nullptr;
  // Returns the engine's freed memory to the system; none: nothing is trimmed.
  std::function<QCoro::Task<>()> trimEngineMemory{};
  AppTelemetry* telemetry = nullptr;  // none: nothing is recorded
  // Debug lines of failed photos; none: qDebug.
  std::function<void(const QString& line)> debugLog{};
};

enum class PrPanel { Color = 0, Portrait = 1, Crop = 2 };

class APP_EXPORT PrPageState : public QObject {
  Q_OBJECT

 public:
  PrPageState(PrPageStateDeps deps, PrProject project, QObject* parent = nullptr);
  ~PrPageState() override;

  // Loads the photos, subscribes to the page's events and, after the first frame, loads the model pack.
  // `initialImportPaths` (the photos a new project was created with) are imported after the frame that
  // follows the first load.
  void start(QStringList initialImportPaths = {});
  // Unsubscribes, drops the undo histories, trims the cache folder and releases the model pack.
  void dispose();
  // Keeps work the page starts (an export with its dialogs) until it ends, past the page's own end.
  void keep(QCoro::Task<> task) { _start(std::move(task)); }
  // Completes once the work started without waiting has ended.
  QCoro::Task<> idle();

  const PrProject& project() const { return _project; }
  PrPresetRepository& presetRepository() const { return *_presets; }
  QString cacheDir() const;
  const std::vector<PrImage>& photos() const { return _photos; }
  int currentIndex() const { return _currentIndex; }
  std::optional<PrImage> currentPhoto() const;
  const std::set<int>& selectedIndices() const { return _selectedIndices; }
  const PrAdjustStatePtr& adjustState() const { return _adjustState; }
  bool xmpLoaded() const { return _xmpLoaded; }
  const std::set<std::int64_t>& editedImageIds() const { return _editedImageIds; }
  const std::map<std::int64_t, CropDisplayInfo>& cropDisplayInfos() const { return _cropDisplayInfos; }
  PrPanel currentPanel() const { return _currentPanel; }
  PrPixelSize imageSize() const { return _imageSize; }
  bool isBusy() const { return _isExporting || _isSyncing; }
  bool isExporting() const { return _isExporting; }
  // The colour and portrait panels take no input while busy or while the current sidecar is read.
  bool panelsDisabled() const { return isBusy() || !_xmpLoaded; }
  const PrUndoRedoManager& undoRedo() const { return _undoRedo; }

  void setExporting(bool exporting);
  void setSyncing(bool syncing);
  // Stops the running export and clears the busy flag once it has stopped.
  QCoro::Task<> cancelTask();

  // The panels' reports.
  void onColorStateChanged(PrAdjustStatePtr state);
  void onColorCommitted();
  void onPortraitStateChanged(PrAdjustStatePtr state);
  void onPortraitCommitted();

  void switchAdjustPanel(PrPanel panel);
  void undo();
  void redo();

  // Crop mode.
  void enterCropMode();
  void cancelCrop();
  void confirmCrop(const PrCropValues& crop);

  // Makes another photo current, selection untouched: the sidecar is read, then the preview is asked and
  // the project row remembers it.
  QCoro::Task<> makeCurrent(int index, std::set<int> selected);
  // The photo list's visible order (indices into photos()).
  void setVisibleOrder(std::vector<int> order);
  const std::optional<std::vector<int>>& visibleOrder() const { return _visibleOrder; }
  void setSelectedIndices(std::set<int> selected);
  QCoro::Task<> reloadPhotos();

  // Photo actions.
  void handlePhotoTap(int index, PrTapKeys keys);
  void selectAll();
  void clearNormalSelection();
  void onListFilterChanged();
  // Adds the photos not yet in the project, in the order given.
  QCoro::Task<> importPaths(QStringList paths);
  // Starts importing the accepted photos among dropped files and inside dropped folders.
  void importDropped(std::vector<DropItem> items);
  // Deletes the photos of `index`'s menu (the selection when it holds `index`) with their cached files.
  QCoro::Task<> deletePhotos(int index);
  // The compare key; true when the page took the key.
  bool onCompareKey(PrCompareKeyInput input);
  void releaseCompare();
  bool comparing() const { return _comparing; }

  // Export: the photos of a scope, and the export itself, true when it ran to its end (also when every
  // photo failed), false when it was cancelled or failed as a whole.
  std::vector<int> indicesForExportScope(PrExportScope scope) const;
  QCoro::Task<bool> doExport(PrExportJob job);
  // Drops the engine's preview sessions and trims its memory before full-resolution work.
  QCoro::Task<> prepareExportMemory();

  // Renders the thumbnails of the photos at the indices again, one after the other.
  QCoro::Task<> regenerateThumbnails(std::vector<int> indices);
  // Likewise for the photos with these ids; a photo no longer in the list is skipped.
  QCoro::Task<> regenerateThumbnailsOf(std::vector<std::int64_t> imageIds);
  const std::set<std::int64_t>& thumbnailBusyIds() const { return _thumbnailBusyIds; }

  // Copies the chosen parts of the current photo's state into the sidecars of the selected photos.
  QCoro::Task<> syncToSelected(PrSyncSettings settings);
  bool isSyncing() const { return _isSyncing; }

  // The preview request of the current moment.
  void emitPreviewUpdate(std::optional<std::int64_t> appliedPresetId = std::nullopt);

 Q_SIGNALS:
  void changed();

 private:
  struct SaveTurn;
  using HistoryStep = std::optional<PrAdjustStatePtr> (PrUndoRedoManager::*)(std::int64_t);

  bool _hasPhotos() const { return !_photos.empty(); }
  bool _previewWithinVisibleList() const;
  int _indexOfImageId(std::int64_t imageId) const;
  bool _acceptsPanelReport() const;
  void _setAdjustState(PrAdjustStatePtr state);
  void _pushHistory();
  void _stepHistory(HistoryStep step);
  void _updateCropDisplayInfo(std::int64_t imageId, const PrAdjustState& state);
  void _syncProjectState();
  void _start(QCoro::Task<> task);
  void _afterFrame(std::function<void()> action);
  void _onApplyPreset(const QVariant& payload);
  void _onResetAllEffects();
  void _onPhotosAppendRequest(const QVariant& payload);
  void _switchTo(PrSelection selection);
  void _info(InfoBarSeverity severity, const QString& title, const QString& content) const;
  // The photos of `paths` that can be read; the others go to `unreadable`, which outlives the call.
  QCoro::Task<QStringList> _readablePhotos(QStringList paths, std::vector<PhotoFailure>& unreadable);
  QCoro::Task<> _importPhotos(QStringList kept);
  QCoro::Task<> _deleteTargets(std::vector<PrImage> targets);
  void _startImport(QCoro::Task<> import);
  QCoro::Task<> _importDroppedItems(std::vector<DropItem> items);
  void _startShootBackfillFor(const std::vector<PrImage>& rows);
  bool _isShootBackfillCurrent(std::uint64_t generation) const {
    return _mounted && _shootBackfillGeneration == generation;
  }
  QCoro::Task<> _runShootBackfill(std::uint64_t generation, std::vector<PrImage> pending);
  QCoro::Task<std::int64_t> _resolveShootTime(QString path);
  QCoro::Task<> _pickFilesAndImport();
  QCoro::Task<> _pickFolderAndImport();

  QCoro::Task<> _loadPhotos();
  QCoro::Task<> _firstLoad(QStringList initialImportPaths);
  QCoro::Task<> _loadCurrentXmp();
  QCoro::Task<PrAdjustStatePtr> _loadSidecar(std::int64_t imageId);
  QCoro::Task<std::vector<PrAdjustStatePtr>> _loadSidecars(std::vector<std::int64_t> imageIds);
  QCoro::Task<> _loadCurrentImageDimensions();
  QCoro::Task<> _saveCurrentXmp();
  QCoro::Task<> _resetAll();
  QCoro::Task<> _loadAllCropDisplayInfo();
  QCoro::Task<> _ensureRetouchPack();
  QCoro::Task<> _writeProjectRow(PrProject row);
  // The debug line of a failure caught after a wait, when the page may be gone.
  static void _logFailure(const QPointer<PrPageState>& self, const QString& line);
  void _finishExportTelemetry(qint64 startedMs, int result, std::optional<QString> error, QJsonObject counts);
  void _publishExportProgress(double progress, const QString& message, bool isRunning);
  void _clearExporting();
  QCoro::Task<bool> _exportPhotos(const PrExportJob& job, qint64 startedMs);
  // None when written, else why not.
  QCoro::Task<std::optional<QString>> _exportOne(const PrImage& photo, const QString& outputPath,
                                                 const PrExportJob& job);
  QCoro::Task<> _regenerateThumbnail(const PrImage& photo);
  // The number of targets written, in order; a write that fails stops the loop with its message in `failure`.
  QCoro::Task<int> _writeSyncTargets(PrAdjustStatePtr source, const PrSyncSettings& settings,
                                     std::vector<std::int64_t> ids, std::optional<QString>& failure);

  PrPageStateDeps _deps;
  PrProject _project;
  std::unique_ptr<PrImageRepository> _images;
  std::unique_ptr<PrProjectRepository> _projects;
  std::unique_ptr<PrPresetRepository> _presets;
  bool _mounted = false;

  std::vector<PrImage> _photos;
  int _currentIndex = 0;
  std::set<int> _selectedIndices;
  std::optional<std::vector<int>> _visibleOrder;
  PrAdjustStatePtr _adjustState = PrAdjustState::initial();
  // Which photo's sidecar the state holds; a read that ends after another switch is dropped.
  std::uint64_t _xmpGeneration = 0;
  bool _xmpLoaded = false;
  std::set<std::int64_t> _editedImageIds;
  std::map<std::int64_t, CropDisplayInfo> _cropDisplayInfos;
  PrPanel _currentPanel = PrPanel::Portrait;
  PrPanel _panelBeforeCrop = PrPanel::Portrait;
  PrPixelSize _imageSize;
  bool _isExporting = false;
  bool _isSyncing = false;
  std::set<std::int64_t> _thumbnailBusyIds;
  bool _comparing = false;
  // Each fill-in of shoot times runs under one number; a newer one, or a reload, stops the older.
  std::uint64_t _shootBackfillGeneration = 0;
  PrUndoRedoManager _undoRedo;
  std::shared_ptr<SharedCompletion> _lastSave;

  std::vector<EventSubscription> _subscriptions;
  PrStartedWork _work{_deps.clock};
};
