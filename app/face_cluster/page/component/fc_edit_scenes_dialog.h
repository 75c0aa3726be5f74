// The scene editor: the project's scene groups on the left (select, rename in place, merge, delete, add,
// drop photos onto them) and the active group's photos on the right (select, drag, move, copy, delete).
// It works on the repositories directly: every change is written at once, then the project's counts are
// recounted and the change is announced on the event bus, so that the project pane and the clustered
// view refresh. Every operation resumes after a wait only while the dialog is open.
#pragma once

#include <QFrame>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/controller/fc_ordered_id_set.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_scene_cluster.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/menu_entry.h"
#include "face_cluster/page/component/fc_scene_editor_rules.h"
#include "utils/app_clock.h"
#include "utils/view_util.h"

class AppDatabase;
class EventBus;
class DecodedImageCache;
class FcSceneListPanel;
class FcScenePhotoGrid;
class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;

// What the editor works with; everything referenced outlives the dialog.
struct FcEditScenesContext {
  AppDatabase& database;
  EventBus& eventBus;
  ViewUtil& view;
  std::shared_ptr<AppClock> clock;
};

class APP_EXPORT FcEditScenesDialog : public QFrame {
  Q_OBJECT

 public:
  using ResplitAction = std::function<QCoro::Task<>()>;

  FcEditScenesDialog(FcEditScenesContext context, std::int64_t projectId, QWidget* parent = nullptr);
  ~FcEditScenesDialog() override;

  // Opens the editor over the window of `context` (90 % of its size) and completes once it has closed;
  // after "重新拆分" it closes first and then runs `onResplit` to its end.
  static QCoro::Task<> show(QWidget* context, FcEditScenesContext editorContext, std::int64_t projectId,
                            ResplitAction onResplit);

  // Reads the groups and the first group's photos (run once when the dialog opens).
  QCoro::Task<> load();

  // Scene list.
  void clickScene(std::int64_t sceneId, Qt::KeyboardModifiers modifiers);
  QCoro::Task<> contextClickScene(std::int64_t sceneId, Qt::KeyboardModifiers modifiers, QPoint globalPos);
  std::vector<MenuEntry> sceneMenuEntries();
  QCoro::Task<> confirmMergeSelectedScenes();
  QCoro::Task<> mergeSelectedScenes();
  QCoro::Task<> confirmDeleteSelectedScenes();
  QCoro::Task<> deleteSelectedSceneClusters();
  QCoro::Task<> showCreateSceneDialog();
  QCoro::Task<> createSceneClusterWithOptionalName(std::optional<QString> name);
  QCoro::Task<> handleSceneRename(std::int64_t sceneId, std::optional<QString> name);
  bool acceptsDrop(std::int64_t sceneId, const std::vector<std::int64_t>& imageIds) const;

  // Photo panel.
  void toggleImageSelection(std::int64_t imageId, int position, Qt::KeyboardModifiers modifiers);
  void selectAllSceneImages();
  void clearSceneImageSelection();
  std::vector<std::int64_t> dragPayloadFor(const ImageModel& photo) const;
  void onImageDragStarted(const ImageModel& photo);
  std::vector<MenuEntry> sceneImageMenuEntries();
  QCoro::Task<> moveImagesToScene(std::vector<std::int64_t> imageIds, std::int64_t targetId);
  QCoro::Task<> showDeleteSceneImagesConfirm();
  QCoro::Task<> deleteSelectedSceneImages();
  QCoro::Task<> showCopyToScenesDialog();
  QCoro::Task<> copyImagesToScenes(std::vector<std::int64_t> targetIds);

  // State.
  const std::optional<std::vector<FcSceneClusterRow>>& sceneRows() const { return _sceneRows; }
  const std::optional<QString>& loadError() const { return _loadError; }
  const FcSceneSelection& sceneSelection() const { return _sceneSelection; }
  std::optional<std::int64_t> activeSceneId() const;
  const std::vector<ImageModel>& sceneImages() const { return _sceneImages; }
  bool isLoadingImages() const { return _isLoadingImages; }
  const FcOrderedIdSet& selectedImageIds() const { return _selectedImageIds; }
  std::optional<int> lastSelectedIndex() const { return _lastSelectedIndex; }

  // Views.
  QLabel* titleCount() const { return _titleCount; }
  QPushButton* resplitButton() const { return _resplit; }
  QAbstractButton* closeButton() const { return _close; }
  QLabel* bodyMessage() const { return _bodyMessage; }
  FcSceneListPanel* sceneList() const { return _sceneList; }
  FcScenePhotoGrid* photoGrid() const { return _photoGrid; }
  QLabel* photoHeading() const { return _photoHeading; }
  QLabel* photoCount() const { return _photoCount; }
  QLabel* sceneChip() const { return _sceneChip; }
  QLabel* photoChip() const { return _photoChip; }
  QLabel* photoMessage() const { return _photoMessage; }
  AppFlyoutController& sceneMenu() { return _sceneMenu; }

 private:
  struct Repositories;

  std::unique_ptr<QWidget> _buildTitleBar();
  std::unique_ptr<QWidget> _buildEditor();
  std::unique_ptr<QWidget> _buildImagePanel();
  void _redraw();
  void _redrawBody();
  void _redrawImagePanel();
  QCoro::Task<> _loadImagesForClusterId(std::int64_t sceneId);
  // Empties the photo panel; a photo read still under way no longer owns it.
  void _clearShownImages();
  QCoro::Task<> _reloadAfterImageOps();
  // After photos changed groups: recounts the project, tells the app and reloads the groups; false when
  // the dialog went away meanwhile.
  QCoro::Task<bool> _afterImageOps(bool photosDeleted);
  // Selects only the group `sceneId` of the new rows, shows them and loads its photos.
  QCoro::Task<> _showRowsWithOnly(std::vector<FcSceneClusterRow> rows, std::int64_t sceneId);
  QCoro::Task<std::vector<FcSceneClusterRow>> _readRows();
  using Operation = QCoro::Task<> (FcEditScenesDialog::*)();
  // Asks with the shared confirmation dialog; the operation starts once the user confirmed. Completes
  // when the dialog has closed.
  QCoro::Task<> _confirmThen(QString title, QString content, Operation operation);
  void _announce(const char* event);
  void _showBar(InfoBarSeverity severity, const QString& title, const QString& content);
  void _spawn(QCoro::Task<> task);
  void _finish(bool resplit);

  FcEditScenesContext _context;
  std::int64_t _projectId;
  std::shared_ptr<Repositories> _repositories;
  std::unique_ptr<DecodedImageCache> _photos;
  std::unique_ptr<DecodedImageCache> _covers;

  std::optional<std::vector<FcSceneClusterRow>> _sceneRows;
  std::optional<QString> _loadError;
  FcSceneSelection _sceneSelection;
  std::vector<ImageModel> _sceneImages;
  bool _isLoadingImages = false;
  FcOrderedIdSet _selectedImageIds;
  std::optional<int> _lastSelectedIndex;
  std::optional<std::int64_t> _shownSceneId;  // the group whose photos the grid holds
  std::uint64_t _imageLoads = 0;              // the latest photo read wins

  AppFlyoutController _sceneMenu;
  QLabel* _titleCount = nullptr;
  QPushButton* _resplit = nullptr;
  QAbstractButton* _close = nullptr;
  QStackedWidget* _body = nullptr;
  QLabel* _bodyMessage = nullptr;
  QWidget* _bodyRing = nullptr;
  QWidget* _emptyPage = nullptr;
  QWidget* _editor = nullptr;
  FcSceneListPanel* _sceneList = nullptr;
  QStackedWidget* _imagePanel = nullptr;
  QLabel* _photoMessage = nullptr;
  QWidget* _photoRing = nullptr;
  QWidget* _photoPage = nullptr;
  QLabel* _photoHeading = nullptr;
  QLabel* _photoCount = nullptr;
  QLabel* _sceneChip = nullptr;
  QLabel* _photoChip = nullptr;
  FcScenePhotoGrid* _photoGrid = nullptr;
};
