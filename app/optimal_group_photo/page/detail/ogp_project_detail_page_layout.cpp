// The page's widgets: built once, shown and hidden by the sync as the controller changes.
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/page/celebration/ogp_auto_best_merge_celebration.h"
#include "optimal_group_photo/page/detail/ogp_detail_tool_layers.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "page/component/common/ogp_pick_image_button.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_panel.h"
#include "page/component/common/app_style.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/zoomable_viewport.h"
#include "utils/drop_import_paths.h"

namespace {

constexpr int kRingSide = 40;

// A line is one pixel thick across its orientation; its length is left to the layout it is added
// to.
QWidget* blackLine(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: black;"));
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  return line;
}

// Only fixes the size. The position comes from centred, whose layout also takes over the parent,
// so callers can pass null here.
ProgressRing* centredRing(QWidget* parent) {
  auto* ring = new ProgressRing(parent);
  ring->setFixedSize(kRingSide, kRingSide);
  return ring;
}

// `child` in the middle of a holder that takes the free room.
QWidget* centred(QWidget* child, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  // Equal stretches above and below share the free height: a 40 px ring in a 500 px holder gets
  // 230 px on each side.
  layout->addStretch(1);
  layout->addWidget(child, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return holder;
}

}  // namespace

void OgpProjectDetailPage::_buildLayout() {
  // A QWidget subclass does not paint its style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("ogpProjectDetailPage"));
  // The id selector keeps the black to the page itself; a bare background rule would pass down to
  // the child widgets.
  setStyleSheet(QStringLiteral("#ogpProjectDetailPage { background: black; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  WindowChrome chrome = _deps.chrome;
  _topBar = new OgpDetailTopBar(chrome, this);
  // Goes through a lambda so that no base photo is preset, unlike the strip's own one-click
  // action, which passes the tapped photo.
  connect(_topBar, &OgpDetailTopBar::oneClickRequested, this, [this] { showOneClickDialog(); });
  connect(_topBar, &OgpDetailTopBar::exportRequested, this, &OgpProjectDetailPage::showExportDialog);
  connect(_topBar, &OgpDetailTopBar::closeRequested, this, &OgpProjectDetailPage::closePage);
  column->addWidget(_topBar);
  column->addWidget(blackLine(Qt::Horizontal, this));

  _bodySwitch = new QStackedWidget(this);
  // Index 0 is the ring and index 1 the body. There are only two pages for the three Body values,
  // so an index cannot be taken from the enum.
  _loadingRing = centredRing(nullptr);
  _bodySwitch->addWidget(centred(_loadingRing, _bodySwitch));
  _bodySwitch->addWidget(_buildBody());
  // Only the body has a stretch, so it takes all the height the bar and the line leave.
  column->addWidget(_bodySwitch, 1);
}

QWidget* OgpProjectDetailPage::_buildBody() {
  // Created without a parent: the drop target made at the end receives it, and that target is what
  // goes into the body switch.
  _bodyStack = new QWidget;
  // Lets eventFilter see the resizes, which the celebration needs because it lies over the row and
  // is not part of its layout.
  _bodyStack->installEventFilter(this);
  auto* row = new QHBoxLayout(_bodyStack);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The row is filled from left to right: strip, line, preview, line, tool panel. Only the preview
  // has a stretch, so a wider window gives its extra room to the photo.
  _stripColumn = _buildStripColumn(_bodyStack);
  row->addWidget(_stripColumn);
  _stripLine = blackLine(Qt::Vertical, _bodyStack);
  row->addWidget(_stripLine);
  _previewArea = _buildPreviewArea(_bodyStack);
  row->addWidget(_previewArea, 1);
  _toolLine = blackLine(Qt::Vertical, _bodyStack);
  row->addWidget(_toolLine);
  _toolPanel = new OgpRetouchToolPanel(_bodyStack);
  row->addWidget(_toolPanel);
  // Receives the whole page, so it comes after the strip, the preview and the tool panel have been
  // created and their members set.
  _toolLayers = new OgpDetailToolLayers(*this, _deps.aiInpaint);

  _dropTarget = new DesktopImageDropTarget(
      _bodyStack, [this](std::vector<DropItem> items) { return _onDrop(std::move(items)); }, _deps.isTopmost);
  return _dropTarget;
}

QWidget* OgpProjectDetailPage::_buildStripColumn(QWidget* parent) {
  auto* stripColumn = new QWidget(parent);
  stripColumn->setFixedWidth(kStripWidth);
  auto* layout = new QVBoxLayout(stripColumn);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  OgpPhotoStripActions actions;
  actions.onTap = [this](int row, Qt::KeyboardModifiers modifiers) { _onThumbTap(row, modifiers); };
  actions.onStarRating = [this](int row, int rating) {
    // Rows come from the strip and are checked against the controller's current list before one is
    // used as an index; the rating is then stored by photo id.
    if (!_controller || row < 0 || row >= static_cast<int>(_controller->images().size())) return;
    QCoro::Task<> storing =
        _controller->setImageStarRating(_controller->images()[static_cast<std::size_t>(row)].id, rating);
    Q_UNUSED(storing);
  };
  actions.onReveal = [this](int row) { _onThumbReveal(row); };
  actions.onDelete = [this](int row) { _onThumbDelete(row); };
  actions.onAutoBest = [this](int row) { _onThumbAutoBest(row); };
  // The strip gets the cache by reference. The constructor guarantees one, and it is the same
  // cache that the detail controller receives.
  _strip = new OgpPhotoStrip(*_deps.images, std::move(actions), _deps.clock, stripColumn);
  _strip->setContentsMargins(8, 8, 8, 8);
  // Starts hidden to match _stripHovered being false; _setStripHovered shows the bar while the
  // pointer is over the strip.
  _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The strip takes ownership of the effect, so it needs no member of its own.
  _strip->setGraphicsEffect(new QGraphicsOpacityEffect(_strip));
  // Delivers the Enter and Leave events that drive the hover state.
  _strip->installEventFilter(this);
  layout->addWidget(_strip, 1);

  _addButton = new QPushButton(QStringLiteral("添加"), stripColumn);
  _addButton->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  _addButton->setStyleSheet(QStringLiteral("font-size: 11px; border-radius: 0; padding: 0;"));
  _addButton->setFixedHeight(kAddButtonHeight);
  _addButton->setCursor(Qt::PointingHandCursor);
  connect(_addButton, &QPushButton::clicked, this, [this] {
    // The button can outlive the controller, for example when another page registers controllers
    // for the same project.
    if (!_uncluster) return;
    QCoro::Task<> picking = _uncluster->selectPhotos();
    Q_UNUSED(picking);
  });
  layout->addWidget(_addButton);
  return stripColumn;
}

QWidget* OgpProjectDetailPage::_buildPreviewArea(QWidget* parent) {
  // Sets the member itself as well as returning it; the caller then assigns the same pointer once
  // more.
  _previewArea = new QWidget(parent);
  auto* layout = new QVBoxLayout(_previewArea);
  layout->setContentsMargins(0, 0, 0, 0);
  _previewSwitch = new QStackedWidget(_previewArea);
  layout->addWidget(_previewSwitch);

  _pickButton = new OgpPickImageButton({.selectFolder =
                                            [this] {
                                              if (!_uncluster) return;
                                              QCoro::Task<> picking = _uncluster->selectFolder();
                                              Q_UNUSED(picking);
                                            },
                                        .selectPhotos =
                                            [this] {
                                              if (!_uncluster) return;
                                              QCoro::Task<> picking = _uncluster->selectPhotos();
                                              Q_UNUSED(picking);
                                            }});
  _pickHolder = centred(_pickButton, _previewSwitch);
  // The pages go in as 0 import button, 1 ring, 2 message, 3 pane. This is not the order of
  // PreviewState, where ring is 0, so a state must not be cast to an index.
  _previewSwitch->addWidget(_pickHolder);
  _previewRing = centredRing(nullptr);
  _previewSwitch->addWidget(centred(_previewRing, _previewSwitch));
  _previewMessage = new QLabel(_previewSwitch);
  _previewMessage->setAlignment(Qt::AlignCenter);
  _previewMessage->setWordWrap(true);
  // HexArgb keeps the alpha in the text: a colour of 0x80FFFFFF is written as #80ffffff. The
  // default form of name() would drop it and make the text opaque.
  _previewMessage->setStyleSheet(
      QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  _previewSwitch->addWidget(_previewMessage);

  _previewPane = new QWidget(_previewSwitch);
  // Lets the pane take keyboard focus by click or Tab; it is the widget handed to the key filter.
  _previewPane->setFocusPolicy(Qt::StrongFocus);
  auto* paneLayout = new QVBoxLayout(_previewPane);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  // A loader from the dependencies wins; without one the preview reads its photos through the
  // engine.
  _preview = _deps.previewLoader ? new OgpImageFaceOverlay(_deps.previewLoader, _previewPane)
                                 : new OgpImageFaceOverlay(ogpEnginePackedFileLoader(), _previewPane);
  paneLayout->addWidget(_preview);
  _previewSwitch->addWidget(_previewPane);
  return _previewArea;
}

// Expands the dropped items to image paths and imports them. When nothing is left, only a drop
// that held a folder gets a message: a folder without matching photos is reported, while a single
// file of another type is ignored silently.
QCoro::Task<> OgpProjectDetailPage::_onDrop(std::vector<DropItem> items) {
  const QPointer<OgpProjectDetailPage> self(this);
  // Has to be read before the next line, which moves the items away.
  const bool folders = dropItemsHaveDirectory(items);
  QStringList paths = co_await expandDropItemsToImagePaths(std::move(items), kDropExtOgp());
  // Expanding folders can take a while, so both the page and the controller are tested again.
  if (!self || !_uncluster) co_return;
  if (paths.isEmpty()) {
    if (folders) _uncluster->reportFolderWithoutPhotos();
    co_return;
  }
  co_await _uncluster->importFromDroppedImagePaths(std::move(paths));
}

// Watches the strip for hover and the body for resizes. It only observes: the event goes on to the
// base class in either case, so the strip and the body still handle it themselves.
bool OgpProjectDetailPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _strip && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    _setStripHovered(event->type() == QEvent::Enter);
  }
  // The celebration exists only at times and its QPointer is null otherwise. While it is there, it
  // is stretched to the body's full area on each resize.
  if (watched == _bodyStack && event->type() == QEvent::Resize && _celebration) {
    _celebration->setGeometry(_bodyStack->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void OgpProjectDetailPage::_setStripHovered(bool hovered) {
  // Returns when nothing changes, so repeated events do not set the scroll bar policy again.
  // AsNeeded shows a bar only if the photos do not fit the strip's height.
  if (hovered == _stripHovered) return;
  _stripHovered = hovered;
  _strip->setVerticalScrollBarPolicy(hovered ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
