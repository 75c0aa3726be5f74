// The state of the clustered view of one face-clustering project: the person list in its sort order, the
// suspected list (isolated clusters), the unclassified photos, the person selection with its Shift
// anchors, the shown photos with their scene tabs and the photo selection, the expanded person grid, and
// new empty persons. Views rebuild on `changed`. Loads are not serialised, but only the latest load of the
// person list and of the photo pane writes its answer, and nothing is written once the controller closed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app_export.h"
#include "face_cluster/controller/fc_cluster_scroll_controller.h"
#include "face_cluster/service/fc_cluster_sort.h"
#include "face_cluster/controller/fc_ordered_id_set.h"
#include "face_cluster/controller/fc_scene_tabs.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/face_repository.h"
#include "face_cluster/data/fc_project.h"
#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

class AppDatabase;

// The controller's state does not allow the operation (a selected id without its cluster).
class APP_EXPORT FcClusteredStateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The named arguments of a click on a person or an isolated cluster.
struct FcClusterClick {
  std::optional<int> clusterIndex;  // position in clusters()
  bool isShiftPressed = false;
  std::optional<int> isolatedIndex;  // position in isolatedClusters()
  bool shouldScrollToCluster = false;
};

class APP_EXPORT FcClusteredController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  // Reloads started by events are not awaited; their failures go here.
  using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;
  static constexpr qint64 kScrollDelayMs = 50;

  // `database` and `events` outlive the controller.
  FcClusteredController(Project project, AppDatabase& database, EventBus& events,
                        std::shared_ptr<AppClock> clock = systemAppClock(), QObject* parent = nullptr);
  ~FcClusteredController() override;

  void setUncaughtErrorHandler(UncaughtErrorHandler handler);

  // Subscribes to the project's change events, then starts a full reload.
  void onInit() override;
  // Unsubscribes and disposes of the scroll controller; answers still on their way are dropped.
  void onClose() override;

  const Project& project() const { return _project; }
  bool isLoading() const { return _isLoading; }
  bool isLoadingImages() const { return _isLoadingImages; }
  const std::vector<ClusterModel>& allClusters() const { return _allClusters; }
  const std::optional<ClusterModel>& currentCluster() const { return _currentCluster; }
  const std::vector<ImageModel>& clusterImages() const { return _clusterImages; }
  const std::vector<FcSceneCluster>& projectSceneClusters() const { return _projectSceneClusters; }
  const FcSceneImageIds& sceneImageIdsByScene() const { return _sceneImageIdsByScene; }
  int clusterPhotoSceneTabIndex() const { return _clusterPhotoSceneTabIndex; }
  bool showUnclassified() const { return _showUnclassified; }
  bool showIsolated() const { return _showIsolated; }
  std::int64_t unclassifiedImageCount() const { return _unclassifiedImageCount; }
  const FcOrderedIdSet& selectedClusterIds() const { return _selectedClusterIds; }
  const std::vector<std::int64_t>& clusterSelectionOrder() const { return _clusterSelectionOrder; }
  std::optional<int> lastClusterIndex() const { return _lastClusterIndex; }
  std::optional<int> lastIsolatedIndex() const { return _lastIsolatedIndex; }
  const FcOrderedIdSet& selectedImageIds() const { return _selectedImageIds; }
  std::optional<int> lastImageIndex() const { return _lastImageIndex; }
  std::optional<ClusterSortType> sortType() const { return _sortType; }
  std::optional<ClusterSortOrder> sortOrder() const { return _sortOrder; }
  bool isClusterListExpanded() const { return _isClusterListExpanded; }
  FcClusterScrollController& clusterScrollController() { return _clusterScrollController; }

  // The confirmed persons of allClusters, in its order.
  std::vector<ClusterModel> clusters() const;
  std::vector<ClusterModel> isolatedClusters() const;
  std::optional<std::int64_t> lastSelectedClusterId() const;
  std::vector<FcSceneCluster> personClusterSceneTabs() const;
  bool clusterSceneTabsVisible() const;
  std::vector<ImageModel> displayedClusterImages() const;
  int clusterSceneTabImageCount(int tabIndex) const;
  // The selected photo when exactly one is selected and it is shown.
  std::optional<ImageModel> getSelectedSingleImage() const;
  QString getNextDefaultClusterName() const;

  // A click on a person or an isolated cluster; completes when the shown photos are loaded. Throws
  // FcClusteredStateError when a selected id has no cluster.
  QCoro::Task<> toggleClusterSelection(ClusterModel cluster, bool isMultiSelect, FcClusterClick click = {});
  // Shows the unclassified photos unless a modifier is held.
  QCoro::Task<> selectUnclassified(bool isCtrlPressed = false, bool isShiftPressed = false);
  // Shows the suspected list unless a modifier is held; nothing is read.
  void selectSuspected(bool isCtrlPressed, bool isShiftPressed);
  void setSort(ClusterSortType type, ClusterSortOrder order);
  // Expanding from the suspected or unclassified list returns to the first person.
  QCoro::Task<> toggleClusterListExpanded();
  void setClusterPhotoSceneTab(int tabIndex);
  // Creates an empty person (a blank name counts as none), selects it and announces the project change.
  QCoro::Task<> createCluster(std::optional<QString> name);

  // Edits of persons, photos and isolated clusters. Apart from the rename and the cover change they log a
  // failure as "❌ " + what failed + ": " + the error and rethrow it. Success bars go to the view its page
  // sets here; none are shown before.
  void setViewUtil(std::shared_ptr<ViewUtil> view);
  bool isClusterSelected(std::int64_t clusterId) const;
  // Deletes the selected persons; their faces stay, without a person.
  QCoro::Task<> deleteClusters();
  // Merges the selected persons into the one with the most photos (among equals the first in the list).
  QCoro::Task<> mergeClusters();
  // A blank name leaves the person unnamed; writes even an unchanged name. Failures are not logged here.
  QCoro::Task<> renameCluster(std::int64_t clusterId, std::optional<QString> newName);
  // A click on a photo at `position` of `images`: Shift ranges from the last click, Ctrl or Cmd toggles.
  void toggleSelection(std::int64_t imageId, int position, const std::vector<ImageModel>& images, bool isMultiSelect,
                       bool isShiftPressed = false);
  bool isImageSelected(std::int64_t imageId) const;
  void selectAllImages();
  void clearSelection();
  // Clustered view, photos dropped on a person: the photo selection becomes exactly these ids, in order.
  void replaceImageSelection(const std::vector<std::int64_t>& imageIds);
  // Before jumping to a photo of the shown person: back to the tab of all photos when it is not on this one.
  void ensureClusterImageVisibleForFaceNav(std::int64_t imageId);
  // The selected photos: the shown person's faces on them go to the target.
  QCoro::Task<> moveImagesToCluster(std::int64_t targetClusterId);
  // The selected unclassified photos go to the target (a placeholder face for a photo without faces).
  QCoro::Task<> moveUnclassifiedToCluster(std::int64_t targetClusterId);
  // The shown person's faces on the selected photos are copied to each target; the source keeps them.
  QCoro::Task<> copyImagesToClusters(std::vector<std::int64_t> targetClusterIds);
  // From the unclassified list: out of the project (marked deleted). From a person: out of that person.
  QCoro::Task<> deleteSelectedImages();
  // The shown person's face on the first selected photo becomes its cover. Throws FcClusteredStateError
  // when the person has no face there; failures are not logged here.
  QCoro::Task<> setRepresentativeFaceFromSelectedImage();
  // The selected isolated clusters: merged (still isolated), merged and confirmed, each confirmed, deleted.
  QCoro::Task<> mergeIsolatedClusters();
  QCoro::Task<> mergeAndConvertIsolatedToConfirmed();
  QCoro::Task<> convertIsolatedToConfirmed();
  QCoro::Task<> deleteIsolatedClusters();

 Q_SIGNALS:
  void changed();

 private:
  // Who may write an answer: the controller still exists, has not closed since, and (for a sequenced load)
  // no newer load of the same kind has started.
  struct Ticket {
    QPointer<FcClusteredController> owner;
    quint64 closeGeneration = 0;
    quint64 sequence = 0;
  };
  Ticket lifetimeTicket();
  Ticket newReloadTicket();
  Ticket newImagesTicket();
  static bool isAlive(const Ticket& ticket);
  static bool isCurrentReload(const Ticket& ticket);
  static bool isCurrentImages(const Ticket& ticket);
  // Clears a loading flag and notifies, unless a newer load took over or the controller closed.
  static void endLoad(const Ticket& ticket, bool (*isCurrent)(const Ticket&), bool FcClusteredController::*flag);

  void notify() { Q_EMIT changed(); }
  QCoro::Task<> initData();
  void startReload();
  void applySort();
  QCoro::Task<> loadClusterImages(std::int64_t clusterId);
  void refreshProject(const std::optional<Project>& fresh);
  void onProjectEvent(const QVariant& value);
  void onSceneClusterRenamed(const QVariant& value);

  // Selection steps of a click.
  void keepSelectionToOneKind(bool isolated);
  int clickedPosition(const ClusterModel& cluster, const FcClusterClick& click) const;
  void selectRange(const std::vector<ClusterModel>& list, std::optional<int> anchor, int position, std::int64_t clickedId);
  void selectOnly(std::int64_t clusterId);
  void addToSelection(std::int64_t clusterId);
  void removeFromSelection(std::int64_t clusterId);
  // The cluster whose photos the click shows; none when the selection became empty.
  std::optional<std::int64_t> applyClick(const ClusterModel& cluster, bool isMultiSelect, const FcClusterClick& click,
                                         int position);
  void clearPersonSelection();
  // A plain click on the first person, as after a reload.
  QCoro::Task<> clickFirstPerson(ClusterModel person);
  // The shown photos, their selection and the scene tab state emptied; a running photo load is dropped.
  void clearPhotoPane();
  void clearShownCluster();
  void clearSceneTabState();
  void syncClusterSceneTabIndex();
  void scrollToCluster(int position);
  const ClusterModel* findCluster(std::int64_t clusterId) const;
  FcSceneTabInput sceneTabInput() const;

  // Edits of persons, photos and isolated clusters.
  struct EditRepositories {
    FaceRepository faces;
    ImageRepository images;
  };
  void initEditing(AppDatabase& database);
  // Awaits the edit; a failure is logged as "❌ <description>: <error>" and rethrown.
  static QCoro::Task<> runLogged(QString description, QCoro::Task<> edit);
  void showSuccess(const QString& title, const QString& content);
  QString shownClusterName(std::int64_t clusterId) const;
  // The steps below return false (or stop) once the controller went away.
  // The project's counters, then the person list in the current order, then (if asked) the number of
  // unclassified photos.
  QCoro::Task<bool> reloadPersonList(Ticket ticket, bool withUnclassifiedCount = false);
  // The records of allClusters with these ids, in its order, the one with the most photos first.
  std::vector<ClusterModel> mergeOrder(const std::vector<std::int64_t>& ids) const;
  enum class MergeKind { persons, isolated, isolatedConfirmed };
  // Merges the rest of `chosen` into its first (confirming it for isolatedConfirmed), reloads the person
  // list, and gives the cluster to show: the target, else the first cluster (for persons the first
  // confirmed one).
  QCoro::Task<std::optional<std::int64_t>> mergeIntoFirst(std::vector<ClusterModel> chosen, MergeKind kind, Ticket ticket);
  QCoro::Task<> mergeSteps(std::vector<ClusterModel> chosen, MergeKind kind);
  // Deletes persons or isolated clusters and empties the view.
  QCoro::Task<> deleteClustersSteps(std::vector<std::int64_t> ids, bool isolated);
  QCoro::Task<> moveImagesSteps(std::vector<std::int64_t> imageIds, std::int64_t sourceId, std::int64_t targetId);
  QCoro::Task<> moveUnclassifiedSteps(std::vector<std::int64_t> imageIds, std::int64_t targetId);
  QCoro::Task<> copyImagesSteps(std::vector<std::int64_t> imageIds, std::int64_t sourceId, std::vector<std::int64_t> targetIds);
  QCoro::Task<> deleteImagesSteps(std::vector<std::int64_t> imageIds);
  // Ids in selection order whose record is isolated.
  std::vector<std::int64_t> selectedIsolatedIds() const;
  QCoro::Task<> convertIsolatedSteps(std::vector<std::int64_t> ids);

  Project _project;
  EventBus& _events;
  std::shared_ptr<AppClock> _clock;
  // Shared with the loads on their way: a repository call may resume after the controller is gone.
  struct Repositories {
    ClusterRepository clusters;
    ProjectRepository projects;
    FcSceneRepository scenes;
  };
  std::shared_ptr<Repositories> _repositories;
  UncaughtErrorHandler _uncaughtErrorHandler;

  bool _isLoading = true;
  bool _isLoadingImages = false;
  std::vector<ClusterModel> _allClusters;
  std::optional<ClusterModel> _currentCluster;
  std::vector<ImageModel> _clusterImages;
  std::vector<FcSceneCluster> _projectSceneClusters;
  FcSceneImageIds _sceneImageIdsByScene;
  int _clusterPhotoSceneTabIndex = 0;
  bool _showUnclassified = false;
  bool _showIsolated = false;
  std::int64_t _unclassifiedImageCount = 0;
  FcOrderedIdSet _selectedClusterIds;
  std::vector<std::int64_t> _clusterSelectionOrder;
  std::optional<int> _lastClusterIndex;
  std::optional<int> _lastIsolatedIndex;
  FcOrderedIdSet _selectedImageIds;
  std::optional<int> _lastImageIndex;
  std::optional<ClusterSortType> _sortType;
  std::optional<ClusterSortOrder> _sortOrder;
  bool _isClusterListExpanded = false;
  FcClusterScrollController _clusterScrollController;
  std::unique_ptr<AppTimer> _scrollTimer;

  std::vector<EventSubscription> _subscriptions;
  quint64 _closeGeneration = 0;
  quint64 _reloadSequence = 0;
  quint64 _imagesSequence = 0;

  // Edits of persons, photos and isolated clusters.
  std::shared_ptr<EditRepositories> _editRepositories;
  std::shared_ptr<ViewUtil> _viewUtil;
  // What an edit keeps beyond the controller's life: its data goes on being written and announced.
  struct EditScope {
    std::shared_ptr<Repositories> repositories;
    std::shared_ptr<EditRepositories> edits;
    Ticket ticket;
    EventBus* events = nullptr;
    std::int64_t projectId = 0;
    void announce(const char* name) const;
  };
  EditScope editScope();
  // After faces changed hands: the photo count recounted, then the cover fixed (a cover given after a
  // gain, a cover that no longer shows the person replaced after a loss).
  static QCoro::Task<> recountPerson(std::shared_ptr<Repositories> repositories, std::int64_t clusterId, bool gained);
};
