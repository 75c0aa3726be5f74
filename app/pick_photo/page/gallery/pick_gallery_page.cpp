/*
 * Builds a fixed widget tree once and then redraws it from the browse state, which holds the photo
 * list, the current index and the compared photos. Keys, buttons and filmstrip clicks change that
 * state and then call `_rebuild`, which picks the empty, single or compare body. Marks take
 * another way: they leave through the seams and show up here when `refresh` fetches the list
 * again. Pictures come from the image cache, whose ready signal has the current photo drawn again.
 */
#include "pick_photo/page/gallery/pick_gallery_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/page/gallery/pp_shown_file.h"
#include "page/component/common/progress_ring.h"
#include "page/component/icon_font/icon_font.h"
#include "page/component/window/my_move_window.h"
#include "page/component/window/window_buttons.h"
#include "pick_photo/page/gallery/pp_gallery_compare_view.h"
#include "pick_photo/page/gallery/pp_gallery_filmstrip.h"
#include "pick_photo/page/gallery/pp_gallery_keys.h"
#include "pick_photo/page/gallery/pp_gallery_select_control.h"
#include "pick_photo/page/marking/pp_star_flag_buttons.h"

namespace {

// The glyph is rendered in white at the button's pixel ratio at this moment. Callers that pass no
// parent rely on the layout they add the button to for ownership.
QToolButton* glyphButton(IconNames glyph, int size, QWidget* parent = nullptr) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(QIcon(IconFont::render(glyph, QStringLiteral("#FFFFFF"), size, button->devicePixelRatioF())));
  button->setIconSize(QSize(size, size));
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
  return button;
}

// The colour is part of the rendered icon, so a change of state means rendering it again, at the
// icon size the button already has.
void setGlyphEnabled(QToolButton* button, IconNames glyph, bool enabled) {
  button->setEnabled(enabled);
  button->setIcon(QIcon(IconFont::render(glyph, enabled ? QStringLiteral("#FFFFFF") : QStringLiteral("#888888"),
                                         button->iconSize().width(), button->devicePixelRatioF())));
}

QLabel* textLabel(const QString& text, int pixelSize, double opacity) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);  // file names as they are
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  // Opacity becomes an alpha of 0 to 255: 0.5 gives 127.5, rounded to 128, and 1.0 gives 255.
  label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, %1);").arg(qRound(255 * opacity)));
  return label;
}

// The previous and next buttons beside the photo.
class SideButton final : public QToolButton {
 public:
  SideButton(bool next, QWidget* parent) : QToolButton(parent), _next(next) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Paints the whole button without calling the base class, so no style frame or icon appears. The
  // circle is drawn one pixel inside the rectangle to keep its smoothed edge from being cut off.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, underMouse() ? 140 : 90));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow is 6 wide and centred. At a width of 40 the next button runs from x 17 to its tip
    // at 23, the previous button from 23 to 17.
    const double x = width() / 2.0 + (_next ? -3 : 3);
    const double tip = _next ? x + 6 : x - 6;
    painter.drawPolyline(QPolygonF{QPointF(x, height() / 2.0 - 7), QPointF(tip, height() / 2.0), QPointF(x, height() / 2.0 + 7)});
  }

 private:
  bool _next;
};

}  // namespace

// Starts from the defaults of the struct and overrides them. Because the help lines are filled in,
// `helpText` returns them as they are and doesn't look at the pick mode.
PpGalleryOptions PpGalleryOptions::picked() {
  PpGalleryOptions options;
  options.tileDecodeWidth = 200;
  options.compareDecodeSize = QSize();
  options.watermark = false;
  options.spaceInStarMode = true;
  options.starDivider = false;
  options.scrollAtOpen = false;
  options.ringWhileEmpty = true;
  options.deleteChipInPassMode = true;
  options.helpLines = {QStringLiteral("方向键“← →”：翻看照片"), QStringLiteral("空格键：选择/取消选择"),
                       QStringLiteral("回车键：添加标签和备注"), QStringLiteral("鼠标滚轮：放大缩小"),
                       QStringLiteral("ESC：退出预览")};
  return options;
}

// Plain pointers into the widget tree; Qt's parents own the widgets. `_build` sets them once,
// except the two title zoom buttons, which `_rebuildTitle` replaces and which are null while the
// title shows none.
struct PickGalleryPage::Parts {
  QWidget* titleContent = nullptr;
  QHBoxLayout* titleRow = nullptr;
  QStackedLayout* body = nullptr;
  QWidget* single = nullptr;
  PpGalleryViewer* viewer = nullptr;
  QToolButton* previous = nullptr;
  QToolButton* next = nullptr;
  PpGalleryCompareView* compare = nullptr;
  QWidget* empty = nullptr;
  PpGalleryFilmstrip* filmstrip = nullptr;
  QWidget* filmstripSpace = nullptr;
  QWidget* bottomBar = nullptr;
  QPushButton* filmstripToggle = nullptr;
  QToolButton* titleZoomOut = nullptr;
  QToolButton* titleZoomIn = nullptr;
  QToolButton* bottomZoomOut = nullptr;
  QToolButton* bottomZoomIn = nullptr;
  QWidget* title = nullptr;
};

// `_browse` is filled by calling `_seams.photos` in the initialiser list, so `_seams` must stay
// declared before `_browse` in the class. The photos seam therefore runs during construction,
// before any subclass member exists.
PickGalleryPage::PickGalleryPage(int startIndex, PpGallerySeams seams, DecodedImageCache& images, WindowChrome chrome,
                                 PpGalleryOptions options, QWidget* parent)
    : QWidget(parent),
      _seams(std::move(seams)),
      _images(images),
      _options(std::move(options)),
      _browse(_seams.photos ? _seams.photos() : std::vector<LocalPhoto>{}, startIndex),
      _parts(std::make_unique<Parts>()) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x18, 0x18, 0x1A));
  setPalette(palette);
  // The order matters: `_rebuild` uses the widgets that `_build` creates.
  _build(std::move(chrome));
  // The signal names whichever file is ready, so the path is compared with the file shown for the
  // current photo; other pictures cause no redraw here.
  connect(&images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
    const LocalPhoto* current = _browse.current();
    if (current != nullptr && ppShownFile(*current) == path) _showCurrentPhoto();
  });
  _rebuild();
}

// Defined here because `Parts` is complete only in this file, and the unique pointer needs the
// complete type to delete it.
PickGalleryPage::~PickGalleryPage() = default;

// Runs once, from the constructor. It stacks title, photo area, gap, filmstrip and bottom bar in
// one column; texts, visibility and the title's contents are left to `_rebuild`.
void PickGalleryPage::_build(WindowChrome chrome) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The title strip: the drag strip under the counter, the controls and the close button.
  auto* title = new MyMoveWindow(chrome, false);
  title->setFixedHeight(kTitleHeight);
  _parts->title = title;
  auto* titleRow = new QHBoxLayout(title);
  titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->setSpacing(0);
  // The changing part of the title has a widget and row of its own, so `_rebuildTitle` can empty
  // that row without touching the close button beside it.
  _parts->titleContent = new QWidget;
  _parts->titleRow = new QHBoxLayout(_parts->titleContent);
  _parts->titleRow->setContentsMargins(0, 0, 0, 0);
  titleRow->addWidget(_parts->titleContent, 1);
  titleRow->addWidget(new WindowButtons(chrome, {.isDialog = true, .canMaximize = false, .onClose = [this] {
                                          if (_seams.close) _seams.close();
                                        }}));
  column->addWidget(title);

  // The photo area.
  auto* bodyHost = new QWidget;
  _parts->body = new QStackedLayout(bodyHost);
  _parts->single = new QWidget;
  auto* singleLayout = new QStackedLayout(_parts->single);
  singleLayout->setStackingMode(QStackedLayout::StackAll);
  _parts->viewer = new PpGalleryViewer;
  singleLayout->addWidget(_parts->viewer);
  connect(_parts->viewer, &PpGalleryViewer::zoomChanged, this, [this] { _updateZoomButtons(); });
  // The side buttons are created after the viewer has joined the same parent, so they lie above
  // it. They belong to no layout; `resizeEvent` places them.
  _parts->previous = new SideButton(false, _parts->single);
  _parts->next = new SideButton(true, _parts->single);
  connect(_parts->previous, &QToolButton::clicked, this, [this] { toPrev(); });
  connect(_parts->next, &QToolButton::clicked, this, [this] { toNext(); });
  _parts->body->addWidget(_parts->single);
  PpGalleryCompareView::Parts compareParts;
  compareParts.toolbar = [this](const LocalPhoto& photo) { return _markControls(photo, true); };
  compareParts.overlay = [this](const LocalPhoto& photo) {
    return _options.watermark && _seams.overlay ? _seams.overlay(photo) : PpGalleryViewer::OverlayPainter{};
  };
  _parts->compare = new PpGalleryCompareView(_images, _options.compareDecodeSize, std::move(compareParts));
  // Taking a photo out of the comparison uses the same `checkToCompare` as the filmstrip's check,
  // so refusal and the end of comparing are handled in one place. An index at or beyond the list's
  // size is ignored.
  connect(_parts->compare, &PpGalleryCompareView::uncompareClicked, this, [this](int index) {
    if (index < static_cast<int>(_browse.compared().size())) checkToCompare(_browse.compared()[static_cast<std::size_t>(index)]);
  });
  _parts->body->addWidget(_parts->compare);
  _parts->empty = new QWidget;
  auto* emptyLayout = new QVBoxLayout(_parts->empty);
  // The choice is made once, at build time. The same option also decides in `_handleKey` whether
  // Escape closes an empty page.
  if (_options.ringWhileEmpty) {
    emptyLayout->addWidget(new ProgressRing, 0, Qt::AlignCenter);
  } else {
    emptyLayout->addWidget(textLabel(QStringLiteral("没有可以查看的照片"), 14, 0.5), 0, Qt::AlignCenter);
  }
  _parts->body->addWidget(_parts->empty);
  column->addWidget(bodyHost, 1);

  // The filmstrip, 20 below the photo.
  _parts->filmstripSpace = new QWidget;
  _parts->filmstripSpace->setFixedHeight(20);
  column->addWidget(_parts->filmstripSpace);
  _parts->filmstrip = new PpGalleryFilmstrip(_images, _options.tileDecodeWidth);
  connect(_parts->filmstrip, &PpGalleryFilmstrip::tileClicked, this, [this](int index) {
    // The strip scrolls to the clicked tile even if `select` reports no change; the page is
    // rebuilt only when it reports one.
    scrollToIndex(index);
    // Choosing a photo in the filmstrip keeps the zoom.
    if (_browse.select(index)) _rebuild();
  });
  connect(_parts->filmstrip, &PpGalleryFilmstrip::compareClicked, this, [this](int index) {
    if (index < static_cast<int>(_browse.photos().size())) checkToCompare(_browse.photos()[static_cast<std::size_t>(index)]);
  });
  column->addWidget(_parts->filmstrip);

  // The bottom bar.
  _parts->bottomBar = new QWidget;
  _parts->bottomBar->setFixedHeight(kBottomHeight);
  auto* bottom = new QHBoxLayout(_parts->bottomBar);
  bottom->setContentsMargins(20, 0, 20, 0);
  _parts->filmstripToggle = new QPushButton;
  _parts->filmstripToggle->setCursor(Qt::PointingHandCursor);
  _parts->filmstripToggle->setFlat(true);
  _parts->filmstripToggle->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255, 255, 255, 200); border: none; }"));
  connect(_parts->filmstripToggle, &QPushButton::clicked, this, [this] { _toggleFilmstrip(); });
  bottom->addWidget(_parts->filmstripToggle);
  bottom->addStretch(1);
  _parts->bottomZoomOut = glyphButton(IconNames::sousuobianxiao, 18);
  _parts->bottomZoomIn = glyphButton(IconNames::sousuofangda, 18);
  connect(_parts->bottomZoomOut, &QToolButton::clicked, this, [this] { zoom(false); });
  connect(_parts->bottomZoomIn, &QToolButton::clicked, this, [this] { zoom(true); });
  bottom->addWidget(_parts->bottomZoomOut);
  bottom->addSpacing(12);
  bottom->addWidget(_parts->bottomZoomIn);
  column->addWidget(_parts->bottomBar);
}

// The user's wish and the state of the list are kept apart: an empty list hides the strip but
// leaves `_filmstripWanted` alone, so the strip returns with the photos.
bool PickGalleryPage::filmstripShown() const { return _filmstripWanted && !_browse.isEmpty(); }

// Lines given in the options win. Otherwise pick mode 1 lists the star and flag keys, and any
// other mode, or a missing state seam, lists the space key.
QString PickGalleryPage::helpText() const {
  std::vector<QString> lines = _options.helpLines;
  if (lines.empty()) {
    lines.push_back(QStringLiteral("方向键“← →”：翻看照片"));
    if (_seams.state && _seams.state().pickMode == 1) {
      lines.push_back(QStringLiteral("数字键 1-5：设置星标（再按取消）"));
      lines.push_back(QStringLiteral("P 键：切换旗标 ✓"));
      lines.push_back(QStringLiteral("X 键：切换旗标 ✗"));
    } else {
      lines.push_back(QStringLiteral("空格键：选择/取消选择"));
    }
    lines.push_back(QStringLiteral("回车键：添加标签和备注"));
    lines.push_back(QStringLiteral("鼠标滚轮：放大缩小"));
    lines.push_back(QStringLiteral("ESC：退出预览"));
  }
  QStringList joined(lines.begin(), lines.end());
  return joined.join(QLatin1Char('\n'));
}

// Makes a new control for one photo on each call; the caller puts it into a layout, which gives it
// a parent. The handlers hold a copy of the photo, so a click marks the photo the control was
// built for even if the list has been replaced since. With no state seam a default marking state
// applies.
QWidget* PickGalleryPage::_markControls(const LocalPhoto& photo, bool withRemark) {
  const PpMarkingState state = _seams.state ? _seams.state() : PpMarkingState{};
  auto* controls = new QWidget;
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(withRemark ? 8 : 0, withRemark ? 4 : 0, withRemark ? 8 : 0, withRemark ? 4 : 0);
  row->setSpacing(20);
  if (withRemark) {
    controls->setObjectName(QStringLiteral("ppCompareToolbar"));
    controls->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name confines the dark plate to this widget; a rule for every QWidget
    // would also match the buttons inside it.
    controls->setStyleSheet(QStringLiteral("QWidget#ppCompareToolbar { background: rgba(0, 0, 0, 170); border-radius: 6px; }"));
    QToolButton* remark = glyphButton(IconNames::bianjisekuai, 16);
    remark->setObjectName(QStringLiteral("ppRemarkButton"));
    connect(remark, &QToolButton::clicked, this, [this, photo] {
      if (_seams.openRemark) _seams.openRemark(photo);
    });
    row->addWidget(remark);
  }
  if (state.pickMode == 1) {
    PpStarFlagLook look;
    look.divider = _options.starDivider;
    look.flags = {{IconNames::flag_checked, 1}, {IconNames::flag_cancel, 2}};
    auto* marks = new PpStarFlagButtons(look, static_cast<int>(photo.stars), static_cast<int>(photo.flag));
    connect(marks, &PpStarFlagButtons::starsChosen, this, [this, photo](int stars) {
      if (_seams.updateStars) _seams.updateStars(photo, stars);
    });
    connect(marks, &PpStarFlagButtons::flagChosen, this, [this, photo](int flag) {
      if (_seams.updateFlag) _seams.updateFlag(photo, flag);
    });
    row->addWidget(marks);
  } else {
    // The delete chip needs both the option and elimination mode; either one alone gives the
    // ordinary select mark.
    const bool chip = _options.deleteChipInPassMode && state.passMode;
    auto* select = new PpGallerySelectControl(photo.status == 1, chip);
    connect(select, &PpGallerySelectControl::clicked, this, [this, photo] {
      if (_seams.toggleSelection) _seams.toggleSelection(photo);
    });
    row->addWidget(select);
  }
  return controls;
}

// Empties the title row and fills it again for the current state: nothing for an empty list, a
// back button and a count while comparing, and the full set of controls for a single photo.
void PickGalleryPage::_rebuildTitle() {
  QHBoxLayout* row = _parts->titleRow;
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // The rebuild may have been started by a click on one of these very widgets, such as the
      // back button, so they are deleted later from the event loop. Hiding them keeps the old ones
      // from showing beside the new until then.
      widget->hide();
      widget->deleteLater();
    }
    // `takeAt` hands over the layout item, which must be deleted separately from its widget.
    delete item;
  }
  // The old zoom buttons are among the widgets just discarded. Without this reset
  // `_updateZoomButtons` would use them after deletion, since the empty and compare titles create
  // no new ones.
  _parts->titleZoomIn = _parts->titleZoomOut = nullptr;
  const LocalPhoto* current = _browse.current();
  if (current == nullptr) return;
  if (_browse.comparing()) {
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("ppCompareBack"));
    back->setFixedSize(kTitleHeight, kTitleHeight);
    back->setText(QStringLiteral("‹"));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QToolButton { background: #222222; color: white; border: none; font-size: 22px; } "
                                       "QToolButton:hover { background: #333333; }"));
    connect(back, &QToolButton::clicked, this, [this] {
      _browse.endCompare();
      _rebuild();
    });
    row->addWidget(back);
    row->addSpacing(25);
    auto* comparing = textLabel(QStringLiteral("正在对比%1张照片").arg(_browse.compared().size()), 14, 1.0);
    comparing->setObjectName(QStringLiteral("ppCompareTitle"));
    row->addWidget(comparing);
    row->addStretch(1);
    return;
  }
  row->addSpacing(20);
  // The index counts from zero, so index 4 in a list of 20 reads "5 / 20". Only numbers go into
  // this rich text; the file name gets a plain text label.
  auto* counter = new QLabel(QStringLiteral("<span style='color:#FFFFFF'>%1</span>"
                                            "<span style='color:rgba(255,255,255,128)'> / %2</span>")
                                 .arg(_browse.currentIndex() + 1)
                                 .arg(_browse.photos().size()));
  counter->setObjectName(QStringLiteral("ppGalleryCounter"));
  row->addWidget(counter);
  row->addSpacing(30);
  auto* name = textLabel(current->fileName, 12, 0.5);
  name->setObjectName(QStringLiteral("ppGalleryFileName"));
  row->addWidget(name);
  row->addStretch(1);
  QToolButton* help = glyphButton(IconNames::icon_question, 16);
  help->setObjectName(QStringLiteral("ppGalleryHelp"));
  help->setToolTip(helpText());
  row->addWidget(help);
  row->addSpacing(20);
  QToolButton* remark = glyphButton(IconNames::bianjisekuai, 16);
  remark->setObjectName(QStringLiteral("ppRemarkButton"));
  // The current photo is looked up at the time of the click, and an empty list makes the click do
  // nothing.
  connect(remark, &QToolButton::clicked, this, [this] {
    if (_seams.openRemark && _browse.current()) _seams.openRemark(*_browse.current());
  });
  row->addWidget(remark);
  row->addSpacing(20);
  _parts->titleZoomOut = glyphButton(IconNames::sousuobianxiao, 16);
  _parts->titleZoomIn = glyphButton(IconNames::sousuofangda, 16);
  _parts->titleZoomOut->setObjectName(QStringLiteral("ppZoomOut"));
  _parts->titleZoomIn->setObjectName(QStringLiteral("ppZoomIn"));
  connect(_parts->titleZoomOut, &QToolButton::clicked, this, [this] { zoom(false); });
  connect(_parts->titleZoomIn, &QToolButton::clicked, this, [this] { zoom(true); });
  row->addWidget(_parts->titleZoomOut);
  row->addSpacing(20);
  row->addWidget(_parts->titleZoomIn);
  row->addSpacing(20);
  row->addWidget(_markControls(*current, false));
  row->addStretch(1);
  // Widgets added under a parent that is already visible would otherwise appear only after a pass
  // of the event loop. Spacers have no widget and are skipped.
  for (int index = 0; index < row->count(); ++index)
    if (QWidget* widget = row->itemAt(index)->widget()) widget->show();
}

// Estimates the width to height ratio of one compare cell from the page size. A page of 1280 by
// 800 with two photos and no filmstrip gives (1280 - 40 - 20) / 2 = 610 by 800 - 44 - 40 - 40 - 20
// = 656, so about 0.93. Counting at least two photos avoids dividing by zero, and a page too low
// for any cell gives 1.
double PickGalleryPage::_compareCellAspect() const {
  const int count = std::max<int>(2, static_cast<int>(_browse.compared().size()));
  const double width = (this->width() - 40.0 - 20.0 * (count - 1)) / count;
  const double height = this->height() - kTitleHeight - 40 - (filmstripShown() ? PpGalleryFilmstrip::kStripHeight : 0) - 40 - 20;
  return height > 0 ? width / height : 1;
}

// An image the cache can't give yet is shown as an empty one, together with the photo's own
// dimensions; the ready signal brings the control back here to fill it in. With no current photo,
// picture and overlay are both cleared so that the last one doesn't linger.
void PickGalleryPage::_showCurrentPhoto() {
  const LocalPhoto* current = _browse.current();
  if (current == nullptr) {
    _parts->viewer->setPhoto({}, {});
    _parts->viewer->setOverlay({});
    return;
  }
  const std::optional<QImage> image = _images.image(ppShownFile(*current), QSize(kSingleDecodeWidth, 0));
  _parts->viewer->setPhoto(image.value_or(QImage()), QSizeF(current->width, current->height));
  _parts->viewer->setOverlay(_options.watermark && _seams.overlay ? _seams.overlay(*current)
                                                                   : PpGalleryViewer::OverlayPainter{});
}

// The one place where the browse state reaches the widgets, so each change of `_browse` has to be
// followed by a call to it. It may run at any time after `_build` and keeps the permanent widgets.
void PickGalleryPage::_rebuild() {
  const bool empty = _browse.isEmpty();
  _parts->title->setVisible(true);
  _parts->filmstrip->setVisible(filmstripShown());
  _parts->filmstripSpace->setVisible(filmstripShown());
  _parts->bottomBar->setVisible(!empty);
  _parts->filmstripToggle->setText(filmstripShown() ? QStringLiteral("隐藏缩略图") : QStringLiteral("显示缩略图"));
  // The zoom buttons act on the single viewer, so they are hidden while comparing.
  _parts->bottomZoomIn->setVisible(!_browse.comparing());
  _parts->bottomZoomOut->setVisible(!_browse.comparing());
  _rebuildTitle();
  if (empty) {
    _parts->body->setCurrentWidget(_parts->empty);
    _showCurrentPhoto();
    return;
  }
  // The filmstrip is told the compared photos by image id, beside the full list.
  std::vector<std::int64_t> compared;
  for (const LocalPhoto& photo : _browse.compared()) compared.push_back(photo.imageId);
  _parts->filmstrip->setContent({_browse.photos(), _browse.currentIndex(), _browse.comparing(), compared});
  if (_browse.comparing()) {
    _parts->compare->setPhotos(_browse.compared(), _compareCellAspect());
    _parts->body->setCurrentWidget(_parts->compare);
  } else {
    _parts->body->setCurrentWidget(_parts->single);
    _showCurrentPhoto();
    // The first photo has no previous button and the last no next button; a list of one photo
    // shows neither.
    _parts->previous->setVisible(_browse.currentIndex() >= 1);
    _parts->next->setVisible(_browse.currentIndex() < _browse.lastIndex());
  }
  // Must come after `_rebuildTitle`, whose new zoom buttons start out enabled and white whatever
  // the zoom is.
  _updateZoomButtons();
}

// Runs after a rebuild and on each zoom change of the viewer. The title's buttons may be null, the
// bottom ones exist from `_build` on.
void PickGalleryPage::_updateZoomButtons() {
  const PpGalleryZoom& zoom = _parts->viewer->zoom();
  for (QToolButton* button : {_parts->titleZoomIn, _parts->bottomZoomIn})
    if (button != nullptr) setGlyphEnabled(button, IconNames::sousuofangda, zoom.canZoomIn());
  for (QToolButton* button : {_parts->titleZoomOut, _parts->bottomZoomOut})
    if (button != nullptr) setGlyphEnabled(button, IconNames::sousuobianxiao, zoom.canZoomOut());
}

// Unlike a step to another photo, this doesn't reset the zoom, so marking a photo while zoomed in
// doesn't ask the viewer to zoom out.
void PickGalleryPage::refresh() {
  _browse.replacePhotos(_seams.photos ? _seams.photos() : std::vector<LocalPhoto>{});
  _rebuild();
}

// At the end of the list the step fails and nothing is touched, not even the zoom. The zoom is
// reset before the rebuild, so the buttons are set from the new photo's zoom. `toPrev` mirrors
// this.
void PickGalleryPage::toNext() {
  if (!_browse.toNext()) return;
  scrollToIndex(_browse.currentIndex());
  _parts->viewer->resetZoom();
  _rebuild();
}

void PickGalleryPage::toPrev() {
  if (!_browse.toPrev()) return;
  scrollToIndex(_browse.currentIndex());
  _parts->viewer->resetZoom();
  _rebuild();
}

// The step is given the size of the whole window, not that of the viewer.
void PickGalleryPage::zoom(bool zoomIn) { _parts->viewer->zoomStep(zoomIn, QSizeF(window()->size())); }

// A refused photo only reports the limit, and the page isn't rebuilt. When the call ends the
// comparison, the strip is scrolled to the photo that is now current. Every outcome but refusal
// ends in a rebuild.
void PickGalleryPage::checkToCompare(const LocalPhoto& photo) {
  const PpGalleryBrowse::CompareOutcome outcome = _browse.checkToCompare(photo);
  if (outcome == PpGalleryBrowse::CompareOutcome::Refused) {
    if (_seams.showError) _seams.showError(PpGalleryBrowse::kCompareLimitMessage);
    return;
  }
  if (outcome == PpGalleryBrowse::CompareOutcome::Ended) scrollToIndex(_browse.currentIndex());
  _rebuild();
}

void PickGalleryPage::scrollToIndex(int index, bool needAnimation) {
  _parts->filmstrip->scrollToIndex(index, window()->width(), needAnimation);
}

void PickGalleryPage::_toggleFilmstrip() {
  const bool show = !_filmstripWanted;
  _filmstripWanted = show;
  _rebuild();
  if (show) {
    // The strip has only just been made visible, so the scroll waits 150 ms for it to be laid out.
    // The index is read when the timer fires, and the timer is dropped if the page is destroyed
    // first.
    QTimer::singleShot(150, this, [this] { scrollToIndex(_browse.currentIndex()); });
  }
}

// Focus is taken at every showing because the shortcuts arrive only at the focused widget. The
// opening scroll happens once in the page's life, without animation, and is put off until the
// event loop runs again after this event.
void PickGalleryPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setFocus();
  if (_options.scrollAtOpen && !_scrolledAtOpen) {
    _scrolledAtOpen = true;
    QTimer::singleShot(0, this, [this] { scrollToIndex(_browse.currentIndex(), false); });
  }
}

void PickGalleryPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The side buttons sit 10 from the edges at mid height: in an area of 1000 by 600, a button of
  // 40 goes to y 280, and the next button to x 950.
  _parts->previous->move(10, (_parts->single->height() - _parts->previous->height()) / 2);
  _parts->next->move(_parts->single->width() - _parts->next->width() - 10,
                     (_parts->single->height() - _parts->next->height()) / 2);
  // The cell ratio depends on the page size, so the compare view needs it again after each resize.
  if (_browse.comparing()) _parts->compare->setPhotos(_browse.compared(), _compareCellAspect());
}

void PickGalleryPage::keyPressEvent(QKeyEvent* event) { _handleKey(event, true); }

void PickGalleryPage::keyReleaseEvent(QKeyEvent* event) { _handleKey(event, false); }

// Handles presses and releases alike: it updates the held keys, gathers plain values, lets
// `ppGalleryKeyOutcome` choose an action and carries it out. The event is accepted first, so no
// key goes on to the parent, even one without an effect.
void PickGalleryPage::_handleKey(QKeyEvent* event, bool press) {
  event->accept();
  if (press) {
    _held.insert(event->key());
  } else if (!event->isAutoRepeat()) {
    _held.remove(event->key());
  }
  const LocalPhoto* current = _browse.current();
  // With no photo, Escape is the only key that acts, and only where the empty page shows its text
  // instead of the ring. The held keys were updated before this, so they stay right while the list
  // is empty.
  if (current == nullptr && !_options.ringWhileEmpty && press && event->key() == Qt::Key_Escape) {
    if (_seams.close) _seams.close();
    return;
  }
  if (current == nullptr) return;
  const PpMarkingState state = _seams.state ? _seams.state() : PpMarkingState{};
  // `_held` already includes this event: a key just pressed is in the set, and one finally
  // released is out of it.
  PpGalleryKeyEvent key{_held, event->key(), event->modifiers().testFlag(Qt::KeypadModifier),
                        event->nativeScanCode(), event->text(), press, event->isAutoRepeat()};
  PpGalleryKeyContext context{_browse.comparing(), state.pickMode == 1, _browse.currentIndex(),
                              static_cast<int>(_browse.photos().size()), static_cast<int>(current->stars),
                              static_cast<int>(current->flag), _options.spaceInStarMode};
  const PpGalleryKeyOutcome outcome = ppGalleryKeyOutcome(key, context);
  // Copied before acting, because a seam may lead to `refresh`, which replaces the list that
  // `current` points into.
  const LocalPhoto photo = *current;
  switch (outcome.action) {
    case PpGalleryKeyAction::None:
      return;
    case PpGalleryKeyAction::Close:
      if (_seams.close) _seams.close();
      return;
    case PpGalleryKeyAction::Previous:
      toPrev();
      return;
    case PpGalleryKeyAction::Next:
      toNext();
      return;
    case PpGalleryKeyAction::ToggleSelection:
      if (_seams.toggleSelection) _seams.toggleSelection(photo);
      return;
    case PpGalleryKeyAction::SetStars:
      // The outcome's value is the number of stars to store; for `SetFlag` it is the flag.
      if (_seams.updateStars) _seams.updateStars(photo, outcome.value);
      return;
    case PpGalleryKeyAction::SetFlag:
      if (_seams.updateFlag) _seams.updateFlag(photo, outcome.value);
      return;
    case PpGalleryKeyAction::OpenRemark:
      if (_seams.openRemark) _seams.openRemark(photo);
      return;
  }
}
