/*
 * Switches a project page between an empty page with a pick tile and the photo grid, and feeds
 * dropped or handed-over files to the project's controller. Pick, drop, import and dialog
 * coroutines all go through _run into one task tracker, which is what idle waits on. The photo
 * list is owned here and copied to the grid whenever it is replaced; the controller comes from the
 * registry under the project's tag. Both file paths end in the controller's
 * importFromDroppedImagePaths.
 */
#include "face_cluster/page/view/uncluster_view.h"

#include <QGridLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "face_cluster/page/view/fc_uncluster_tiles.h"
#include "face_cluster/page/view/uncluster_photo_grid.h"
#include "page/component/common/overlay_view_util.h"
#include "routes/service_registry.h"
#include "utils/drop_import_paths.h"

namespace {

// Sets just the view dependency; the others keep the defaults of the deps struct.
std::unique_ptr<FcUnclusterController> defaultController(const Project& project) {
  FcUnclusterControllerDeps deps;
  deps.view = std::make_shared<OverlayViewUtil>();  // the app-wide bars
  return std::make_unique<FcUnclusterController>(project, std::move(deps));
}

}  // namespace

UnclusterView::UnclusterView(FcUnclusterViewContext context, Project project, std::vector<ImageModel> images,
                             std::optional<QStringList> initialImportPaths, QWidget* parent)
    : QWidget(parent),
      _registry(context.registry),
      _project(std::move(project)),
      _images(std::move(images)),
      _initialImportPaths(std::move(initialImportPaths)),
      _imageCache(std::move(context.decode)) {
  // The factory runs even if a controller is already registered, because its result is an argument
  // of put. Use the pointer put returns, not the one made here.
  const auto make = context.makeController ? context.makeController : &defaultController;
  // A controller already registered for the project stays, so its selection survives a new view.
  _controller = _registry->put<FcUnclusterController>(make(_project), controllerTag(_project.id));

  // Owned here until release() passes it to the drop target below; _stack stays as a plain pointer
  // for switching pages. Both pages are children of the stack and are destroyed with it.
  auto stack = std::make_unique<QStackedWidget>();
  _stack = stack.get();
  const QPointer<FcUnclusterController> controller = _controller;
  // Turns a controller member function into a click callback that does nothing once the controller
  // is gone.
  auto runOnController = [this, controller](QCoro::Task<> (FcUnclusterController::*operation)()) {
    return [this, controller, operation] {
      if (controller) _run((controller.data()->*operation)());
    };
  };
  _emptyPage = new QWidget(_stack);
  auto* emptyLayout = new QGridLayout(_emptyPage);
  _emptyTile = new FcPickImageTile(runOnController(&FcUnclusterController::selectFolder),
                                   runOnController(&FcUnclusterController::selectPhotos), true, _emptyPage);
  emptyLayout->addWidget(_emptyTile, 0, 0, Qt::AlignCenter);
  _stack->addWidget(_emptyPage);

  _grid = new FcUnclusterPhotoGrid(
      _controller, _imageCache, context.clock ? context.clock : systemAppClock(),
      [this](QCoro::Task<> task) { _run(std::move(task)); }, _stack);
  _stack->addWidget(_grid);

  QPointer<UnclusterView> self(this);
  // The drop callback never suspends: it hands the items to _run and returns, so the drop target
  // does not wait for the import and nothing reads the lambda's capture afterwards.
  _dropTarget = new DesktopImageDropTarget(
      stack.release(),
      [self](std::vector<DropItem> items) -> QCoro::Task<> {
        if (self) self->_run(self->_onDrop(std::move(items)));
        co_return;
      },
      std::move(context.isTopmost), std::nullopt, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_dropTarget);

  if (_controller) {
    // The delegate asks the controller for the selection while painting, so a change needs a
    // repaint but no model update.
    connect(_controller, &FcUnclusterController::changed, _grid->viewport(), qOverload<>(&QWidget::update));
  }
  _showContent();
}

UnclusterView::~UnclusterView() {
  if (_registry) _registry->remove<FcUnclusterController>(controllerTag(_project.id));
}

bool UnclusterView::showsGrid() const { return _stack->currentWidget() == _grid; }

void UnclusterView::setImages(std::vector<ImageModel> images) {
  _images = std::move(images);
  _showContent();
}

// The grid is emptied even though it is about to be hidden, so it keeps no rows or hover from the
// old list. In the other case it is filled before it becomes the current page.
void UnclusterView::_showContent() {
  if (_images.empty()) {
    _grid->setImages({});
    _stack->setCurrentWidget(_emptyPage);
    return;
  }
  _grid->setImages(_images);
  _stack->setCurrentWidget(_grid);
}

void UnclusterView::_run(QCoro::Task<> task) { _tasks.start(std::move(task)); }

void UnclusterView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Select-all works while the grid has the focus, so the focus is given on each show, not just
  // the first.
  if (showsGrid()) _grid->setFocus(Qt::OtherFocusReason);
  if (_shownOnce) return;
  _shownOnce = true;
  // After the first frame, so that the page is on screen before the import's overlay comes up.
  QMetaObject::invokeMethod(this, &UnclusterView::_startInitialImport, Qt::QueuedConnection);
}

void UnclusterView::_startInitialImport() {
  // This runs from the event queue, so the page may have been hidden or the controller removed
  // since the show event.
  if (!_initialImportPaths || _initialImportPaths->isEmpty() || !isVisible() || !_controller) return;
  // Takes the paths out of the member, so a further call finds an empty list and imports nothing.
  QStringList paths = std::exchange(*_initialImportPaths, {});
  _run(_controller->importFromDroppedImagePaths(std::move(paths)));
}

// The view can be destroyed while the paths are being expanded, so self is tested before any
// member is touched after the await. An empty result is reported as a folder without photos if a
// folder was among the items; otherwise the empty list goes on to the import.
QCoro::Task<> UnclusterView::_onDrop(std::vector<DropItem> items) {
  QPointer<UnclusterView> self(this);
  // Must be worked out before the items are moved into the expansion.
  const bool folderDropped = std::ranges::any_of(items, [](const DropItem& item) { return dropItemIsDirectory(item); });
  auto expanding = expandDropItemsToImagePaths(std::move(items), imageImportExtensions());
  QStringList paths = co_await expanding;
  if (!self || !isVisible() || !_controller) co_return;
  if (paths.isEmpty() && folderDropped) {
    _controller->reportFolderWithoutPhotos();
    co_return;
  }
  auto importing = _controller->importFromDroppedImagePaths(std::move(paths));
  co_await importing;
}
