// The body of a face-clustering project page while the project is not clustered: the project's photos in
// a grid that starts with an add-photos tile (only that tile, with its hint, while there are none), a
// drop target for files and folders, and the import of files handed over when the page opened. It
// registers the project's FcUnclusterController under the project's tag and removes it when it goes.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_uncluster_controller.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_project.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/decoded_image_cache.h"
#include "utils/app_clock.h"

class FcPickImageTile;
class QStackedWidget;
class ServiceRegistry;
class FcUnclusterPhotoGrid;

struct FcUnclusterViewContext {
  ServiceRegistry* registry = nullptr;  // required
  // The project's controller when none is registered yet; none: one over the app's database and bus that
  // shows the app-wide bars.
  std::function<std::unique_ptr<FcUnclusterController>(const Project&)> makeController;
  DesktopImageDropTarget::TopmostProbe isTopmost;  // none: drops are always taken
  std::shared_ptr<AppClock> clock;                 // none: the system clock
  DecodedImageCache::Decode decode;                // none: the shared thread pool
};

class APP_EXPORT UnclusterView : public QWidget {
  Q_OBJECT

 public:
  UnclusterView(FcUnclusterViewContext context, Project project, std::vector<ImageModel> images,
                std::optional<QStringList> initialImportPaths = std::nullopt, QWidget* parent = nullptr);
  ~UnclusterView() override;

  // The page's new photo list (after imports and removals).
  void setImages(std::vector<ImageModel> images);
  const std::vector<ImageModel>& images() const { return _images; }

  FcUnclusterController* controller() const { return _controller; }
  FcUnclusterPhotoGrid* grid() const { return _grid; }
  FcPickImageTile* emptyTile() const { return _emptyTile; }
  DesktopImageDropTarget* dropTarget() const { return _dropTarget; }
  DecodedImageCache& imageCache() { return _imageCache; }
  bool showsGrid() const;
  // Completes when the operations the view started (imports, removals, dialogs) have ended.
  QCoro::Task<> idle() const { return _tasks.idle(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _run(QCoro::Task<> task);
  void _showContent();
  void _startInitialImport();
  QCoro::Task<> _onDrop(std::vector<DropItem> items);

  // Guarded: on quit the registry can go before a page the router only scheduled for deletion.
  QPointer<ServiceRegistry> _registry;
  Project _project;
  std::vector<ImageModel> _images;
  std::optional<QStringList> _initialImportPaths;
  QPointer<FcUnclusterController> _controller;
  DecodedImageCache _imageCache;
  FcBackgroundTasks _tasks;
  DesktopImageDropTarget* _dropTarget = nullptr;
  QStackedWidget* _stack = nullptr;
  QWidget* _emptyPage = nullptr;
  FcPickImageTile* _emptyTile = nullptr;
  FcUnclusterPhotoGrid* _grid = nullptr;
  bool _shownOnce = false;
};
