// The full-window page of one open smart pick project on a near-black ground: the title bar over a
// progress ring until the project's first load has ended, then the photo grid. The page registers the
// project's detail controller under "sp-" and the id for its whole life (the title bar, the grid, its menus
// and the dialogs find it there) and removes it when it goes, which closes it; a pick still running then
// goes on to its end. Photos handed over with the page (dropped on the pane) are imported once it loaded.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/window/window_chrome.h"
#include "smart_pick/data/sp_project.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"
#include "utils/app_clock.h"
#include "utils/detached_tasks.h"

class DecodedImageCache;
class QStackedWidget;
class ServiceRegistry;
class SpDetailContext;
class SpProjectDetailController;
class SpProjectDetailTitleBar;
class SpProjectPhotoGrid;
class SpTitleBarShadow;
class ViewUtil;

struct SpProjectDetailPageDeps {
  ServiceRegistry* registry = nullptr;  // required; outlives the page
  // The project's detail controller; required.
  std::function<std::unique_ptr<SpProjectDetailController>(const SpProject& project)> makeController;
  DecodedImageCache* images = nullptr;  // required: the app-wide decoded photos
  WindowChrome chrome;                  // the close button runs popRoute
  std::shared_ptr<AppClock> clock = systemAppClock();
  DesktopImageDropTarget::TopmostProbe isTopmost{};  // drops only while true; none: always
  SpPhotoGridView::ExtractRawPreview extractRawPreview{};
  std::shared_ptr<ViewUtil> view;  // the info bars; none: the page's own overlay
  std::function<QString()> chooseFolder{};  // the export's folder dialog; empty: cancelled
};

class APP_EXPORT SpProjectDetailPage : public QWidget {
  Q_OBJECT

 public:
  SpProjectDetailPage(SpProjectDetailPageDeps deps, SpProject project, QStringList initialImportPaths = {},
                      QWidget* parent = nullptr);
  ~SpProjectDetailPage() override;

  SpProjectDetailController* controller() const;
  SpProjectDetailTitleBar* titleBar() const { return _titleBar; }
  SpProjectPhotoGrid* photoGrid() const { return _grid; }
  SpTitleBarShadow* titleShadow() const { return _titleShadow; }
  // The ring while the first load runs, else the grid.
  QWidget* shownBody() const;
  QWidget* loadingRing() const { return _loading; }
  // The page's own context, as handed to the controller and the title bar.
  std::shared_ptr<SpDetailContext> context() const { return _context; }

 private:
  void _sync();
  QCoro::Task<> _importHandedOver(QStringList paths);

  SpProjectDetailPageDeps _deps;
  QPointer<ServiceRegistry> _registry;  // at the app's end the registry may go first
  SpProject _project;
  QString _tag;
  std::shared_ptr<SpDetailContext> _context;
  QPointer<SpProjectDetailController> _controller;
  SpProjectDetailTitleBar* _titleBar = nullptr;
  SpTitleBarShadow* _titleShadow = nullptr;  // over the top of the body
  QStackedWidget* _body = nullptr;
  QWidget* _loading = nullptr;
  SpProjectPhotoGrid* _grid = nullptr;
  QStringList _handedOver;
  DetachedTasks _tasks;
};
