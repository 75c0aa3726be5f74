// One open smart pick project: the project row and its photos (reloaded one reload after another, a reload
// asked for while another waits joining it; a pick's stored result reloads only the rows it changed), the
// grid's display options, imports from the file dialog, a folder or a drop, the pick session (start, stop,
// re-run, changed detection settings) over the analysis run, and manual marks. Views rebuild on `changed`.
// Each pick loop carries a run number: a loop that a stop or re-run has taken over starts nothing more and
// its late answers are dropped. Released while a loop runs, the controller stays until the loop has ended,
// so the session still completes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "routes/service_registry.h"
#include "smart_pick/controller/sp_display_options.h"
#include "smart_pick/data/sp_project.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

class AppDatabase;
class SharedCompletion;
class SpAnalysisEngine;
class SpImageRepository;
class SpProjectRepository;
class SpSmartPickAnalysisService;

// The view a session operation was started from: info bars go there, and only while it is mounted.
class APP_EXPORT SpDetailContext {
 public:
  virtual ~SpDetailContext();
  virtual bool isMounted() const = 0;
  virtual void showInfoBar(const InfoBarOptions& options) = 0;
};

struct SpProjectDetailDeps {
  SpProject project;
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  SpAnalysisEngine& engine;
  // The engine's dimensions of an image file; throws when it cannot read them.
  std::function<QCoro::Task<bridge::ImageDimensions>(QString path)> imageDimensions;
  // The app's root navigation context, for a re-run whose view has gone.
  std::shared_ptr<SpDetailContext> rootContext;
  // The system's dialogs: several files of one labelled type group (nothing when cancelled), a folder.
  std::function<QStringList(const QString& groupLabel, const QStringList& extensions)> openFiles{};
  std::function<QString()> chooseFolder{};
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::function<void(const QString&)> debugLog{};  // none: the debug log
  // The status read of one imported file (its size; none when it does not exist); none: the file system's.
  std::function<std::optional<qint64>(const QString& path)> fileSize{};
};

class APP_EXPORT SpProjectDetailController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  static constexpr qint64 kImportSettleMs = 100;
  static constexpr qint64 kLoopWaitMs = 180000;

  explicit SpProjectDetailController(SpProjectDetailDeps deps, QObject* parent = nullptr);
  ~SpProjectDetailController() override;

  static QString tagFor(std::int64_t projectId) { return spDetailControllerTag(projectId); }

  // Listens for "sp_project_updated" of this project and loads once the event loop turns.
  void onInit() override;
  void onClose() override;
  void release(std::unique_ptr<RegisteredController> self) override;

  const SpProject& project() const { return _project; }
  const std::vector<SpImage>& images() const { return _images; }
  bool loading() const { return _loading; }
  const SpDisplayOptions& display() const { return _display; }
  bool pickRunning() const { return _pickRun != nullptr; }

  // `images` itself for the filter all, else the matching photos (valid until the next call or reload).
  const std::vector<SpImage>& displayImages() const;
  std::int64_t filterPhotoCount(SpPhotoFilterKind kind) const { return spFilterPhotoCount(_images, kind); }
  std::int64_t pickDoneCount() const { return spPickDoneCount(_images); }
  double gridThumbnailSliderT() const { return _display.gridThumbnailSliderT(); }

  void setFilterKind(SpPhotoFilterKind kind);
  void setPickListLayout(int value);
  void setPickThumbFit(int value);
  void setPickShowPhotoInfo(int value);
  void setGridThumbnailFromSliderT(double t);

  QCoro::Task<> initData();
  // Completes after a reload that started after the call; reports that reload's failure.
  QCoro::Task<> refreshProject();
  // The same for a change to these photos' rows only: the reload reads the project row and those photos
  // and replaces them in place (a photo the list does not hold yet makes it a whole reload).
  QCoro::Task<> refreshImages(std::vector<std::int64_t> imageIds);

  QCoro::Task<> selectPhotos();
  QCoro::Task<> selectFolder();
  QCoro::Task<> importFromDroppedImagePaths(QStringList paths);
  QCoro::Task<> importFromFolder(QString directory);
  QCoro::Task<> importImages(QStringList files);
  // The import overlay's cancel: releases the overlay at once; reads started finish, nothing is stored.
  void cancelImport();
  // Completes once the dimensions read after the last import have been stored.
  QCoro::Task<> dimensionsFilled();

  QCoro::Task<> startSmartPick(std::shared_ptr<SpDetailContext> context);
  QCoro::Task<> stopSmartPick();
  QCoro::Task<> reanalyzeSmartPick(std::shared_ptr<SpDetailContext> context);
  QCoro::Task<> applyDetectionSettingsAndReanalyze(std::shared_ptr<SpDetailContext> context,
                                                   SpSmartPickSettings settings);
  // Completes when the pick loop in progress (none: at once) has ended.
  QCoro::Task<> pickLoopEnded();

  QCoro::Task<> setManualFlagFromMenu(std::int64_t imageId, SpPhotoFilterKind kind, bool value);

  // Copies the photos into a new folder named after the project inside the destination (with companions
  // of the same stem from the companion folder when asked); messages go to the context while mounted.
  QCoro::Task<> exportPhotosWithOptions(std::shared_ptr<SpDetailContext> context, QString destination,
                                        bool companions, std::vector<SpImage> photos,
                                        std::optional<QString> companionFolder);

 Q_SIGNALS:
  void changed();

 private:
  struct Shared;

  // What the reload waiting to start reads: everything, or the project row and these photos.
  struct ReloadScope {
    bool whole = false;
    std::vector<std::int64_t> imageIds{};
  };

  QCoro::Task<> _queueReload(ReloadScope scope);
  QCoro::Task<> _pumpReloads();
  QCoro::Task<> _refreshProjectCore(ReloadScope scope);
  // Replaces the reloaded rows in `_images`; false when one of them is not in the list (then nothing changed).
  bool _replaceImageRows(const std::vector<std::int64_t>& asked, std::vector<SpImage> rows);
  QCoro::Task<> _tryFinalizePickSessionIfAllDone();
  QCoro::Task<> _afterSessionChange();
  QCoro::Task<> _fillMissingDimensions();
  // Photos to pick and the models ready (else the view's warning).
  QCoro::Task<bool> _readyToStart(std::shared_ptr<SpDetailContext> context);
  // Raises the stop, retires the loop's run number and waits for the loop (at most kLoopWaitMs); false
  // when the controller went meanwhile.
  QCoro::Task<bool> _takeOverPickLoop();
  // After `resetting`: the session running, the reload and its notice, then the loop.
  QCoro::Task<> _beginSession(QCoro::Task<> resetting, std::shared_ptr<SpDetailContext> context);
  void _startPickLoop(std::shared_ptr<SpDetailContext> context);
  QCoro::Task<> _runPickLoop(std::shared_ptr<SpDetailContext> context, std::uint64_t runNumber,
                             std::shared_ptr<SharedCompletion> ended);
  QCoro::Task<std::optional<QString>> _enginesNotReady(const std::shared_ptr<SpDetailContext>& context);
  void _keep(QCoro::Task<> task);
  void _notify() { Q_EMIT changed(); }
  void _emitUpdated();

  std::shared_ptr<Shared> _shared;
  SpProject _project;
  std::vector<SpImage> _images;
  mutable std::vector<SpImage> _shown;
  bool _loading = true;
  SpDisplayOptions _display;
  bool _importCancelled = false;
  bool _pickStopRequested = false;
  std::uint64_t _runNumber = 0;
  std::shared_ptr<SharedCompletion> _pickRun;
  std::shared_ptr<SharedCompletion> _queuedReload;
  ReloadScope _queuedScope;
  bool _reloadRunning = false;
  std::shared_ptr<SharedCompletion> _dimensionsFilled;
  EventSubscription _updated;
  std::unique_ptr<AppTimer> _initTimer;
  std::vector<QCoro::Task<>> _detached;
};
