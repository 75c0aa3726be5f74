// The screen of one best-group project: a top bar (name, window drag strip, edited count, one-click best
// group, export, close) over a body that shows a ring while the photos load, the import button of an
// empty project, or the photo strip, the preview of the current photo with its faces and the retouch tool
// panel, with the merge celebration over them after a one-click run. For its whole life the page owns the
// project's two controllers, registered under "ogp-" and "ogp-detail-" + the project id, and one hold on
// the engine's face-animation models and fused layers. After every import into the project it offers to
// switch the defect highlight on.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "optimal_group_photo/page/celebration/ogp_auto_best_merge_celebration.h"
#include "optimal_group_photo/page/detail/ogp_detail_controller_tags.h"
#include "optimal_group_photo/page/detail/ogp_detail_faces_cache.h"
#include "optimal_group_photo/page/detail/ogp_detail_page_deps.h"
#include "optimal_group_photo/page/detail/ogp_detail_preview_inputs.h"
#include "optimal_group_photo/page/keys/ogp_detail_key_target.h"
#include "utils/event_bus.h"

class AppFlyoutController;
class DesktopImageDropTarget;
class OgpDetailEngineHold;
class OgpDetailKeyFilter;
class OgpDetailToolLayers;
class OgpDetailTopBar;
class OgpImageFaceOverlay;
class OgpIssueMarkFlow;
class OgpPhotoStrip;
class OgpPickImageButton;
class OgpRetouchToolPanel;
class ProgressRing;
class QLabel;
class QPushButton;
class QStackedWidget;

class APP_EXPORT OgpProjectDetailPage final : public QWidget, private OgpDetailKeyTarget {
  Q_OBJECT

 public:
  static constexpr int kStripWidth = 100;
  static constexpr int kAddButtonHeight = 28;

  enum class Body { loading, empty, photos };
  enum class PreviewState { ring, failed, notClustered, pane };

  // `initialImportPaths`: photos dropped for a new project, imported once the page is up (an empty list
  // imports nothing).
  OgpProjectDetailPage(OgpProjectDetailPageDeps deps, OgpProject project,
                       std::optional<QStringList> initialImportPaths = std::nullopt, QWidget* parent = nullptr);
  ~OgpProjectDetailPage() override;

  std::int64_t projectId() const { return _project.id; }
  OgpProjectDetailController* controller() const;
  OgpUnclusterController* unclusterController() const;
  ViewUtil& view() const { return *_deps.view; }

  // What is shown, for drivers, tests and screenshots.
  Body body() const { return _bodyKind; }
  PreviewState previewState() const { return _previewState; }
  OgpDetailTopBar* topBar() const { return _topBar; }
  DesktopImageDropTarget* dropTarget() const { return _dropTarget; }
  QWidget* bodyStack() const { return _bodyStack; }
  OgpPhotoStrip* strip() const { return _strip; }
  QPushButton* addButton() const { return _addButton; }
  QWidget* previewArea() const { return _previewArea; }
  OgpPickImageButton* pickImageButton() const { return _pickButton; }
  QLabel* previewMessage() const { return _previewMessage; }
  // The preview of the current photo: one overlay for the page's whole life, fed new inputs on each change.
  OgpImageFaceOverlay* preview() const { return _preview; }
  QWidget* previewPane() const { return _previewPane; }
  OgpRetouchToolPanel* toolPanel() const { return _toolPanel; }
  OgpDetailToolLayers& toolLayers() const { return *_toolLayers; }
  OgpAutoBestMergeCelebration* celebration() const { return _celebration; }
  OgpDetailKeyFilter& keys() const { return *_keys; }
  AppFlyoutController& flyouts() const { return *_flyouts; }
  OgpDetailFacesCache& facesCache() { return _faces; }
  OgpIssueMarkFlow& issueMarks() const { return *_issueMarks; }
  bool issueMarkHighlight() const { return _issueMarkHighlight; }
  bool celebrationFlying() const { return _celebrationFlying; }

  // The page's actions, as the top bar, the strip and the preview run them.
  QCoro::Task<bool> setIssueMarkHighlight(bool on) override;
  // The one-click dialog: refused with a hint until the photos are sorted into persons.
  void showOneClickDialog(std::optional<std::int64_t> presetBaseId = std::nullopt);
  void showExportDialog();
  void closePage();

 private:
  // Start-up and the bus (page file).
  void _registerControllers();
  void _onImagesImported(const QVariant& projectId);
  QCoro::Task<> _ensureLivePortraitPack();
  void _importInitialPhotos(QStringList paths);
  // Layout (layout file).
  void _buildLayout();
  QWidget* _buildBody();
  QWidget* _buildStripColumn(QWidget* parent);
  QWidget* _buildPreviewArea(QWidget* parent);
  QCoro::Task<> _onDrop(std::vector<DropItem> items);
  // Rebuilds from the controller (sync file).
  void _sync();
  void _syncBody();
  void _syncStrip();
  void _syncPreview();
  void _showPreviewState(PreviewState state, const QString& message = {});
  void _syncPane(const OgpImageModel& photo, const std::vector<OgpFaceModel>& faces);
  void _syncToolPanel();
  void _syncCelebration();
  void _setStripHovered(bool hovered);
  OgpDetailPaneState _paneState() const;
  OgpDetailPaneHandlers _paneHandlers();
  // Strip and face actions (actions file).
  void _onThumbTap(int row, Qt::KeyboardModifiers modifiers);
  void _onThumbDelete(int row);
  void _onThumbAutoBest(int row);
  void _onThumbReveal(int row);
  void _confirmDeleteFace(const OgpFaceModel& face);
  void _confirmRestoreFace(const OgpFaceModel& face);
  void _onFaceTap(const OgpFaceModel& face, QPointF anchor);
  QCoro::Task<> _onAddFaceInRegion(std::int64_t imageId, QRectF imagePixels);
  QCoro::Task<> _runOneClick(std::optional<std::int64_t> presetBaseId);

  // The keyboard's target.
  OgpDetailKeyContext keyContext() const override;
  void undo() override;
  void redo() override;
  void brushSizeDecrease() override;
  void brushSizeIncrease() override;
  void keyFlagsChanged() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

  OgpProjectDetailPageDeps _deps;
  OgpProject _project;
  QPointer<ServiceRegistry> _registry;
  OgpRegisteredDetailControllers _registered;
  QPointer<OgpProjectDetailController> _controller;
  QPointer<OgpUnclusterController> _uncluster;
  EventSubscription _importDone;
  std::shared_ptr<bool> _packRequested = std::make_shared<bool>(false);
  std::unique_ptr<OgpDetailEngineHold> _engineHold;
  OgpDetailFacesCache _faces;
  bool _issueMarkHighlight = false;
  bool _celebrationFlying = false;
  bool _stripHovered = false;

  AppFlyoutController* _flyouts = nullptr;
  OgpIssueMarkFlow* _issueMarks = nullptr;
  OgpDetailToolLayers* _toolLayers = nullptr;
  OgpDetailTopBar* _topBar = nullptr;
  QStackedWidget* _bodySwitch = nullptr;
  ProgressRing* _loadingRing = nullptr;
  DesktopImageDropTarget* _dropTarget = nullptr;
  QWidget* _bodyStack = nullptr;
  QWidget* _stripColumn = nullptr;
  OgpPhotoStrip* _strip = nullptr;
  QPushButton* _addButton = nullptr;
  QWidget* _stripLine = nullptr;
  QWidget* _previewArea = nullptr;
  QStackedWidget* _previewSwitch = nullptr;
  QWidget* _pickHolder = nullptr;
  OgpPickImageButton* _pickButton = nullptr;
  ProgressRing* _previewRing = nullptr;
  QLabel* _previewMessage = nullptr;
  QWidget* _previewPane = nullptr;
  OgpImageFaceOverlay* _preview = nullptr;
  QWidget* _toolLine = nullptr;
  OgpRetouchToolPanel* _toolPanel = nullptr;
  QPointer<OgpAutoBestMergeCelebration> _celebration;
  std::unique_ptr<OgpDetailKeyFilter> _keys;
  Body _bodyKind = Body::loading;
  PreviewState _previewState = PreviewState::ring;
};
