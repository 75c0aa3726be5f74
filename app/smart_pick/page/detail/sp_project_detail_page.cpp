/*
 * Builds the detail page of one project: a title bar over a stack that shows a loading ring or the
 * photo grid. Its controller sits in the service registry under the project's tag, and the title
 * bar and grid work on it directly. The controller's changed signal drives _sync, which picks the
 * visible body and, once loading is over, imports the paths the page was opened with. Dialog
 * callbacks hold copies of what they use, not the page itself, and the destructor takes the views
 * down before the controller.
 */
#include "smart_pick/page/detail/sp_project_detail_page.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "page/component/common/overlay_view_util.h"
#include "page/component/common/progress_ring.h"
#include "routes/service_registry.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/page/detail/sp_project_detail_title_bar.h"
#include "smart_pick/page/detail/sp_title_bar_shadow.h"
#include "smart_pick/page/dialogs/sp_detection_settings_dialog.h"
#include "smart_pick/page/dialogs/sp_export_photos_dialog.h"
#include "smart_pick/page/grid/sp_photo_cell_painter.h"
#include "smart_pick/page/grid/sp_project_photo_grid.h"

namespace {

constexpr int kLoadingRingSide = 36;

// The page as the place of the session's messages: mounted while the page lives, bars in its overlay.
class SpPageContext final : public SpDetailContext {
 public:
  // The QPointer turns null when the page is destroyed, so a running task may keep this context
  // longer than the page lives: isMounted then answers false and messages are dropped.
  SpPageContext(QWidget* page, std::shared_ptr<ViewUtil> view) : _page(page), _view(std::move(view)) {}
  bool isMounted() const override { return !_page.isNull(); }
  void showInfoBar(const InfoBarOptions& options) override {
    if (_page) _view->showInfoBar(options);
  }

 private:
  QPointer<QWidget> _page;
  std::shared_ptr<ViewUtil> _view;
};

// The export run, holding what it needs by value: the dialog that started it has gone by then.
QCoro::Task<> exportOver(QPointer<SpProjectDetailController> controller, std::shared_ptr<SpDetailContext> context,
                         std::vector<SpImage> photos, QString destination, bool companions,
                         std::optional<QString> folder) {
  // The controller may have gone between the opening of the dialog and the start of the export;
  // nothing is exported then.
  if (!controller) co_return;
  co_await controller->exportPhotosWithOptions(std::move(context), std::move(destination), companions,
                                               std::move(photos), std::move(folder));
}

}  // namespace

// The tag is computed from the member _project, as the parameter has been moved from, so _project
// must be initialised before _tag.
SpProjectDetailPage::SpProjectDetailPage(SpProjectDetailPageDeps deps, SpProject project,
                                         QStringList initialImportPaths, QWidget* parent)
    : QWidget(parent),
      _deps(std::move(deps)),
      _project(std::move(project)),
      _tag(SpProjectDetailController::tagFor(_project.id)),
      _handedOver(std::move(initialImportPaths)) {
  Q_ASSERT(_deps.registry != nullptr && _deps.makeController && _deps.images != nullptr);
  // The fallback has to be in place before the context and the dialog callbacks below copy the
  // view.
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this, _deps.clock);
  _registry = _deps.registry;
  _context = std::make_shared<SpPageContext>(this, _deps.view);
  // A QWidget subclass does not paint a style sheet background without this attribute. The object
  // name must match the selector, which confines the background to the page and keeps it off the
  // child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("spProjectDetailPage"));
  setStyleSheet(QStringLiteral("#spProjectDetailPage { background: %1; }").arg(QColor::fromRgb(kSpPageGround).name()));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The same project's page, should one still be open, keeps its controller; this page then shares it.
  _controller = _deps.registry->put(_deps.makeController(_project), _tag);
  // Without a controller the page stays empty: no views are built and _sync, which relies on
  // controller and body, is not connected.
  if (!_controller) return;

  SpTitleBarDeps bar{.chrome = _deps.chrome, .clock = _deps.clock, .context = _context};
  bar.openDetectionSettings = [registry = _registry, tag = _tag, context = _context, view = _deps.view,
                              clock = _deps.clock](QWidget* anchor, const SpSmartPickSettings& current) {
    showSpProjectDetectionSettingsDialog(
        anchor, current, {.registry = registry, .tag = tag, .context = context, .view = view, .clock = clock});
  };
  bar.openExport = [controller = _controller, context = _context, choose = _deps.chooseFolder](QWidget* anchor) {
    if (!controller) return;
    showSpExportPhotosDialog(
        anchor, {.images = controller->images(),
                 .onExport =
                     [controller, context](std::vector<SpImage> photos, QString destination, bool companions,
                                           std::optional<QString> folder) {
                       // The work is done in a free coroutine because a coroutine keeps its
                       // parameters in its own frame, whereas a lambda's captures go with the
                       // lambda.
                       return exportOver(controller, context, std::move(photos), std::move(destination), companions,
                                         std::move(folder));
                     },
                 .chooseFolder = choose});
  };
  _titleBar = new SpProjectDetailTitleBar(*_controller, std::move(bar), this);
  column->addWidget(_titleBar);

  _body = new QStackedWidget(this);
  _loading = new QWidget(_body);
  auto* centred = new QVBoxLayout(_loading);
  auto* ring = new ProgressRing(_loading);
  ring->setFixedSize(kLoadingRingSide, kLoadingRingSide);
  centred->addWidget(ring, 0, Qt::AlignCenter);
  _body->addWidget(_loading);
  _grid = new SpProjectPhotoGrid(*_controller, *_deps.images, _deps.clock, _deps.isTopmost, _deps.extractRawPreview,
                                 _body);
  _body->addWidget(_grid);
  // The stretch of 1 gives the body the height that the title bar leaves over.
  column->addWidget(_body, 1);
  _titleShadow = new SpTitleBarShadow(_body);

  // Connected before the first _sync, which is needed because a shared controller may have
  // finished loading already and might not signal again.
  connect(_controller, &SpProjectDetailController::changed, this, &SpProjectDetailPage::_sync);
  _sync();
}

SpProjectDetailPage::~SpProjectDetailPage() {
  // Cut first, so that a signal sent during the teardown cannot reach _sync once _body is deleted.
  if (_controller) disconnect(_controller, nullptr, this, nullptr);
  // The views hold the controller: they go before it.
  delete _titleBar;
  // Deleted by hand, since QWidget would delete its children only after this destructor's body,
  // when the controller has already been removed.
  delete _body;
  if (_registry) _registry->remove<SpProjectDetailController>(_tag);
}

SpProjectDetailController* SpProjectDetailPage::controller() const { return _controller.data(); }

// Null when the page was built without a controller and so has no body.
QWidget* SpProjectDetailPage::shownBody() const { return _body ? _body->currentWidget() : nullptr; }

void SpProjectDetailPage::_sync() {
  const bool loading = _controller->loading();
  _body->setCurrentWidget(loading ? _loading : static_cast<QWidget*>(_grid));
  // std::exchange empties the list before the import starts, so further changed signals, the
  // import's own included, do not import the same paths again.
  if (!loading && !_handedOver.isEmpty()) _tasks.keep(_importHandedOver(std::exchange(_handedOver, {})));
}

// The paths are taken by value because the coroutine may outlast the call that passed them.
QCoro::Task<> SpProjectDetailPage::_importHandedOver(QStringList paths) {
  QPointer<SpProjectDetailController> controller = _controller;
  if (controller) co_await controller->importFromDroppedImagePaths(std::move(paths));
}
