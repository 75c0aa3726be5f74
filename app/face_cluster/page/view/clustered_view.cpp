/*
 * Assembles the clustered page and switches it between three stacked pages: a ring, an empty
 * notice and the row of panels. The constructor obtains the controller, fills one shared scope and
 * hands it to the panels, so they act on the same controller, image cache and task list. After
 * that, the controller's changed signal calls _refresh, which reads the state anew and pushes it
 * into the panels. Creating a person is a coroutine that runs through the same scope.
 */
#include "face_cluster/page/view/clustered_view.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>

#include "page/component/common/overlay_view_util.h"
#include "page/component/common/progress_ring.h"
#include "face_cluster/page/component/fc_create_cluster_dialog.h"
#include "face_cluster/page/view/fc_cluster_list_panels.h"
#include "face_cluster/page/view/fc_clustered_photo_pane.h"
#include "routes/service_registry.h"
#include "utils/event_bus.h"

namespace {

// The fallback when the context brings no handler of its own.
void logUncaught(std::exception_ptr error) {
  qWarning().noquote() << "Clustered view operation failed:" << fcErrorText(error);
}

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedWidth(1);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.1);"));
  return line;
}

}  // namespace

ClusteredView::ClusteredView(FcClusteredViewContext context, Project project, QWidget* parent)
    : QWidget(parent),
      _registry(context.registry),
      _project(std::move(project)),
      _imageCache(std::move(context.decode)) {
  Q_ASSERT(context.makeController && context.events != nullptr && context.clock && context.loadFaces);
  // A controller already registered for the project is shared with the views that found it.
  _controller = _registry->put<FcClusteredController>(context.makeController(_project), controllerTag(_project.id));
  const std::shared_ptr<AppClock> clock = context.clock;

  // The scope gets its controller before the panels are made, because their constructors already
  // read it: FcClusterListPanel attaches its scroll bar and refreshes itself there.
  _scope = std::make_shared<FcClusteredViewScope>();
  _scope->controller = _controller;
  _scope->events = context.events;
  _scope->view = std::make_shared<OverlayViewUtil>(this, clock);
  _scope->uncaught = context.uncaught ? std::move(context.uncaught) : FcClusteredViewScope::UncaughtErrorHandler(logUncaught);
  _scope->readDimensions = std::move(context.readDimensions);
  _scope->images = &_imageCache;
  _scope->loadFaces = std::move(context.loadFaces);
  // A copy shares the view's task list, and operations still running when the view goes run to their end.
  _scope->start = [tasks = _tasks](QCoro::Task<> task) mutable { tasks.start(std::move(task)); };
  if (_controller) _controller->setViewUtil(_scope->view);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _stack = new QStackedWidget(this);
  layout->addWidget(_stack);
  _loadingPage = new QWidget(_stack);
  auto* ringLayout = new QGridLayout(_loadingPage);
  auto* ring = new ProgressRing(_loadingPage);
  ring->setFixedSize(48, 48);
  ringLayout->addWidget(ring, 0, 0, Qt::AlignCenter);
  _stack->addWidget(_loadingPage);
  _emptyPage = new QLabel(QStringLiteral("没有人物数据"), _stack);
  _emptyPage->setAlignment(Qt::AlignCenter);
  _stack->addWidget(_emptyPage);

  _mainPage = new QWidget(_stack);
  auto* row = new QHBoxLayout(_mainPage);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The callback is kept by a child widget, so it checks that the view still exists before calling
  // it.
  const QPointer<ClusteredView> self(this);
  _personList = new FcClusterListPanel(_scope, [self] {
    if (self) self->showCreateClusterDialog();
  }, _mainPage);
  row->addWidget(_personList);
  _suspectedDivider = divider(_mainPage);
  row->addWidget(_suspectedDivider);
  _suspectedList = new FcIsolatedListPanel(_scope, _mainPage);
  _suspectedList->setFixedWidth(kListWidth);
  row->addWidget(_suspectedList);
  _paneDivider = divider(_mainPage);
  row->addWidget(_paneDivider);
  _photoPane = new FcClusteredPhotoPane(_scope, clock, _mainPage);
  row->addWidget(_photoPane, 1);
  _sidebarDivider = divider(_mainPage);
  row->addWidget(_sidebarDivider);
  if (context.makeSidebar && _controller) {
    // The parent set on the next line takes over the ownership released here. Without a factory or
    // a controller _sidebar stays null, which _refresh allows for.
    _sidebar = context.makeSidebar(*_scope).release();
    _sidebar->setParent(_mainPage);
    row->addWidget(_sidebar);
  }
  _stack->addWidget(_mainPage);

  if (_controller) connect(_controller, &FcClusteredController::changed, this, &ClusteredView::_refresh);
  // A shared controller may have finished loading before the connection was made, so its present
  // state is shown now instead of at the next change.
  _refresh();
}

ClusteredView::~ClusteredView() {
  // Uses the tag the controller was registered under. The panels are child widgets and are deleted
  // after this body, so their destructors must cope with a controller that may already be gone.
  if (_registry) _registry->remove<FcClusteredController>(controllerTag(_project.id));
}

bool ClusteredView::showsLoading() const { return _stack->currentWidget() == _loadingPage; }

QString ClusteredView::emptyText() const { return _stack->currentWidget() == _emptyPage ? _emptyPage->text() : QString(); }

void ClusteredView::_refresh() {
  // Without a controller the stack stays on the page added first, the ring.
  if (!_controller) return;
  const FcClusteredController& controller = *_controller;
  // Loading is tested first, since empty lists say nothing about the project until it has ended.
  if (controller.isLoading()) {
    _stack->setCurrentWidget(_loadingPage);
    return;
  }
  if (controller.allClusters().empty() && controller.unclassifiedImageCount() == 0) {
    _stack->setCurrentWidget(_emptyPage);
    return;
  }
  const bool expanded = controller.isClusterListExpanded();
  // An expanded person list takes the whole row, so it overrides an open suspected column.
  const bool suspected = !expanded && controller.showIsolated();
  if (expanded) {
    // Undoes setFixedWidth, which sets both the minimum and the maximum.
    _personList->setMinimumWidth(0);
    _personList->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    _personList->setFixedWidth(kListWidth);
  }
  _suspectedDivider->setVisible(suspected);
  _suspectedList->setVisible(suspected);
  _paneDivider->setVisible(!expanded);
  _photoPane->setVisible(!expanded);
  // The divider exists even without a sidebar, so its visibility depends on both.
  _sidebarDivider->setVisible(!expanded && _sidebar != nullptr);
  if (_sidebar != nullptr) _sidebar->setVisible(!expanded);
  // Stretch 1 lets the expanded list fill the row. Collapsed, it has 0 and the photo pane takes
  // the rest: with the suspected column open, the pane starts after 200 + 1 + 200 + 1 = 402
  // pixels.
  static_cast<QHBoxLayout*>(_mainPage->layout())->setStretchFactor(_personList, expanded ? 1 : 0);
  _personList->refresh();
  _suspectedList->refresh();  // also while hidden, so it never holds tiles of clusters that changed kind
  if (!expanded) _photoPane->refresh();
  // Switched last, so the page appears with its panels already up to date.
  _stack->setCurrentWidget(_mainPage);
}

void ClusteredView::showCreateClusterDialog() { _scope->run(_createCluster()); }

QCoro::Task<> ClusteredView::_createCluster() {
  const QPointer<ClusteredView> self(this);
  // The local copy keeps the scope alive while the dialog is open, and no member of the view is
  // used after the wait.
  const std::shared_ptr<FcClusteredViewScope> scope = _scope;
  if (!scope->controller) co_return;
  auto asking = FcCreateClusterDialog::show(this, scope->controller->getNextDefaultClusterName());
  const std::optional<std::optional<QString>> name = co_await asking;
  // An empty outer optional ends here without creating anything, while an empty inner one is
  // passed on to createCluster as it is. The controller is tested again because it can go while
  // the dialog is open.
  if (!name || !scope->controller) co_return;
  scope->runShowingError(scope->controller->createCluster(*name), QStringLiteral("创建人物失败: "));
}
