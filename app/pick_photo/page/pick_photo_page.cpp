/*
 * Builds the pick screen's widgets once, then keeps them in step with the controller: a change
 * notice runs _rebuild, which reads the controller afresh and hands the result to the strips,
 * grid, dock and open gallery. Construction follows dependencies: picture threads, controller,
 * marking flow, widgets, and only then the notices. Cell hooks remember a photo by its path and
 * look it up in the controller when used, because the list may have changed since the cell was
 * made. Galleries and slide shows are handed to the host through pushPage, so they work through
 * hooks and guarded pointers.
 */
#include "pick_photo/page/pick_photo_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "page/component/common/image_fit.h"
#include "page/component/watermark/tiled_raster_share.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/dock/pp_pick_confirm_dock.h"
#include "pick_photo/page/dock/pp_pick_confirm_flow.h"
#include "pick_photo/page/gallery/pp_controller_gallery_seams.h"
#include "pick_photo/page/gallery/pp_gallery_watermark.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "pick_photo/page/grid/pp_pick_grid_area.h"
#include "pick_photo/page/grid/pp_pick_photo_grid.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"
#include "pick_photo/page/grid/pp_rounded_picture_share.h"
#include "pick_photo/page/grid/pp_shrinking_cell.h"
#include "pick_photo/page/marking/pp_controller_marking_seams.h"
#include "pick_photo/page/marking/pp_controller_star_filter.h"
#include "pick_photo/page/marking/pp_photo_mark_overlay.h"
#include "pick_photo/page/marking/pp_photo_marking_flow.h"
#include "pick_photo/page/marking/pp_star_filter_bar.h"
#include "pick_photo/page/pp_confirm.h"
#include "pick_photo/page/slide_show/pick_slide_play_page.h"
#include "pick_photo/page/package/pp_pick_package_chooser.h"
#include "routes/service_registry.h"
#include "utils/drop_import_paths.h"

namespace {

QLabel* emptyLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("ppPickEmptyText"));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128); font-size: 14px;"));
  return label;
}

// At most two picture jobs run at once on the page's own pool; a third waits in its queue until
// one ends.
constexpr int kPictureThreads = 2;

}  // namespace

PickPhotoPage::PickPhotoPage(PickPhotoPageDeps deps, PpProject project,
                             std::optional<QSet<QString>> pickOnlyNormalizedPaths, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)), _shootTimes(std::make_unique<PpPickShootTimeCache>()),
      _pictureThreads(std::make_shared<QThreadPool>()), _tileShare(std::make_shared<PpRoundedPictureShare>()) {
  // The limit is set before the raster share gets its runner, so no job can start under the pool's
  // default thread count.
  _pictureThreads->setMaxThreadCount(kPictureThreads);
  _rasterShare = std::make_shared<TiledRasterShare>(_deps.clock, _onPictureThreads());
  setObjectName(QStringLiteral("ppPickPhotoPage"));
  // A controller registered already (an earlier build of this page) is the one kept.
  _controller = _deps.registry.put(_deps.makeController(std::move(project), std::move(pickOnlyNormalizedPaths)));
  // The flow is built over the controller, so it has to follow the registration above. Without a
  // controller it gets empty seams but still exists, because the cells' mark overlays dereference
  // it.
  _marking = std::make_unique<PpPhotoMarkingFlow>(
      _controller ? ppMarkingSeamsOver(*_controller, [this](QString title, QString content) {
        return _confirm(std::move(title), std::move(content));
      })
                  : PpMarkingSeams{},
      *_deps.clock);
  _build();
  // Connected only after _build, since _rebuild uses the strips and the filter bar without testing
  // them for null. Connecting delivers no notice by itself, hence the explicit first _rebuild
  // below.
  if (_controller) connect(_controller, &PickPhotoController::changed, this, &PickPhotoPage::_rebuild);
  _rebuild();
}

PickPhotoPage::~PickPhotoPage() {
  // Cuts every connection from the controller to this page before the controller is removed, so a
  // late notice cannot run _rebuild on a page that is being destroyed.
  if (_controller) disconnect(_controller, nullptr, this, nullptr);
  _deps.registry.remove<PickPhotoController>();
}

PickPhotoController* PickPhotoPage::controller() const { return _controller; }

// The returned runner holds its own share of the pool, so the pool lives as long as the page or
// any holder of a runner, whichever lasts longer.
std::function<QFuture<QImage>(std::function<QImage()>)> PickPhotoPage::_onPictureThreads() const {
  return [threads = _pictureThreads](std::function<QImage()> job) { return QtConcurrent::run(threads.get(), std::move(job)); };
}

// Stacks the sections from top to bottom. Only the grid area has a stretch, so it takes the height
// the fixed strips leave. The dock comes last: it uses the grid's viewport as its backdrop and
// floats outside the column.
void PickPhotoPage::_build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_buildTitleBar());

  _retouchStrip = new QProgressBar(this);
  _retouchStrip->setObjectName(QStringLiteral("ppPreRetouchStrip"));
  _retouchStrip->setFixedHeight(3);
  _retouchStrip->setTextVisible(false);
  column->addWidget(_retouchStrip);

  _filterLine = new QWidget(this);
  _filterLine->setFixedHeight(1);
  _filterLine->setAttribute(Qt::WA_StyledBackground);
  _filterLine->setStyleSheet(QStringLiteral("background: black;"));
  column->addWidget(_filterLine);
  // The bar asks for its view at each rebuild, possibly after the controller has gone; the guarded
  // pointer then yields an empty view instead of a dangling access.
  QPointer<PickPhotoController> held = _controller;
  _filterBar = new PpStarFilterBar(
      [held] { return held ? ppStarFilterView(*held) : PpStarFilterView{}; },
      _controller ? ppStarFilterActions(*_controller) : PpStarFilterActions{}, this);
  column->addWidget(_filterBar);
  column->addWidget(_buildGridArea(), 1);
  _buildDock();
}

QWidget* PickPhotoPage::_buildTitleBar() {
  if (!_controller) {
    // A blank strip of the title's height keeps the sections below in their usual place; _titleBar
    // stays null in this case.
    auto* empty = new QWidget(this);
    empty->setFixedHeight(kTitleHeight);
    return empty;
  }
  // Works on a copy, so filling in the page's clock leaves _deps.titleBar as the host gave it.
  PickPhotoTitleBarDeps bar = _deps.titleBar;
  if (!bar.exports.clock) bar.exports.clock = _deps.clock;
  _titleBar = new PickPhotoTitleBar(*_controller, std::move(bar), [this] { _playSlideShow(); },
                                    [this] {
                                      if (_deps.popPage) _deps.popPage();
                                    },
                                    this);
  return _titleBar;
}

// Pushes a slide show that reads its photos from the controller through seams. They capture a
// guarded controller pointer instead of the page, and give an empty list once the controller has
// gone.
void PickPhotoPage::_playSlideShow() {
  if (!_controller || !_deps.pushPage) return;
  QPointer<PickPhotoController> controller = _controller;
  const auto photosOf = [controller](bool selectedOnly) {
    if (!controller) return std::vector<LocalPhoto>{};
    if (selectedOnly) return copiesOfPhotos(controller->selectedPhotoList());
    std::vector<LocalPhoto> all;
    // Copies each photo, so the show's list does not point into the controller's own photos.
    for (const auto& photo : controller->photos()) all.push_back(*photo);
    return all;
  };
  auto show = std::make_unique<PickSlidePlayPage>(
      PpSlideShowSeams{
          .photos = [photosOf] { return photosOf(false); },
          .selectedPhotos = [photosOf] { return photosOf(true); },
          .passMode = [controller] { return controller && controller->isPassMode(); },
          .close = _deps.popPage,
      },
      _deps.images, _deps.clock);
  // The show is the connection's context, so the connection ends with it and the raw pointer is
  // not used afterwards. This must come before the move below, which empties `show`.
  connect(_controller, &PickPhotoController::changed, show.get(), [shown = show.get()] { shown->refresh(); });
  _deps.pushPage(std::move(show));
}

// The order in which views join the stack is a contract with _rebuildGrid, which selects them by
// number: 0 is loading, 1 the empty text, 2 the grid. A view inserted between them would shift
// those numbers.
QWidget* PickPhotoPage::_buildGridArea() {
  auto* stackHolder = new QWidget;
  _areaStack = new QStackedLayout(stackHolder);

  auto* loading = new QWidget(stackHolder);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  _loadingBar = new QProgressBar(loading);
  _loadingBar->setObjectName(QStringLiteral("ppPickLoadingBar"));
  _loadingBar->setFixedWidth(kLoadingBarWidth);
  _loadingBar->setTextVisible(false);
  loadingColumn->addWidget(_loadingBar, 0, Qt::AlignHCenter);
  loadingColumn->addSpacing(20);
  auto* loadingText = new QLabel(QStringLiteral("正在加载照片..."), loading);
  loadingText->setStyleSheet(QStringLiteral("color: white; font-size: 12pt;"));
  loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  _areaStack->addWidget(loading);

  _emptyText = emptyLabel(stackHolder);
  _areaStack->addWidget(_emptyText);

  // The grid makes and refreshes its cells through these two callbacks. Both ignore the index and
  // size they are given and work from the photo alone.
  _grid = new PpPickPhotoGrid([this](const LocalPhoto& photo, int, QSizeF) { return _makeCell(photo); },
                              [this](QWidget& cell, const LocalPhoto& photo, int, QSizeF) { _updateCell(cell, photo); },
                              stackHolder);
  _grid->setObjectName(QStringLiteral("ppPickPhotoGrid"));
  _grid->viewport()->setObjectName(QStringLiteral("ppPickGridViewport"));
  _areaStack->addWidget(_grid);

  DesktopImageDropTarget::TopmostProbe isTopmost = _deps.isTopmost;
  if (!isTopmost) isTopmost = [](const QWidget* view) { return view->window()->isActiveWindow() || view->isVisible(); };
  return new DesktopImageDropTarget(
      stackHolder, [this](std::vector<DropItem> items) { return _importDropped(std::move(items)); }, isTopmost, {}, this);
}

void PickPhotoPage::_buildDock() {
  _dock = new PpPickConfirmDock(
      PpPickDockActions{
          .openChooser = [this](std::optional<std::int64_t> packageId) { _openChooser(packageId); },
          .confirm =
              [this] {
                if (!_controller) return;
                // Confirming may lead to the chooser; from here it opens with no particular
                // package, while the dock's own openChooser action passes on the id it was given.
                ppConfirmPickWithSummaryDialog(this, *_controller, [this] { return _openChooser(std::nullopt); });
              },
          .revoke =
              [this] {
                if (_controller) _controller->revokePickFloating();
              },
      },
      this);
  if (_grid) {
    _dock->setBackdrop(_grid->viewport());
    // The dock has the grid as its backdrop, so it must repaint when the grid scrolls beneath it.
    // qOverload<> picks the update() without arguments, which drops the scroll value.
    connect(_grid->verticalScrollBar(), &QScrollBar::valueChanged, _dock, qOverload<>(&QWidget::update));
  }
}

// No layout manages the dock, so its place is worked out from the page's rectangle here, on every
// rebuild and resize. Raising it keeps it above the sibling widgets it overlaps.
void PickPhotoPage::_rebuildDock() {
  if (!_controller || !_dock) return;
  _dock->setView(ppPickDockView(*_controller));
  _dock->setGeometry(_dock->placeIn(rect()));
  _dock->raise();
}

QCoro::Task<> PickPhotoPage::_openChooser(std::optional<std::int64_t> packageId) {
  if (!_controller) co_return;
  // The named local keeps the chooser's task in this coroutine's frame until the await has
  // finished.
  auto choosing = openPpPickPackageChooser(this, *_controller, packageId);
  co_await choosing;
}

// The page's dark ground is painted, not set by a style sheet: a style sheet here would reach every cell of the
// grid and every layer of each, and restyle them all whenever cells are made.
void PickPhotoPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), PpPickPhotoGrid::kGround);
}

// The controller is tested before the geometry is compared because _gridGeometry dereferences it;
// with no controller, _rebuildGrid returns at once. A grid that has no layout yet is rebuilt
// whatever its width.
void PickPhotoPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The grid follows the window's width: a page resized under the same width (as when it is first shown) keeps
  // the grid's list and cells as the last change left them.
  if (!_controller || !_grid->layout() || _gridGeometry() != _grid->geometry()) _rebuildGrid();
  // Runs even when the grid was left alone: a change of height keeps the grid's geometry equal,
  // but the dock is placed from the whole rectangle.
  _rebuildDock();
}

// Refreshes each section from the controller's present state. Once the controller is gone it
// returns at once, leaving the widgets as they last were.
void PickPhotoPage::_rebuild() {
  if (!_controller) return;
  const PickPhotoController& controller = *_controller;
  const bool retouching = controller.project().presetId.has_value() && controller.isPreRetouchRunning();
  _retouchStrip->setVisible(retouching);
  if (retouching) {
    const int total = controller.preRetouchTotal();
    // With no total known the range becomes 0 to 0, which Qt shows as a busy bar. Otherwise it
    // counts photos: 10 done of 40 gives the range 0 to 40 and the value 10, a quarter full.
    _retouchStrip->setRange(0, total < 1 ? 0 : total);
    _retouchStrip->setValue(total < 1 ? 0 : controller.preRetouchDone());
  }

  // The bar needs both pick mode 1 and the controller's own flag. The line above it follows the
  // same condition, and a hidden bar is not rebuilt until it shows again.
  const bool filterShown = controller.pickMode() == 1 && controller.isStarFilterBarShown();
  _filterLine->setVisible(filterShown);
  _filterBar->setVisible(filterShown);
  if (filterShown) _filterBar->rebuild();

  _rebuildGrid();
  _rebuildDock();
  // A closed gallery has cleared the guarded pointer; the cast of null gives null and nothing is
  // refreshed.
  if (auto* gallery = qobject_cast<PickGalleryPage*>(_gallery.data())) gallery->refresh();
}

// Chooses one of the three stacked views. The loading and empty cases return early without
// touching the grid, which keeps its previous input until the next grid case replaces it.
void PickPhotoPage::_rebuildGrid() {
  if (!_controller || !_areaStack) return;
  const PickPhotoController& controller = *_controller;
  const PpPickGridArea area = ppPickGridArea(controller);
  switch (area.kind) {
    case PpPickGridArea::Kind::Loading:
      // Without a percentage the range is 0 to 0, a busy bar. With one it is 0 to 100, and the
      // cast drops any fraction, so 37.6 would show as 37.
      _loadingBar->setRange(0, area.loadPercent ? 100 : 0);
      _loadingBar->setValue(area.loadPercent ? static_cast<int>(*area.loadPercent) : 0);
      _areaStack->setCurrentIndex(0);
      return;
    case PpPickGridArea::Kind::Empty:
      _emptyText->setText(area.emptyText);
      _areaStack->setCurrentIndex(1);
      return;
    case PpPickGridArea::Kind::Grid:
      break;
  }
  const PpPickGridGeometry geometry = _gridGeometry();
  const int count = static_cast<int>(area.shown.size());
  // The input is set before the grid is brought forward, so the stack does not switch to a stale
  // list. The cell size enters the identity key only by way of the column count.
  _grid->setInput(PpPickPhotoGrid::Input{
      .photos = copiesOfPhotos(area.shown),
      .geometry = geometry,
      .listLayout = controller.listLayout(),
      .identityKey = ppPickGridIdentityKey(controller.listLayout(), controller.masonryLayoutEpoch(),
                                           controller.thumbFit(), geometry.columns, count),
  });
  _areaStack->setCurrentIndex(2);
}

// Needs a live controller; callers test for it first. The width is that of the top-level window,
// not the page's own, and the dock's visibility is part of the result, so showing or hiding the
// dock can change the geometry.
PpPickGridGeometry PickPhotoPage::_gridGeometry() const {
  return PpPickGridGeometry::of(window()->width(), _controller->gridThumbnailSize(),
                                ppPickFloatingDockVisible(*_controller));
}

// Wraps a photo cell in a shrinking holder that plays its removal. _updateCell relies on exactly
// this nesting, so the two must change together.
std::unique_ptr<QWidget> PickPhotoPage::_makeCell(const LocalPhoto& photo) {
  if (!_controller) return nullptr;
  const QString path = photo.path;
  PpGridCellHooks hooks;
  // The index is found at the click, not when the cell was made. If the photo stood at index 2 and
  // one before it has since left the shown list, the gallery opens at 1; if it is no longer shown,
  // nothing opens.
  hooks.open = [this, path] {
    const auto shown = _controller ? ppPickShownPhotos(*_controller) : std::vector<LocalPhoto*>{};
    for (std::size_t index = 0; index < shown.size(); ++index)
      if (shown[index]->path == path) return _openGallery(static_cast<int>(index));
  };
  hooks.openRemark = [this, path] {
    if (LocalPhoto* own = _ownPhoto(path)) _openRemark(*own);
  };
  hooks.toggleRecommended = [this, path] {
    if (LocalPhoto* own = _ownPhoto(path)) _controller->toggleRecommended(*own);
  };
  // Each overlay acts through the page's single marking flow, so the overlays must not outlive the
  // page's `_marking`.
  hooks.markControls = [this](const LocalPhoto& shown, bool hovered) -> std::unique_ptr<QWidget> {
    return std::make_unique<PpPhotoMarkOverlay>(shown, *_marking, hovered);
  };
  hooks.hoverMarkControls = [](QWidget& controls, bool hovered) {
    if (auto* overlay = dynamic_cast<PpPhotoMarkOverlay*>(&controls)) overlay->setCellHovered(hovered);
  };
  // The rasters, the runner's pool and the tiles are shared by all cells, so cells of one size can
  // reuse the same pictures.
  hooks.rasters = _rasterShare;
  hooks.runScaling = _onPictureThreads();
  hooks.tiles = _tileShare;
  auto cell =
      std::make_unique<PickPhotoGridCell>(_cellInputs(photo), std::move(hooks), _deps.images, *_shootTimes, _deps.clock);
  auto holder = std::make_unique<PpShrinkingCell>(std::move(cell), _deps.clock);
  holder->setRemoving(photo.removalPending);
  return holder;
}

// Needs a live controller. A thumb fit of 1 means the whole picture is contained; any other value
// covers the cell. The settings and the watermark epoch are read anew at each call, so an updated
// cell gets the current ones.
PpGridCellInputs PickPhotoPage::_cellInputs(const LocalPhoto& photo) const {
  const PickPhotoController& controller = *_controller;
  return PpGridCellInputs{
      .photo = photo,
      .fit = controller.thumbFit() == 1 ? ImageFit::Contain : ImageFit::Cover,
      .showInfo = controller.showPhotoInfo() != 0,
      .settings = controller.settings(),
      .watermarkFolder = controller.watermarkFolder(),
      .watermarkEpoch = static_cast<qint64>(controller.watermarkImageEpoch()),
      .preRetouchPreset = controller.project().presetId.has_value(),
  };
}

void PickPhotoPage::_updateCell(QWidget& holder, const LocalPhoto& photo) {
  auto* shrinking = qobject_cast<PpShrinkingCell*>(&holder);
  if (!shrinking || !_controller) return;
  // The static cast holds because _makeCell puts a PickPhotoGridCell into every holder it makes.
  static_cast<PickPhotoGridCell&>(shrinking->cell()).setInputs(_cellInputs(photo));
  shrinking->setRemoving(photo.removalPending);
}

void PickPhotoPage::_openGallery(int index) {
  if (!_controller || !_deps.pushPage) return;
  // Made when a gallery is first opened and kept for later ones. Its callback goes through
  // _gallery, so it repaints whichever gallery is open and does nothing when none is.
  if (!_galleryWatermark)
    _galleryWatermark = std::make_unique<PpGalleryWatermark>(_deps.clock, [this] {
      if (_gallery) _gallery->update();
    });
  PpGalleryHostHooks hooks;
  hooks.context = this;
  // The gallery hands over a copy, so the controller's own photo is looked up by path before the
  // remark dialog opens; a photo that has left the list opens none.
  hooks.openRemark = [this](const LocalPhoto& copy) {
    if (LocalPhoto* own = _ownPhoto(copy.path)) _openRemark(*own);
  };
  hooks.showError = _deps.showError;
  hooks.close = _deps.popPage;
  hooks.confirm = [this](QString title, QString content) { return _confirm(std::move(title), std::move(content)); };
  hooks.refresh = [this] {
    if (auto* gallery = qobject_cast<PickGalleryPage*>(_gallery.data())) gallery->refresh();
  };
  hooks.watermark = _galleryWatermark.get();
  std::unique_ptr<PickGalleryPage> gallery;
  // Any list condition other than 0 opens the picked variant with its own seams. Both share the
  // base type, so the refreshes through _gallery work for either.
  if (_controller->condition() != 0)
    gallery = std::make_unique<PickedGalleryPage>(index, ppPickedGallerySeamsOver(*_controller, std::move(hooks)),
                                                  _deps.images);
  else
    gallery = std::make_unique<PickGalleryPage>(index, ppGallerySeamsOver(*_controller, std::move(hooks)), _deps.images);
  // Noted before the move hands the page to the host. The pointer clears itself when the host
  // deletes the gallery.
  _gallery = gallery.get();
  _deps.pushPage(std::move(gallery));
}

// Searches the full list, not just the shown one, and returns the first match. The controller
// keeps ownership, so use the pointer at once and do not store it across a change of the list.
LocalPhoto* PickPhotoPage::_ownPhoto(const QString& path) const {
  if (!_controller) return nullptr;
  for (const auto& own : _controller->photos())
    if (own->path == path) return own.get();
  return nullptr;
}

void PickPhotoPage::_openRemark(const LocalPhoto& photo) {
  if (!_controller) return;
  showPhotoRemarkDialog(this, photo, ppRemarkSeamsOver(*_controller, _deps.showSuccess), _deps.images);
}

QCoro::Task<> PickPhotoPage::_importDropped(std::vector<DropItem> items) {
  // The page may be deleted while the drop is being expanded, so after the await the code goes
  // through this guarded pointer instead of `this`.
  QPointer<PickPhotoPage> self(this);
  auto expanding = expandPickPhotoDropItems(std::move(items));
  QStringList paths = co_await expanding;
  // A page closed while the drop was expanded takes nothing.
  if (!self || !self->_controller) co_return;
  auto importing = self->_controller->importDroppedPaths(std::move(paths));
  co_await importing;
}

// Not a coroutine itself: it passes on the task ppConfirm returns, with the page as the context
// for the dialog.
QCoro::Task<bool> PickPhotoPage::_confirm(QString title, QString content) {
  return ppConfirm(_deps.confirm, this, std::move(title), std::move(content));
}
