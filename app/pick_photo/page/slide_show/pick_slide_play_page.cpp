/*
 * Plays photos as an endless full-page show with animated transitions. `PpSlideShowState` decides
 * when to advance and whether controls and cursor are shown, and calls back into the page through
 * hooks. Advancing animates `_position`, a page number with a fraction, and each paint derives the
 * one or two pages in view from it. When the animation ends, the settled page is reported to the
 * state. Mouse and space key input goes to the state too, which answers through `_sync()`.
 */
#include "pick_photo/page/slide_show/pick_slide_play_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

#include <array>
#include <cmath>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/image_fit.h"
#include "pick_photo/page/gallery/pp_shown_file.h"
#include "pick_photo/page/slide_show/pp_slide_effects.h"
#include "utils/app_clock.h"

namespace {

// The round play/pause button: a pause glyph while playing, a play glyph while paused.
class PlayPauseButton final : public QToolButton {
 public:
  explicit PlayPauseButton(QWidget* parent) : QToolButton(parent) {
    setFixedSize(54, 54);
    setCursor(Qt::PointingHandCursor);
  }
  // Changes the glyph only; whether the show is playing is decided by the slide show state.
  void setPlaying(bool playing) {
    _playing = playing;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawEllipse(QRectF(rect()));
    painter.setBrush(Qt::white);
    const QPointF centre = QRectF(rect()).center();
    if (_playing) {
      painter.drawRect(QRectF(centre.x() - 9, centre.y() - 15, 6, 30));
      painter.drawRect(QRectF(centre.x() + 3, centre.y() - 15, 6, 30));
    } else {
      // The triangle reaches 9 to the left but 15 to the right, which puts its centre of mass at x
      // = -1, close to the middle of the circle. Centring its bounding box would make it look
      // shifted to the left.
      painter.drawPolygon(QPolygonF{centre + QPointF(-9, -15), centre + QPointF(15, 0), centre + QPointF(-9, 15)});
    }
  }

 private:
  bool _playing = true;
};

}  // namespace

PickSlidePlayPage::PickSlidePlayPage(PpSlideShowSeams seams, DecodedImageCache& images, std::shared_ptr<AppClock> clock,
                                     QWidget* parent)
    : QWidget(parent),
      _seams(std::move(seams)),
      _images(images),
      _clock(std::move(clock)),
      _pages(new QVariantAnimation(this)),
      _close(new QToolButton(this)),
      _playPause(new PlayPauseButton(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt no longer clears the background, so every path through `paintEvent` has to cover the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  _state = std::make_unique<PpSlideShowState>(
      *_clock, PpSlideShowState::Hooks{[this] { return static_cast<int>(photos().size()); },
                                       [this] { return width() > 0 && height() > 0; }, [this] { _toNextPage(); },
                                       [this] { _sync(); }});
  _pages->setDuration(kTransitionMs);
  _pages->setEasingCurve(QEasingCurve::InOutCubic);
  connect(_pages, &QVariantAnimation::valueChanged, this, [this](const QVariant& position) {
    _position = position.toDouble();
    update();
  });
  // Reached when a transition runs to its end, not when `_toNextPage()` stops one halfway. The
  // page number is passed on without wrapping it to the photo count.
  connect(_pages, &QVariantAnimation::finished, this, [this] {
    _position = std::round(_position);
    _state->pageSettled(static_cast<int>(_position));
    update();
  });
  _close->setObjectName(QStringLiteral("ppSlideClose"));
  _close->setFixedSize(40, 40);
  _close->setText(QStringLiteral("✕"));
  _close->setCursor(Qt::PointingHandCursor);
  _close->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; font-size: 14px; }"));
  connect(_close, &QToolButton::clicked, this, [this] {
    if (_seams.close) _seams.close();
  });
  connect(_playPause, &QToolButton::clicked, this, [this] { _state->togglePlayPause(); });
  // A photo that is not decoded yet is left out of the paint; this repaint brings it in once the
  // cache has it.
  connect(&images, &DecodedImageCache::imageReady, this, qOverload<>(&QWidget::update));
  // Started after the animation and both buttons are wired, because the hooks use them.
  _state->start();
  _sync();
}

PickSlidePlayPage::~PickSlidePlayPage() = default;

// Asks the source again at each call, so the list may change in length between two paints. In pass
// mode the selected photos are played. A source that is not set gives an empty list.
std::vector<LocalPhoto> PickSlidePlayPage::photos() const {
  const bool cull = _seams.passMode && _seams.passMode();
  const auto& source = cull ? _seams.selectedPhotos : _seams.photos;
  return source ? source() : std::vector<LocalPhoto>{};
}

void PickSlidePlayPage::_sync() {
  const bool empty = photos().empty();
  // With no photos the close button stays visible whatever the state says, as there is nothing
  // else to operate.
  _close->setVisible(empty || _state->controlsShown());
  _playPause->setVisible(!empty && _state->controlsShown());
  // The cast holds because the constructor puts a `PlayPauseButton` into this member.
  static_cast<PlayPauseButton*>(_playPause)->setPlaying(_state->playing());
  setCursor(!empty && _state->cursorHidden() ? Qt::BlankCursor : Qt::ArrowCursor);
  update();
}

void PickSlidePlayPage::_toNextPage() {
  // A transition under way finishes where it was going, and the next one starts from there.
  const double from = _pages->state() == QAbstractAnimation::Running ? _pages->endValue().toDouble() : _position;
  _pages->stop();
  _position = from;
  _pages->setStartValue(from);
  _pages->setEndValue(std::floor(from) + 1);
  _pages->start();
}

void PickSlidePlayPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _close->move(width() - _close->width() - 16, 16);
  _playPause->move((width() - _playPause->width()) / 2, (height() - _playPause->height()) / 2);
}

void PickSlidePlayPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Without the focus the space key would not reach this widget.
  setFocus();
}

void PickSlidePlayPage::_paintEmpty(QPainter& painter) {
  const QPointF centre(width() / 2.0, height() / 2.0 - 20);
  painter.setPen(QPen(QColor(255, 255, 255, 77), 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(centre.x() - 38, centre.y() - 30, 76, 60), 6, 6);
  painter.drawEllipse(QRectF(centre.x() - 18, centre.y() - 18, 16, 16));
  QFont font = painter.font();
  font.setPointSizeF(14);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 102));
  painter.drawText(QRectF(0, centre.y() + 46, width(), 30), Qt::AlignCenter, QStringLiteral("没有任何照片可以播放"));
}

void PickSlidePlayPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::vector<LocalPhoto> shown = photos();
  if (shown.empty()) {
    painter.fillRect(rect(), Qt::black);
    _paintEmpty(painter);
    return;
  }
  const QSizeF page(size());
  const int count = static_cast<int>(shown.size());
  // At position 2.4 the loop sees page 2 at p = -0.4 and page 3 at p = 0.6. At rest on 3, page 4
  // lies at p = 1 and is skipped, so one page is drawn.
  const int first = static_cast<int>(std::floor(_position));
  std::array<ShownPage, 2> pages;
  std::size_t inView = 0;
  bool perspective = false;
  for (int index = first; index <= first + 1; ++index) {
    const double p = index - _position;
    if (std::abs(p) >= 1) continue;
    const PpSlidePageLook look = ppSlidePageLook(_state->effect(), p, page, width());
    // A plain black page on the black page shows nothing.
    if (look.blank || look.black) continue;
    // Page numbers keep growing while photos repeat: with 5 photos, page 7 shows photo 2. Adding
    // `count` before the second remainder keeps a negative page in range too, -1 giving photo 4.
    const LocalPhoto& photo = shown[static_cast<std::size_t>(((index % count) + count) % count)];
    std::optional<QImage> image = _images.image(ppShownFile(photo), QSize(kDecodeWidth, 0));
    if (!image) continue;
    ShownPage& shownPage = pages[inView++];
    shownPage.placed = fittedRect(image->size(), QRectF(QPointF(0, 0), page), ImageFit::ScaleDown);
    shownPage.image = std::move(*image);
    // The effect's transform applies first, in page coordinates, and the shift to the page's place
    // after it: p = 0.6 on a width of 1000 moves it 600 to the right.
    shownPage.transform = look.transform * QTransform::fromTranslate(p * width(), 0);
    shownPage.opacity = look.opacity;
    // One page in perspective is enough to send both through the frame, which keeps their stacking
    // order.
    perspective = perspective || !shownPage.transform.isAffine();
  }
  if (perspective) {
    _paintThroughFrame(painter, std::span<const ShownPage>(pages.data(), inView));
    return;
  }
  painter.fillRect(rect(), Qt::black);
  for (std::size_t index = 0; index < inView; ++index) _paintPage(painter, pages[index]);
}

void PickSlidePlayPage::_paintPage(QPainter& painter, const ShownPage& page) {
  painter.save();
  // Combined with the painter's present transform instead of replacing it.
  painter.setTransform(page.transform, true);
  // A page turned in perspective is in motion: sampled plainly, which costs a fraction of filtering.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, page.transform.isAffine());
  painter.setOpacity(page.opacity);
  painter.drawImage(page.placed, page.image);
  painter.restore();
}

// Pages in perspective are drawn column by column into a frame kept between paints, which is then copied to
// the screen as it is; anything the columns cannot draw is painted into the frame as usual.
void PickSlidePlayPage::_paintThroughFrame(QPainter& painter, std::span<const ShownPage> pages) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  // The frame is in device pixels, 1200 by 900 for a widget of 800 by 600 at ratio 1.5. It is
  // allocated again only when that size changes, not for each paint.
  if (_frame.size() != pixels) _frame = QImage(pixels, QImage::Format_RGB32);
  _frame.setDevicePixelRatio(ratio);
  _frame.fill(Qt::black);
  // The column drawing gets its transform in device pixels, so the ratio is multiplied in. The
  // fallback painter needs no such factor, because it takes the ratio from the frame.
  const QTransform toPixels = QTransform::fromScale(ratio, ratio);
  for (const ShownPage& page : pages) {
    if (page.opacity == 1 && _warp.draw(_frame, page.image, page.placed, page.transform * toPixels)) continue;
    QPainter framePainter(&_frame);
    _paintPage(framePainter, page);
  }
  painter.drawImage(QPointF(0, 0), _frame);
}

void PickSlidePlayPage::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  // Once the pointer has strayed beyond the slop the press is forgotten, so returning to the
  // starting point does not make it a tap again.
  if (_pressedAt && (event->position() - *_pressedAt).manhattanLength() > kTapSlop) _pressedAt.reset();
  _state->interacted();
}

void PickSlidePlayPage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _pressedAt = event->position();
}

// A tap toggles play and pause; a drag only shows the controls.
void PickSlidePlayPage::mouseReleaseEvent(QMouseEvent* event) {
  // No stored press means that it became a drag or did not begin on this page.
  if (event->button() != Qt::LeftButton || !_pressedAt) return;
  _pressedAt.reset();
  _state->togglePlayPause();
}

void PickSlidePlayPage::keyPressEvent(QKeyEvent* event) {
  // Repeats from a held key are excluded, otherwise holding space would switch between play and
  // pause continuously.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    _state->togglePlayPause();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
