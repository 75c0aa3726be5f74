/*
 * Shows the photos as a row of tiles inside a scroll area. The inner Strip is as wide as all tiles
 * together and does the painting, hover tracking and hit testing; it reports clicks through the
 * outer widget's signals. A click changes nothing here: the current tile and the compared marks
 * follow only when setContent passes new content. scrollToIndex moves the scroll bar, directly or
 * through one reused animation.
 */
#include "pick_photo/page/gallery/pp_gallery_filmstrip.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/page/gallery/pp_shown_file.h"
#include "page/component/common/image_fit.h"
#include "pick_photo/page/marking/pp_mark_painting.h"

namespace {

constexpr int kTileHeight = 64;
constexpr int kTileTop = 4;

}  // namespace

// Strip keeps a reference to its owner to emit the owner's signals; the owner holds it as its
// child widget, so it does not outlive that base object.
class PpGalleryFilmstrip::Strip final : public QWidget {
 public:
  Strip(DecodedImageCache& images, int decodeWidth, PpGalleryFilmstrip& owner)
      : _images(images), _decodeWidth(decodeWidth), _owner(owner) {
    setMouseTracking(true);
    connect(&images, &DecodedImageCache::imageReady, this, [this] { update(); });
  }

  void setContent(Content content) {
    _content = std::move(content);
    const int count = static_cast<int>(_content.photos.size());
    // The scroll range follows from this fixed size: 3 photos give 3 * 80 + 2 * 5 = 250 wide and 4
    // + 64 + 4 = 72 high, and no photos give width 0.
    setFixedSize(std::max(0, count * kTileWidth + std::max(0, count - 1) * kTileGap), kTileTop + kTileHeight + 4);
    update();
  }
  const Content& content() const { return _content; }

  QRect tileRect(int index) const { return {index * (kTileWidth + kTileGap), kTileTop, kTileWidth, kTileHeight}; }
  QRect compareBoxRect(int index) const {
    const QRect tile = tileRect(index);
    return {tile.right() - kCompareBox - 3, tile.top() + 3, kCompareBox, kCompareBox};
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Tiles repeat every 85, so an exposed range of 170 to 424 paints tiles 2 to 4. Tiles outside
    // it are not requested from the cache, which keeps long lists cheap.
    const int first = std::max(0, event->rect().left() / (kTileWidth + kTileGap));
    // With no photos this is -1 and the loop does not run.
    const int last = std::min(static_cast<int>(_content.photos.size()) - 1, event->rect().right() / (kTileWidth + kTileGap));
    for (int index = first; index <= last; ++index) _paintTile(painter, index);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const int hovered = _tileAt(event->position().toPoint());
    // Repaints only when the pointer changes tile, not on each move.
    if (hovered != _hovered) {
      _hovered = hovered;
      update();
    }
  }
  void leaveEvent(QEvent*) override {
    _hovered = -1;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int index = _tileAt(event->position().toPoint());
    if (index < 0 || event->button() != Qt::LeftButton) return;
    // While comparing, the whole tile toggles the photo; otherwise only its visible box does, and
    // the rest of the tile selects it.
    if (_content.comparing || (_showsCompareBox(index) && compareBoxRect(index).contains(event->position().toPoint()))) {
      Q_EMIT _owner.compareClicked(index);
    } else {
      Q_EMIT _owner.tileClicked(index);
    }
  }

 private:
  int _tileAt(QPoint point) const {
    // The division alone is not enough: x = 82 gives 0 but lies in the gap after tile 0, and x =
    // -3 also truncates to 0. The contains test turns both into -1.
    const int index = point.x() / (kTileWidth + kTileGap);
    return index >= 0 && index < static_cast<int>(_content.photos.size()) && tileRect(index).contains(point) ? index : -1;
  }
  bool _showsCompareBox(int index) const {
    // Outside a comparison the current tile has no box, because PpGalleryBrowse adds the current
    // photo by itself when another one is ticked.
    return _content.comparing || (index == _hovered && index != _content.currentIndex);
  }
  void _paintTile(QPainter& painter, int index) {
    const LocalPhoto& photo = _content.photos[static_cast<std::size_t>(index)];
    const QRect tile = tileRect(index);
    // The background is painted even when no image is available yet, so the tile keeps its place
    // and its hover feedback.
    painter.fillRect(tile, QColor(255, 255, 255, index == _hovered ? 51 : 26));
    if (const std::optional<QImage> image = _images.image(ppShownFile(photo), QSize(_decodeWidth, 0))) {
      painter.drawImage(fittedRect(image->size(), QRectF(tile), ImageFit::Contain), *image);
    }
    const bool current = index == _content.currentIndex;
    painter.setPen(QPen(current ? QColor(Qt::white) : QColor(255, 255, 255, 20), current ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    // The inset of 1 is half the current tile's pen of 2, so neighbouring tiles are not painted
    // over.
    painter.drawRect(QRectF(tile).adjusted(1, 1, -1, -1));
    if (photo.status > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgba(kPpPickGreen));
      painter.drawEllipse(QRectF(tile.left() + 5, tile.top() + 5, 7, 7));
    }
    if (_showsCompareBox(index)) {
      const bool compared = std::find(_content.compared.begin(), _content.compared.end(), photo.imageId) !=
                            _content.compared.end();
      ppPaintCompareBox(painter, QRectF(compareBoxRect(index)), compared);
    }
  }

  DecodedImageCache& _images;
  int _decodeWidth;
  PpGalleryFilmstrip& _owner;
  Content _content;
  int _hovered = -1;
};

PpGalleryFilmstrip::PpGalleryFilmstrip(DecodedImageCache& images, int decodeWidth, QWidget* parent)
    : QScrollArea(parent), _strip(new Strip(images, decodeWidth, *this)),
      _scroll(new QPropertyAnimation(horizontalScrollBar(), "value", this)) {
  // The strip was created without a parent; setWidget takes ownership, so the scroll area deletes
  // it.
  setWidget(_strip);
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(kStripHeight);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always shown keeps the layout the same for few or many photos; the 86 high
  // widget leaves 14 below the 72 high strip.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
  _scroll->setDuration(300);
  _scroll->setEasingCurve(QEasingCurve::OutCubic);
}

void PpGalleryFilmstrip::setContent(Content content) { _strip->setContent(std::move(content)); }

QRect PpGalleryFilmstrip::tileRect(int index) const { return _strip->tileRect(index); }
QRect PpGalleryFilmstrip::compareBoxRect(int index) const { return _strip->compareBoxRect(index); }

void PpGalleryFilmstrip::scrollToIndex(int index, int windowWidth, bool animated) {
  // A call while hidden is dropped and not remembered, so it has to be repeated once the strip is
  // visible.
  if (!isVisible()) return;
  const int target = kTileWidth * index + kTileGap * (index - 1) - windowWidth / 2 + kTileWidth / 2;
  QScrollBar* bar = horizontalScrollBar();
  // Tiles near either end cannot be centred: tile 1 in a window of 1000 has the target 80 - 500 +
  // 40 = -380 and stops at the minimum.
  const int clamped = std::max(bar->minimum(), std::min(target, bar->maximum()));
  // A running animation would go on overwriting the value set below, so it is stopped in both
  // cases.
  _scroll->stop();
  if (!animated) {
    bar->setValue(clamped);
    return;
  }
  // Starting from the present position lets a new target take over in mid-scroll without a jump.
  _scroll->setStartValue(bar->value());
  _scroll->setEndValue(clamped);
  _scroll->start();
}
