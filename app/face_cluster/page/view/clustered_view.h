// The body of a clustered project's page: the person list, the suspected column while it is open, the
// photo pane and the photo sidebar, or the person list alone while it is expanded; a ring while the
// controller loads and "没有人物数据" for a project without persons, suspected clusters or unclassified
// photos. It registers the project's FcClusteredController under the project's tag, follows it on every
// change, and removes it when it goes.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/data/fc_project.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"
#include "page/component/common/decoded_image_cache.h"
#include "utils/app_clock.h"

class FcClusterListPanel;
class FcClusteredPhotoPane;
class FcIsolatedListPanel;
class ServiceRegistry;

struct FcClusteredViewContext {
  ServiceRegistry* registry = nullptr;  // required
  // The project's controller when none is registered yet; required.
  std::function<std::unique_ptr<FcClusteredController>(const Project&)> makeController;
  EventBus* events = nullptr;        // the bus the name lines listen on; required
  std::shared_ptr<AppClock> clock;   // required
  DecodedImageCache::Decode decode;  // none: the shared thread pool
  FaceBoxAvatarWidget::DimensionsReader readDimensions;  // none: the engine's reader
  // The faces of a photo for the hover preview; required.
  std::function<QCoro::Task<std::vector<FaceModel>>(std::int64_t imageId)> loadFaces;
  // Failures of operations nobody awaits; none: logged.
  FcClusteredViewScope::UncaughtErrorHandler uncaught;
  // The photo sidebar at the right, made once with what the view's widgets share (the controller among
  // them); none: no sidebar.
  std::function<std::unique_ptr<QWidget>(const FcClusteredViewScope&)> makeSidebar;
};

class APP_EXPORT ClusteredView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kListWidth = 200;

  ClusteredView(FcClusteredViewContext context, Project project, QWidget* parent = nullptr);
  ~ClusteredView() override;

  FcClusteredController* controller() const { return _controller; }
  FcClusterListPanel* personList() const { return _personList; }
  FcIsolatedListPanel* suspectedList() const { return _suspectedList; }
  FcClusteredPhotoPane* photoPane() const { return _photoPane; }
  QWidget* sidebar() const { return _sidebar; }
  bool showsLoading() const;
  // "没有人物数据" when that is all the view shows; empty otherwise.
  QString emptyText() const;
  DecodedImageCache& imageCache() { return _imageCache; }
  // Completes when the operations the view started have ended.
  QCoro::Task<> idle() const { return _tasks.idle(); }

  // Opens the create-person dialog with the proposed name.
  void showCreateClusterDialog();

 private:
  void _refresh();
  QCoro::Task<> _createCluster();

  // Guarded: on quit the registry can go before a page the router only scheduled for deletion.
  QPointer<ServiceRegistry> _registry;
  Project _project;
  QPointer<FcClusteredController> _controller;
  DecodedImageCache _imageCache;
  FcBackgroundTasks _tasks;
  std::shared_ptr<FcClusteredViewScope> _scope;
  QStackedWidget* _stack = nullptr;
  QWidget* _loadingPage = nullptr;
  QLabel* _emptyPage = nullptr;
  QWidget* _mainPage = nullptr;
  FcClusterListPanel* _personList = nullptr;
  QWidget* _suspectedDivider = nullptr;
  FcIsolatedListPanel* _suspectedList = nullptr;
  QWidget* _paneDivider = nullptr;
  FcClusteredPhotoPane* _photoPane = nullptr;
  QWidget* _sidebarDivider = nullptr;
  QWidget* _sidebar = nullptr;
};
