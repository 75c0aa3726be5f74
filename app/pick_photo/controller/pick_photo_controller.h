// The controller of one project's pick page: the photo list in memory, kept in step with the photo folder,
// the database and the browsers picking remotely; the optional pre-retouch of every photo; the marks, the
// pick phase, the filters, the grid's display values and the chosen packages. `changed` tells the page of
// every change it must show. Photos live at stable addresses until they leave the list.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "app_export.h"
#include "pick_photo/controller/pp_folder_watch.h"
#include "pick_photo/controller/pp_pick_seams.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/data/pp_project.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/data/pp_upsell_packages.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/running_work.h"

class AppDatabase;
class AppTelemetry;
class DecodedImageCache;
class DetachedTasks;
class QWidget;
class ViewUtil;
struct PpPickRemoteSyncPayload;

struct PickPhotoControllerDeps {
  AppDatabase& database;  // all of these outlive the controller
  EventBus& events;
  ViewUtil& viewUtil;
  AppTelemetry& telemetry;
  PpPhotoSizes& sizes;
  PpPreRetouch& preRetouch;
  PpFolderWatcher& watcher;
  PpPickServerNotices& server;
  DecodedImageCache* imageCache = nullptr;  // the app-wide decoded photos; none: nothing to evict
  // Where a closed page's remaining work is kept, so that a quit lets it end before the services go; none:
  // the controller keeps itself until its work has ended.
  DetachedTasks* detachedTasks = nullptr;
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::uint64_t shuffleSeed = std::random_device{}();
  // Asks a yes-or-no question over the context; none: the app's confirmation dialog.
  std::function<QCoro::Task<bool>(QWidget* context, QString title, QString content)> ask{};
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

class APP_EXPORT PickPhotoController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  using Photos = std::vector<std::unique_ptr<LocalPhoto>>;
  static constexpr int kMinThumbnailSize = 200;
  static constexpr int kMaxThumbnailSize = 600;

  PickPhotoController(PickPhotoControllerDeps deps, PpProject project,
                      std::optional<QSet<QString>> pickOnlyNormalizedPaths = std::nullopt, QObject* parent = nullptr);
  ~PickPhotoController() override;

  // Starts the page's work (loading or the first scan, the folder watch, the pre-retouch) without waiting.
  void onInit() override;
  // Stops listening and watching, recounts the project and tells the project list.
  void onClose() override;
  // A closed page's scan, import or store goes on to its end; the controller is deleted after it.
  void release(std::unique_ptr<RegisteredController> self) override;
  // Completes once the work started without waiting has ended.
  QCoro::Task<> idle();
  bool hasPendingWork() const { return !_pending.empty(); }
  // Some step, awaited here or by the page, is still under way.
  bool hasRunningWork() const { return !_work.isIdle(); }

  // Adds the dropped photos that the project does not hold yet, under the loading overlay.
  QCoro::Task<> importDroppedPaths(QStringList paths);
  QCoro::Task<> reloadFromDatabase();
  // Pin-first and random order of the settings; natural file-name order otherwise. Notifies.
  void applyPhotoListOrdering();

  // Marks (Part of the page's operations): each is stored, moves the phase by the pick rule and reaches the
  // browsers. `check` returns false when no photo of the list has the photo's path.
  QCoro::Task<bool> check(LocalPhoto& photo);
  QCoro::Task<> checkWithPickPhaseGuard(QWidget* context, LocalPhoto& photo);
  QCoro::Task<> updateStars(LocalPhoto& photo, std::int64_t stars);
  QCoro::Task<> updateFlag(LocalPhoto& photo, std::int64_t flag);
  QCoro::Task<> toggleRecommended(LocalPhoto& photo);
  // The photo of the list at the path is about to leave the shown list: its cell shrinks away. Notifies.
  void markRemovalPending(const QString& path);
  QCoro::Task<> updateTagsAndRemark(LocalPhoto& photo);
  QCoro::Task<> setAllStatus(std::int64_t status);
  QCoro::Task<> confirmPickFloating();
  QCoro::Task<> revokePickFloating();

  int getSelectedCount() const;
  int getStarOrFlagPhotoCount() const;
  bool hasAnyStarOrFlag() const { return getStarOrFlagPhotoCount() > 0; }
  // Tick mode: something selected; any other mode: a star or a flag somewhere.
  bool isPickActive() const;
  std::vector<LocalPhoto*> selectedPhotoList() const;
  QStringList selectedNameList() const;
  std::vector<LocalPhoto*> filteredByStarList() const;
  std::vector<LocalPhoto*> getExportPhotos(std::int64_t flagFilter, std::int64_t starCompareMode,
                                           std::int64_t starValue) const;

  void changeStarFilter(std::int64_t value);
  void changeStarCompare(std::int64_t mode);
  void changeFlagFilter(std::int64_t value);
  void clearStarFilter();
  void changeCondition(std::int64_t value);
  void toggleStarFilter();

  void setPickShowPhotoInfo(int value);
  void setPickThumbFit(int value);
  void setPickListLayout(int value);
  double gridThumbnailSliderT() const;
  void setGridThumbnailFromSliderT(double t);
  void bumpWatermarkImageEpoch();
  // The project's settings as its settings dialog has just changed them: the pick mode, the elimination
  // flag and the chosen packages follow them at once.
  void adoptProjectSettings(PpProjectSettings settings);
  // The same, once the dialog has stored them; the watermark folder is found again, then the page shows
  // the new settings.
  QCoro::Task<> takeStoredProjectSettings(PpProjectSettings settings);

  QCoro::Task<> toggleSelectedUpsellPackage(std::int64_t packageId);
  QCoro::Task<> refreshUpsellPackagesAndSelection();
  void syncSelectedUpsellPackagesFromProjectSettings();

  // State the page reads.
  const PpProject& project() const { return _project; }
  const Photos& photos() const { return _photos; }
  const std::optional<PpProjectSettings>& settings() const { return _settings; }
  const std::vector<PpProjectUpsellPackage>& packages() const { return _packages; }
  const std::set<std::int64_t>& chosenPackageIds() const { return _chosenPackageIds; }
  std::int64_t pickMode() const { return _pickMode; }
  bool isPassMode() const { return _passMode; }
  const QString& watermarkFolder() const { return _watermarkFolder; }
  bool isLoading() const { return _loading; }
  int totalCount() const { return _totalCount; }
  int scannedCount() const { return _scannedCount; }
  std::int64_t condition() const { return _condition; }
  std::int64_t starFilter() const { return _starFilter; }
  std::int64_t starCompare() const { return _starCompare; }
  std::int64_t flagFilter() const { return _flagFilter; }
  bool isStarFilterBarShown() const { return _starFilterBarShown; }
  int gridThumbnailSize() const { return _gridThumbnailSize; }
  int listLayout() const { return _listLayout; }
  int thumbFit() const { return _thumbFit; }
  int showPhotoInfo() const { return _showPhotoInfo; }
  std::uint64_t masonryLayoutEpoch() const { return _masonryEpoch; }
  std::uint64_t watermarkImageEpoch() const { return _watermarkEpoch; }
  bool isPreRetouchRunning() const { return _preRetouch.running; }
  int preRetouchDone() const { return _preRetouch.done; }
  int preRetouchTotal() const { return _preRetouch.total; }
  bool isClosed() const { return _closed; }

 Q_SIGNALS:
  void changed();

 private:
  struct Repositories;
  struct PreRetouchState {
    bool running = false;
    int done = 0;
    int total = 0;
    QString cacheFolder;
  };

  // Clears the running flag of the pre-retouch on every way out of its loop.
  struct PreRetouchRunning {
    PickPhotoController* controller;
    WorkTicket ticket;
    ~PreRetouchRunning();
  };

  // Counts a photo addition (folder watch, drop) while it runs; its end is announced, so that the
  // pre-retouch can wait for photos about to join before it ends.
  struct PhotoAddition {
    explicit PhotoAddition(PickPhotoController& controller);
    ~PhotoAddition();
    PickPhotoController* controller;
    WorkTicket ticket;
  };

  void _notify() { Q_EMIT changed(); }
  void _start(QCoro::Task<> task);
  void _log(const QString& line) const;
  LocalPhoto* _photoWithId(std::int64_t imageId) const;
  LocalPhoto* _photoWithPath(const QString& path) const;
  bool _isPinFirst() const;
  void _sortByFileName();

  // Loading (pick_photo_controller_loading.cpp).
  QCoro::Task<> _initialise();
  QCoro::Task<> _readSettingsAndPackages(bool createMissing);
  QCoro::Task<std::optional<QString>> _checkedRetouchedPath(std::int64_t imageId, std::optional<QString> path);
  QCoro::Task<> _rebuildList(std::vector<PpImage> images, bool notifyInSteps);
  QCoro::Task<> _scanFolder();
  QCoro::Task<QSize> _sizeOrDefault(QString path);
  PpImage _newImage(const QString& path, QSize size, std::int64_t createdAt) const;
  void _placePhotos(const std::vector<LocalPhoto>& fresh);
  QCoro::Task<> _announcePhotosAdded();

  // The folder watch (pick_photo_controller_watch.cpp).
  void _startFolderWatch();
  void _onFolderEvent(const PpFolderEvent& event);
  QCoro::Task<> _addWatchedFile(QString path, PpFolderEventKind kind);
  QCoro::Task<> _removeWatchedFile(QString path);

  // Remote sync and the pre-retouch (pick_photo_controller_sync.cpp, pick_photo_controller_retouch.cpp).
  void _onRemoteSync(const QVariant& value);
  QCoro::Task<> _applyRemoteSync(PpPickRemoteSyncPayload payload);
  QCoro::Task<> _runPreRetouch();
  // False once every photo of the list was tried or the page closed.
  QCoro::Task<bool> _retouchPass(std::int64_t presetId, std::set<std::int64_t>& tried);

  // Marks and phases (pick_photo_controller_marks.cpp).
  QCoro::Task<> _storeMark(std::int64_t imageId, std::shared_ptr<Repositories> repositories, QCoro::Task<> storing);
  QCoro::Task<> _afterMarkStored(std::int64_t imageId);
  void _setFilter(std::int64_t& filter, std::int64_t value);
  QCoro::Task<> _applyPhaseRule();
  QCoro::Task<> _changePhase(std::int64_t phase);
  QCoro::Task<> _storeChosenPackages();

  std::shared_ptr<Repositories> _repositories;
  EventBus& _events;
  ViewUtil& _viewUtil;
  AppTelemetry& _telemetry;
  PpPhotoSizes& _sizes;
  PpPreRetouch& _retoucher;
  PpFolderWatcher& _watcher;
  PpPickServerNotices& _server;
  QPointer<DecodedImageCache> _imageCache;
  DetachedTasks* _detachedTasks;
  std::shared_ptr<AppClock> _clock;
  std::mt19937_64 _shuffle;
  std::function<QCoro::Task<bool>(QWidget*, QString, QString)> _ask;
  std::function<void(const QString&)> _debugLog;

  PpProject _project;
  Photos _photos;
  QSet<QString> _pickOnly;
  std::optional<PpProjectSettings> _settings;
  std::int64_t _pickMode = 1;
  bool _passMode = false;
  std::vector<PpProjectUpsellPackage> _packages;
  std::set<std::int64_t> _chosenPackageIds;
  QString _watermarkFolder;
  bool _loading = false;
  int _totalCount = 0;
  int _scannedCount = 0;
  std::int64_t _condition = 0;
  std::int64_t _starFilter = 0;
  std::int64_t _starCompare = 0;
  std::int64_t _flagFilter = 0;
  bool _starFilterBarShown = false;
  int _gridThumbnailSize = 300;
  int _listLayout = 0;
  int _thumbFit = 1;
  int _showPhotoInfo = 0;
  std::uint64_t _masonryEpoch = 0;
  std::uint64_t _watermarkEpoch = 0;
  PreRetouchState _preRetouch;
  int _photosBeingAdded = 0;
  bool _closed = false;
  std::unique_ptr<PpFolderSubscription> _folderWatch;
  EventSubscription _remoteSync;
  std::vector<QCoro::Task<>> _pending;
  RunningWork _work{*this};
};

// The controller of the pick page open on the project, registered by that page; null when no page of this
// project is open.
APP_EXPORT PickPhotoController* openPickPhotoControllerOf(const ServiceRegistry& registry, std::int64_t projectId);
