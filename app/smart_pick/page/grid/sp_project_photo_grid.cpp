/*
 * Switches between three pages, an add button, a "no match" label and the photo grid, all inside
 * one drop target. Each notice from the controller runs _refresh, which chooses the page from the
 * project's photos and the filtered ones. The button and the drops only call the controller, and
 * the pages change once it reports back.
 */
#include "smart_pick/page/grid/sp_project_photo_grid.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "page/component/common/ogp_pick_image_button.h"
#include "page/component/common/app_style.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"
#include "utils/drop_import_paths.h"

namespace {

// Equal stretches above and below keep the child in the middle. The returned box is what goes into
// the stack, not the child.
QWidget* centred(QWidget* child, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  column->addWidget(child, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return box;
}

}  // namespace

SpProjectPhotoGrid::SpProjectPhotoGrid(SpProjectDetailController& controller, DecodedImageCache& images,
                                       std::shared_ptr<AppClock> clock,
                                       DesktopImageDropTarget::TopmostProbe isTopmost,
                                       SpPhotoGridView::ExtractRawPreview extractRawPreview, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  _stack = new QStackedWidget;
  // The callbacks capture this guarded pointer rather than the reference, so a click or drop after
  // the controller is gone does nothing.
  const QPointer<SpProjectDetailController> target(&controller);
  _add = new OgpPickImageButton({.selectFolder =
                                     [target] {
                                       if (target) QCoro::Task<> choosing = target->selectFolder();
                                     },
                                 .selectPhotos =
                                     [target] {
                                       if (target) QCoro::Task<> choosing = target->selectPhotos();
                                     }},
                                _stack);
  // Must be the first page added, since _refresh selects it by index 0.
  _stack->addWidget(centred(_add, _stack));
  _noMatch = new QLabel(QStringLiteral("无匹配照片"), _stack);
  _noMatch->setAlignment(Qt::AlignCenter);
  _noMatch->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent;")
                              .arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  _stack->addWidget(_noMatch);
  _grid = new SpPhotoGridView(controller, images, std::move(clock), std::move(extractRawPreview), _stack);
  _stack->addWidget(_grid);
  const QPointer<SpProjectPhotoGrid> self(this);
  // Dropped items are first expanded to image paths and then imported; both guards are checked in
  // between because that wait can outlast the widget or the controller.
  _drop = new DesktopImageDropTarget(
      _stack,
      [self, target](std::vector<DropItem> items) -> QCoro::Task<> {
        auto expanding = expandDropItemsToImagePaths(std::move(items), kDropExtSmartPick());
        QStringList paths = co_await expanding;
        if (!self || !target) co_return;  // the grid went while the folders were walked
        auto importing = target->importFromDroppedImagePaths(std::move(paths));
        co_await importing;
      },
      std::move(isTopmost));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_drop);
  connect(&controller, &SpProjectDetailController::changed, this, &SpProjectPhotoGrid::_refresh);
  // Picks the first page now instead of waiting for a notice.
  _refresh();
}

SpProjectPhotoGrid::~SpProjectPhotoGrid() = default;

// For the first page the current widget is the centring box, so the button inside it is returned
// instead.
QWidget* SpProjectPhotoGrid::shownView() const {
  QWidget* page = _stack->currentWidget();
  return page == _noMatch || page == _grid ? page : _add;
}

void SpProjectPhotoGrid::_refresh() {
  // Tests the whole project first: no photos at all offers the add button, while photos that are
  // all filtered out give the label. With 5 photos and 0 shown, the label appears.
  if (_controller.images().empty()) {
    _stack->setCurrentIndex(0);
  } else {
    _stack->setCurrentWidget(_controller.displayImages().empty() ? static_cast<QWidget*>(_noMatch) : _grid);
  }
}
