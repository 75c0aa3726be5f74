/*
 * Shows one photo at a time with a title bar, a zoomable viewer, a strip of thumbnails and a
 * bottom bar. Buttons, keys and thumbnails lead to a few methods that change the position, the
 * zoom or the verdict, and refresh() then derives what the widgets show from that state. Positions
 * count within visibleIndices, whose entries are indices into photos. Images come from a shared
 * cache that may have none yet and signals when one is ready, upon which the gallery and the
 * matching thumbnail draw again.
 */
#include "page/eye_detection/eye_detection_gallery.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/icon_font/icon_font.h"
#include "page/eye_detection/eye_detection_tile_painter.h"
#include "page/eye_detection/eye_gallery_viewer.h"

namespace {

const QString kGalleryButtonStyle =
    QStringLiteral("QPushButton { color: white; background: transparent; border: none; font-size: 14px; }"
                   "QPushButton:hover { background: rgba(255,255,255,20); border-radius: 4px; }"
                   "QPushButton:disabled { color: rgba(255,255,255,89); }");

QPushButton* galleryButton(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  // The buttons take no focus, so after a click the arrow keys and Escape still reach the
  // gallery's keyPressEvent().
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(kGalleryButtonStyle);
  return button;
}

// One photo of the strip: the photo covering the tile, the outline of the current one, the "闭眼" badge.
class EyeGalleryThumb final : public QWidget {
 public:
  // The tile keeps references to the photo and the cache, so both must outlive it and the photo
  // must not move in memory. In return each paint reads the photo's present verdict.
  EyeGalleryThumb(const EyePhotoState& photo, DecodedImageCache& images, std::function<void()> onClick, QWidget* parent)
      : QWidget(parent), _photo(photo), _images(images), _onClick(std::move(onClick)) {
    setFixedSize(EyeDetectionGallery::kThumbWidth, EyeDetectionGallery::kThumbHeight);
    setCursor(Qt::PointingHandCursor);
    connect(&_images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
      // The cache serves the whole gallery, so the tile ignores images of other files.
      if (path == _photo.file) update();
    });
  }
  void setCurrent(bool current) {
    // Repaints even when the value is unchanged: refresh() relies on this to bring the badge up to
    // date after a change of verdict.
    _current = current;
    update();
  }

 protected:
  void enterEvent(QEnterEvent*) override {
    _hovered = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    _hovered = false;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the tile before the release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onClick) _onClick();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(255, 255, 255, _hovered ? 51 : 26));
    // Asked only when painted: the strip decodes the thumbnails that scroll into view.
    if (const std::optional<QImage> image = _images.image(_photo.file, QSize(EyeDetectionGallery::kThumbDecodeWidth, 0))) {
      // The larger ratio makes the image cover the tile, and the clip cuts off the rest: 400 × 200
      // over an 80 × 80 tile gives max(0.2, 0.4) = 0.4, drawn 160 × 80 with 40 pixels lost at
      // either side.
      const double cover = std::max(width() / double(image->width()), height() / double(image->height()));
      const QSizeF drawn = QSizeF(image->size()) * cover;
      painter.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), *image);
    }
    if (_photo.checkedClosed()) paintEyeClosedBadge(painter, QPointF(width() - 3, height() - 3));
    // The outline is drawn unclipped, and inset by 1 so that its 2-pixel pen stays inside the
    // tile.
    painter.setClipping(false);
    painter.setPen(QPen(_current ? QColor(Qt::white) : QColor(255, 255, 255, 13), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
  }

 private:
  const EyePhotoState& _photo;
  DecodedImageCache& _images;
  std::function<void()> _onClick;
  bool _current = false;
  bool _hovered = false;
};

}  // namespace

EyeDetectionGallery::EyeDetectionGallery(EyeDetectionGalleryDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  setObjectName(QStringLiteral("eyeDetectionGallery"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#eyeDetectionGallery { background: #111111; }"));
  setFocusPolicy(Qt::StrongFocus);
  // indexOf() gives -1 when the initial photo is not among the visible ones; the gallery then
  // opens at the first.
  _pos = std::max(0, int(_deps.visibleIndices.indexOf(_deps.initialIndex)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The four parts are built before the first refresh(), which uses widgets from each of them
  // without null tests.
  column->addWidget(_buildTitleBar());
  column->addWidget(_buildViewer(), 1);
  column->addSpacing(14);
  column->addWidget(_buildStrip());
  column->addWidget(_buildBottomBar());
  connect(&_deps.images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
    // The photo on show may have been missing from the cache at the last refresh(); this draws it
    // once it has been decoded.
    if (path == _deps.photos[std::size_t(currentPhoto())].file) refresh();
  });
  refresh();
}

double EyeDetectionGallery::scale() const { return _viewer->transform().scale; }

QPushButton* EyeDetectionGallery::barButton(const QString& name) const {
  return findChild<QPushButton*>(name);
}

QWidget* EyeDetectionGallery::thumbnail(int position) const {
  // The row ends with a stretch item, which has no widget, so the position just after the last
  // tile gives null, as does one beyond the row.
  QLayoutItem* item = _thumbRow->itemAt(position);
  return item ? item->widget() : nullptr;
}

QWidget* EyeDetectionGallery::_buildTitleBar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(44);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 12, 0);
  row->setSpacing(8);
  QPushButton* back = galleryButton(QStringLiteral("‹"), QStringLiteral("backButton"), bar);
  back->setFixedSize(44, 44);
  back->setStyleSheet(kGalleryButtonStyle + QStringLiteral("QPushButton { font-size: 22px; }"));
  connect(back, &QPushButton::clicked, this, [this] {
    if (_deps.onClose) _deps.onClose();
  });
  row->addWidget(back);
  _counter = new QLabel(bar);
  _counter->setStyleSheet(QStringLiteral("color: white; font-size: 14pt;"));
  _total = new QLabel(bar);
  _total->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 14pt;"));
  _name = new QLabel(bar);
  _name->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12pt;"));
  _name->setMinimumWidth(1);
  // With its size hint ignored, a long file name cannot widen the title bar; refresh() shortens
  // the text to the label's width.
  _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(_counter);
  row->addWidget(_total);
  row->addSpacing(8);
  row->addWidget(_name, 1);
  auto* frame = new QWidget(bar);
  frame->setObjectName(QStringLiteral("verdictSwitch"));
  frame->setFixedSize(150, 30);
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet(QStringLiteral("#verdictSwitch { background: #222; border: 1px solid #3a3a3a; border-radius: 6px; }"));
  auto* halves = new QHBoxLayout(frame);
  halves->setContentsMargins(2, 2, 2, 2);
  halves->setSpacing(2);
  _openHalf = galleryButton(QStringLiteral("睁眼"), QStringLiteral("openHalf"), frame);
  _closedHalf = galleryButton(QStringLiteral("闭眼"), QStringLiteral("closedHalf"), frame);
  for (QPushButton* half : {_openHalf, _closedHalf}) {
    half->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    halves->addWidget(half);
    // The clicked half itself says which verdict is wanted, so this sets a verdict rather than
    // flipping it: a click on the chosen half passes the same value again.
    connect(half, &QPushButton::clicked, this, [this, half] { _toggleClosed(half == _closedHalf); });
  }
  row->addWidget(frame);
  return bar;
}

QWidget* EyeDetectionGallery::_buildViewer() {
  _viewer = new EyeGalleryViewer(this);
  // The zoom buttons depend on the viewer's scale, so refresh() is given as its transform
  // callback.
  _viewer->setOnTransformed([this] { refresh(); });
  // Children of the viewer but in no layout, so that they float over the photo;
  // _placeOverlayButtons() positions them.
  _overPrev = galleryButton(QStringLiteral("‹"), QStringLiteral("overlayPrev"), _viewer);
  _overNext = galleryButton(QStringLiteral("›"), QStringLiteral("overlayNext"), _viewer);
  for (QPushButton* button : {_overPrev, _overNext}) {
    button->setFixedSize(44, 44);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(0,0,0,110); border-radius: 22px;"
                                         " font-size: 24px; }"));
  }
  connect(_overPrev, &QPushButton::clicked, this, [this] { toPrev(); });
  connect(_overNext, &QPushButton::clicked, this, [this] { toNext(); });
  return _viewer;
}

QWidget* EyeDetectionGallery::_buildStrip() {
  _strip = new QScrollArea(this);
  _strip->setObjectName(QStringLiteral("thumbnailStrip"));
  _strip->setFixedHeight(86);
  _strip->setFrameShape(QFrame::NoFrame);
  _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _strip->setStyleSheet(QStringLiteral("QScrollArea { background: #1a1a1a; border-radius: 8px; }"
                                       "QScrollBar:horizontal { height: 6px; background: transparent; }"
                                       "QScrollBar::handle:horizontal { background: rgba(255,255,255,80);"
                                       " border-radius: 3px; min-width: 18px; }"));
  // Made without a parent, since setWidget() below hands it to the scroll area, which then owns
  // it.
  auto* row = new QWidget;
  _thumbRow = new QHBoxLayout(row);
  _thumbRow->setContentsMargins(0, 3, 0, 3);
  _thumbRow->setSpacing(kThumbGap);
  for (int position = 0; position < _deps.visibleIndices.size(); ++position) {
    const EyePhotoState& photo = _deps.photos[std::size_t(_deps.visibleIndices[position])];
    // Captures the position in the strip, not the index into photos, as _goTo() expects a
    // position.
    _thumbRow->addWidget(new EyeGalleryThumb(photo, _deps.images, [this, position] { _goTo(position); }, row));
  }
  _thumbRow->addStretch(1);
  // The row is filled first: a scroll area that does not resize its widget gives it the size hint
  // it has at this moment.
  _strip->setWidget(row);
  return _strip;
}

QWidget* EyeDetectionGallery::_buildBottomBar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(40);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 0, 12, 0);
  _toggleStrip = galleryButton({}, QStringLiteral("toggleThumbnails"), bar);
  connect(_toggleStrip, &QPushButton::clicked, this, [this] {
    _showThumbnails = !_showThumbnails;
    _strip->setVisible(_showThumbnails);
    // The delay gives the strip time to be laid out again before its scroll range is used. _pos is
    // read when the timer fires, so a step made meanwhile is followed.
    if (_showThumbnails) QTimer::singleShot(150, this, [this] { _scrollToPosition(_pos, true); });
    refresh();
  });
  row->addWidget(_toggleStrip);
  row->addStretch(1);
  _prev = galleryButton(QStringLiteral("‹"), QStringLiteral("prevButton"), bar);
  _next = galleryButton(QStringLiteral("›"), QStringLiteral("nextButton"), bar);
  _zoomOut = galleryButton({}, QStringLiteral("zoomOutButton"), bar);
  _zoomIn = galleryButton({}, QStringLiteral("zoomInButton"), bar);
  _reset = galleryButton(QStringLiteral("⟳"), QStringLiteral("resetButton"), bar);
  connect(_prev, &QPushButton::clicked, this, [this] { toPrev(); });
  connect(_next, &QPushButton::clicked, this, [this] { toNext(); });
  connect(_zoomOut, &QPushButton::clicked, this, [this] { _zoom(false); });
  connect(_zoomIn, &QPushButton::clicked, this, [this] { _zoom(true); });
  connect(_reset, &QPushButton::clicked, this, [this] { _viewer->setTransform({}); });
  for (QPushButton* button : {_prev, _next, _zoomOut, _zoomIn, _reset}) {
    button->setFixedSize(32, 32);
    row->addWidget(button);
  }
  return bar;
}

// Brings the widgets in line with _pos, the photo's verdict, the zoom and the strip's visibility.
// It changes none of these, so it can be called after any change, and more than once.
void EyeDetectionGallery::refresh() {
  const EyePhotoState& photo = _deps.photos[std::size_t(currentPhoto())];
  const int count = int(_deps.visibleIndices.size());
  _counter->setText(QString::number(_pos + 1));
  _total->setText(QStringLiteral(" / %1").arg(count));
  _name->setText(_name->fontMetrics().elidedText(QFileInfo(photo.file).fileName(), Qt::ElideRight, _name->width()));
  const bool closed = photo.effectiveClosed();
  for (QPushButton* half : {_openHalf, _closedHalf}) {
    // True for the closed half when the verdict is closed and for the open half when it is not, so
    // exactly one half is highlighted.
    const bool chosen = (half == _closedHalf) == closed;
    half->setStyleSheet(chosen ? QStringLiteral("QPushButton { color: white; font-weight: 600; background: rgba(255,255,255,38);"
                                                " border: none; border-radius: 4px; }")
                               : QStringLiteral("QPushButton { color: rgba(255,255,255,140); background: transparent; border: none; }"
                                                "QPushButton:hover { color: rgba(255,255,255,217); }"));
  }
  // The image is null until the cache has it; the photo is handed over regardless.
  _viewer->setPhoto(&photo, _currentImage());
  _overPrev->setVisible(_pos >= 1);
  _overNext->setVisible(_pos < count - 1);
  _prev->setEnabled(_pos >= 1);
  _next->setEnabled(_pos < count - 1);
  const double scale = this->scale();
  // The same limits as the clamp in _zoom(), so a button is disabled where its step would change
  // nothing.
  const bool canOut = scale > 1;
  const bool canIn = scale < EyeGalleryViewer::kMaxScale;
  _zoomOut->setEnabled(canOut);
  _zoomIn->setEnabled(canIn);
  _zoomOut->setIcon(IconFont::render(IconNames::sousuobianxiao, canOut ? QStringLiteral("#FFFFFF") : QStringLiteral("#888888"), 18,
                                     devicePixelRatioF()));
  _zoomIn->setIcon(IconFont::render(IconNames::sousuofangda, canIn ? QStringLiteral("#FFFFFF") : QStringLiteral("#888888"), 18,
                                    devicePixelRatioF()));
  _toggleStrip->setText(_showThumbnails ? QStringLiteral("⌄ 隐藏缩略图") : QStringLiteral("⌃ 显示缩略图"));
  // The tiles are all told, not just the new one, so that the former current tile loses its
  // outline.
  for (int position = 0; position < count; ++position)
    if (auto* thumb = dynamic_cast<EyeGalleryThumb*>(thumbnail(position))) thumb->setCurrent(position == _pos);
  update();
}

const QImage* EyeDetectionGallery::_currentImage() {
  std::optional<QImage> image = _deps.images.image(_deps.photos[std::size_t(currentPhoto())].file, QSize());
  if (!image) return nullptr;
  // Kept in a member so that the returned pointer outlives this call. It refers to the same object
  // each time, so a later call that finds an image replaces what it points to.
  _current = std::move(*image);
  return &_current;
}

void EyeDetectionGallery::toPrev() {
  // Stops at the first photo, as toNext() does at the last; there is no wrapping round.
  if (_pos > 0) _goTo(_pos - 1);
}

void EyeDetectionGallery::toNext() {
  if (_pos < _deps.visibleIndices.size() - 1) _goTo(_pos + 1);
}

void EyeDetectionGallery::_goTo(int position) {
  // Choosing the current photo again returns here and so keeps its zoom and panning.
  if (position == _pos || position < 0 || position >= _deps.visibleIndices.size()) return;
  // Set before the transform is reset, because the viewer's callback runs refresh(), which must
  // already find the new photo.
  _pos = position;
  // Stopped first, as a zoom still running would go on changing the transform after the reset.
  _viewer->animation()->stop();
  _viewer->setTransform({});
  _scrollToPosition(_pos, true);
  refresh();
}

void EyeDetectionGallery::_zoom(bool in) {
  // Steps between whole factors, even from a scale in between: 2.4 rounds to 2 and goes to 3 or 1.
  // The clamp keeps the result from 1 to kMaxScale.
  const double s = std::clamp(std::round(scale()) + (in ? 1 : -1), 1.0, EyeGalleryViewer::kMaxScale);
  // The middle of the viewer. In one of 800 × 600, c is (400, 300); at s = 2 the offset is (-400,
  // -300), and c lands at 2 × 400 - 400 = 400, where it was.
  const QPointF c(_viewer->width() / 2.0, _viewer->height() / 2.0);
  // c stays in place; any panning is dropped.
  _viewer->animateTo({s, -(s - 1) * c});
}

void EyeDetectionGallery::_toggleClosed(bool closed) {
  // Only the owner changes the photo's verdict; the refresh() that follows reads it back, so the
  // switch shows what was in fact stored.
  if (_deps.onToggleClosed) _deps.onToggleClosed(currentPhoto(), closed);
  refresh();
}

void EyeDetectionGallery::_scrollToPosition(int position, bool animate) {
  QScrollBar* bar = _strip->horizontalScrollBar();
  // A maximum of 0 means that the tiles fit without scrolling, or that the strip has not been laid
  // out yet.
  if (!bar || bar->maximum() <= 0) return;
  // Taking off half the gallery's width and adding half a tile's brings the tile near the middle.
  // The clamp lets the first and last tiles rest at the ends of the strip instead.
  const int target = std::clamp(kThumbWidth * position + kThumbGap * (position - 1) - width() / 2 + kThumbWidth / 2,
                                bar->minimum(), bar->maximum());
  if (!animate) {
    bar->setValue(target);
    return;
  }
  auto* slide = new QPropertyAnimation(bar, "value", this);
  slide->setDuration(300);
  slide->setEasingCurve(QEasingCurve::OutQuad);
  slide->setEndValue(target);
  // No start value is set, so the slide begins where the bar stands now. It deletes itself when it
  // ends, so no pointer to it is kept.
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void EyeDetectionGallery::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (_deps.onClose) _deps.onClose();
  } else if (event->key() == Qt::Key_Left) {
    toPrev();
  } else if (event->key() == Qt::Key_Right) {
    toNext();
  }
  event->accept();  // no key reaches the page beneath
}

void EyeDetectionGallery::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _placeOverlayButtons();
}

void EyeDetectionGallery::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Key presses go to the focused widget, so the gallery takes the focus as soon as it is shown.
  setFocus(Qt::OtherFocusReason);
  _placeOverlayButtons();
  // Runs from the event loop after the show, when the layout can have given the bar its range;
  // without animation the gallery opens already at its photo.
  QTimer::singleShot(0, this, [this] { _scrollToPosition(_pos, false); });
}

void EyeDetectionGallery::_placeOverlayButtons() {
  // 22 is half the button's height of 44: in a viewer 600 high the buttons span y from 278 to 322.
  const int middle = _viewer->height() / 2 - 22;
  _overPrev->move(10, middle);
  // The 10-pixel margin and the button's own width come off the right edge: in a viewer 800 wide
  // it starts at x = 746.
  _overNext->move(_viewer->width() - 10 - 44, middle);
}
