// The page of one face-clustering project: a sub-page title bar with the project's name (and its photo
// count before clustering), the actions of the project's state, and a body that shows a progress ring
// until the project's data has loaded, then the not-yet-clustered view or, once clustered, the clustered
// view. The page registers the project's detail controller under the project's tag for its whole life;
// the controller's notices rebuild the title and actions and switch the body.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/data/fc_project.h"
#include "face_cluster/page/component/assist_naming_dialog.h"
#include "face_cluster/page/component/fc_dialog_services.h"
#include "page/component/window/window_chrome.h"
#include "face_cluster/page/view/uncluster_view.h"

class AppClock;
class AppFlyoutController;
class FcProjectDetailController;
class ProgressRing;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ServiceRegistry;
class TitleBar;
class ViewUtil;

// The body of a clustered project.
using FcClusteredViewFactory = std::function<std::unique_ptr<QWidget>(const Project& project)>;
// Asks whether to start clustering over `context`; `onConfirm` runs after the question has closed, only
// when the user started, with the passer-by filter and the face quality threshold.
using FcStartClusteringQuestion = std::function<QCoro::Task<>(
    QWidget* context, std::function<void(bool filterPassersby, double faceQualityThreshold)> onConfirm)>;

struct FcProjectDetailPageDeps {
  ServiceRegistry* registry = nullptr;  // required; outlives the page
  // The project's detail controller, showing its info bars through `view` (which outlives it); required.
  std::function<std::unique_ptr<FcProjectDetailController>(const Project& project, ViewUtil& view)> makeController;
  WindowChrome chrome;              // the title bar's close control runs popRoute
  FcUnclusterViewContext uncluster;               // its registry: the page's when none is given
  FcClusteredViewFactory makeClusteredView;       // none: a placeholder
  FcStartClusteringQuestion askStartClustering;  // none: the start-clustering dialog
  std::shared_ptr<ViewUtil> view;                 // none: bars in the page's own overlay
  // What the target-person, export and naming screens work with; the registry is the page's when none is
  // given, the view the page's, and the avatar export, the naming and its workbook choose through its pickers.
  FcDialogServices dialogs;
};

// A stand-in for the clustered view where none is wired in.
APP_EXPORT std::unique_ptr<QWidget> fcClusteredViewPlaceholder(const Project& project);

class APP_EXPORT FcProjectDetailPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kActionHeight = 30;
  static constexpr int kActionSpacing = 10;

  enum class Body { Loading, Unclustered, Clustered };

  // `initialImportPaths`: photos dropped on the pane, imported once the not-yet-clustered view is up.
  FcProjectDetailPage(FcProjectDetailPageDeps deps, Project project,
                      std::optional<QStringList> initialImportPaths = std::nullopt, QWidget* parent = nullptr);
  ~FcProjectDetailPage() override;

  FcProjectDetailController* controller() const;
  TitleBar* titleBar() const { return _titleBar; }
  QLabel* titleLabel() const { return _title; }
  QLabel* photoCountLabel() const { return _photoCount; }
  QWidget* actionArea() const { return _actions; }
  // The buttons of the current actions; null when not shown.
  QPushButton* startButton() const { return _startButton; }
  QPushButton* processingButton() const { return _processingButton; }
  QPushButton* resetButton() const { return _resetButton; }
  QPushButton* targetPersonButton() const { return _targetPersonButton; }
  // "拆分场景" or "编辑场景".
  QPushButton* sceneButton() const { return _sceneButton; }
  QPushButton* namingButton() const { return _namingButton; }
  QPushButton* avatarExportButton() const { return _avatarExportButton; }
  QPushButton* exportButton() const { return _exportButton; }
  AppFlyoutController& namingFlyout() const { return *_namingFlyout; }
  Body body() const { return _bodyKind; }
  QWidget* bodyWidget() const { return _body; }
  UnclusterView* unclusterView() const;

  // The start-clustering question; the run it starts follows the target-person count read now.
  void showStartClusteringConfirmDialog();
  // The reset question; "确定" removes the project's persons.
  void showResetConfirmDialog();
  // The export of the persons: a notice when there is no person, else the export dialog.
  void showExportDialog();
  // A question, a folder choice and the export of every person's avatar.
  void confirmAndExportAllAvatars();
  void showImportTargetPersonDialog();
  void showTargetPersonListDialog();
  // The naming menu under the naming button.
  void showNamingFlyout();
  // The split options, the split and then the scene editor; for a split project, the scene editor.
  void splitOrEditScenes();
  // Completes when what the page started (questions, runs, resets) has ended.
  QCoro::Task<> idle() const { return _tasks.idle(); }

 private:
  void _sync();
  void _syncTitle();
  void _syncActions();
  void _syncBody();
  QPushButton* _addAction(const QString& text, const char* styleName);
  void _addTargetPersonAction();
  void _addClusteredActions();
  std::unique_ptr<QWidget> _makeBody(Body kind);

  FcProjectDetailPageDeps _deps;
  // At the app's end the registry may go before the page.
  QPointer<ServiceRegistry> _registry;
  Project _project;
  std::optional<QStringList> _initialImportPaths;
  QPointer<FcProjectDetailController> _controller;
  FcBackgroundTasks _tasks;

  TitleBar* _titleBar = nullptr;
  QLabel* _title = nullptr;
  QLabel* _photoCount = nullptr;
  QWidget* _actions = nullptr;
  QHBoxLayout* _actionsLayout = nullptr;
  QPushButton* _startButton = nullptr;
  QPushButton* _processingButton = nullptr;
  QPushButton* _resetButton = nullptr;
  QPushButton* _targetPersonButton = nullptr;
  QPushButton* _sceneButton = nullptr;
  QPushButton* _namingButton = nullptr;
  QPushButton* _avatarExportButton = nullptr;
  QPushButton* _exportButton = nullptr;
  AppFlyoutController* _namingFlyout = nullptr;  // the page's child
  QVBoxLayout* _layout = nullptr;
  Body _bodyKind = Body::Loading;
  QWidget* _body = nullptr;
};
