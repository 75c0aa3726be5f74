/*
 * Paints a vertical column of photo tiles and turns the mouse on them into selecting, reordering,
 * replacing and removing. Tiles and buttons are not child widgets but rectangles computed from the
 * photo's index, and painting and hit-testing share those functions, so both must change together.
 * A press is recorded when the button goes down, may become a drag while the mouse moves, and is
 * acted on at release. The photos and the selection stay in the controller, whose changed signal
 * updates the height and repaints.
 */
#include "jigsaw/page/jigsaw_photo_strip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_dialog_glyphs.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

constexpr int kTileButtonSide = 20;
constexpr int kTileButtonInset = 5;

// Takes the larger ratio so that no part of the box stays bare: a 400x200 image in a 98x98 box
// scales by 0.49 to 196x98, and the clip cuts 49 pixels from each side. The image must not be
// null, since its sides are divisors.
void paintCovered(QPainter& painter, const QImage& image, QRectF box) {
  const double scale = std::max(box.width() / image.width(), box.height() / image.height());
  const QSizeF drawn(image.width() * scale, image.height() * scale);
  const QRectF target(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
  QPainterPath clip;
  clip.addRoundedRect(box, 4, 4);
  painter.save();
  painter.setClipPath(clip);
  painter.drawImage(target, image);
  painter.restore();
}

void paintSmallButton(QPainter& painter, QRect rect, bool swap) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 140));
  painter.drawRoundedRect(rect, 3, 3);
  painter.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
  const QRectF r = QRectF(rect).adjusted(5, 5, -5, -5);
  if (swap) {
    painter.drawLine(QPointF(r.left(), r.top() + 3), QPointF(r.right(), r.top() + 3));
    painter.drawLine(QPointF(r.right(), r.bottom() - 3), QPointF(r.left(), r.bottom() - 3));
  } else {
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
  }
}

}  // namespace

JigsawPhotoStrip::JigsawPhotoStrip(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                                   QWidget* parent)
    : QWidget(parent), _controller(controller), _images(images), _pickers(std::move(pickers)) {
  // Hovering needs move events while no button is down.
  setMouseTracking(true);
  connect(&controller, &JigsawToolController::changed, this, [this] {
    updateGeometry();
    // Tiles have a fixed size, so a strip squeezed below its hint would cut off the last ones.
    setMinimumHeight(sizeHint().height());
    update();
  });
  connect(&images, &DecodedImageCache::imageReady, this, [this] { update(); });
  setMinimumHeight(sizeHint().height());
}

// Gaps lie only between tiles: three photos need 3 * 100 + 2 * 10 = 320. Zero is handled apart
// because the formula would give -10.
QSize JigsawPhotoStrip::sizeHint() const {
  const int count = int(_controller.state().photos.size());
  return QSize(kTileSide, count == 0 ? 0 : count * kTileSide + (count - 1) * kGap);
}

QRect JigsawPhotoStrip::tileRect(int index) const {
  return QRect((width() - kTileSide) / 2, index * (kTileSide + kGap), kTileSide, kTileSide);
}

// QRect::right() is the last pixel inside, hence the + 1. With the tile at x = 0 the thumbnail
// ends at pixel 98, the button starts at 74 and covers up to 93, which leaves the inset of 5.
QRect JigsawPhotoStrip::replaceButtonRect(int index) const {
  const QRect tile = tileRect(index).adjusted(1, 1, -1, -1);
  return QRect(tile.right() - kTileButtonInset - kTileButtonSide + 1, tile.top() + kTileButtonInset, kTileButtonSide, kTileButtonSide);
}

QRect JigsawPhotoStrip::deleteButtonRect(int index) const {
  return replaceButtonRect(index).translated(0, kTileButtonSide + kTileButtonInset);
}

// Counts the tiles whose centre lies above `y`. Three tiles have centres at 49, 159 and 269, so
// 200 gives 2 and 300 gives 3, one past the last index.
int JigsawPhotoStrip::dropIndexAt(int y) const {
  int index = 0;
  while (index < _controller.state().photos.size() && tileRect(index).center().y() < y) ++index;
  return index;
}

// The gaps between tiles and the margins beside them belong to no tile.
std::optional<int> JigsawPhotoStrip::tileAt(QPoint point) const {
  for (int i = 0; i < _controller.state().photos.size(); ++i)
    if (tileRect(i).contains(point)) return i;
  return std::nullopt;
}

// `rect` may differ from the tile's own place while it is dragged, but the buttons are placed by
// index; `hovered` must therefore be true only for a tile painted at tileRect(index).
void JigsawPhotoStrip::paintTile(QPainter& painter, int index, QRect rect, bool hovered) const {
  const JigsawToolState& state = _controller.state();
  const QRectF thumb = QRectF(rect).adjusted(1, 1, -1, -1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, hovered ? 26 : 13));
  painter.drawRoundedRect(thumb, 4, 4);
  // Until the image is available only the faint background shows; imageReady then triggers another
  // paint.
  if (const std::optional<QImage> image = _images.image(state.photos[index], QSize(kThumbnailDecodeWidth, 0));
      image && !image->isNull())
    paintCovered(painter, *image, thumb);
  if (index == state.currentIndex) {
    painter.setPen(QPen(kJigsawAccent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 4, 4);
  }
  if (!hovered) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 128));
  painter.drawRoundedRect(thumb, 4, 4);
  paintSmallButton(painter, replaceButtonRect(index), true);
  paintSmallButton(painter, deleteButtonRect(index), false);
}

void JigsawPhotoStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dragging = _press && _press->dragging;
  for (int i = 0; i < _controller.state().photos.size(); ++i) {
    // The dragged tile leaves its place empty and is painted last, above the others.
    if (dragging && i == _press->index) continue;
    paintTile(painter, i, tileRect(i), !dragging && _hovered == i);
  }
  // The photos may have become fewer during the drag, so the pressed index is checked again.
  if (!dragging || _press->index >= _controller.state().photos.size()) return;
  painter.setOpacity(0.8);
  QRect lifted = tileRect(_press->index);
  // Keeps the grabbed point under the pointer: pressed at y = 130 in a tile starting at 110, it is
  // held 20 below its top, so a pointer at 250 puts the top at 230. The tile moves only
  // vertically.
  lifted.moveTop(_pointer.y() - (_press->at.y() - lifted.top()));
  paintTile(painter, _press->index, lifted, false);
}

void JigsawPhotoStrip::mousePressEvent(QMouseEvent* event) {
  const std::optional<int> index = tileAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index) return QWidget::mousePressEvent(event);
  _press = Press{*index, event->position().toPoint(), false};
  event->accept();
}

void JigsawPhotoStrip::mouseMoveEvent(QMouseEvent* event) {
  _pointer = event->position().toPoint();
  const std::optional<int> hovered = tileAt(_pointer);
  if (hovered != _hovered) {
    _hovered = hovered;
    update();
  }
  if (!_press) return;
  // Smaller movements still count as a click. Once set, the drag lasts until the release, even if
  // the pointer returns to its start.
  if (!_press->dragging && (_pointer - _press->at).manhattanLength() >= QApplication::startDragDistance())
    _press->dragging = true;
  if (_press->dragging) update();
}

void JigsawPhotoStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (!_press || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const Press press = *_press;
  // Cleared before the controller is called, so that whatever the call triggers finds no press
  // under way.
  _press.reset();
  update();
  const QPoint at = event->position().toPoint();
  // The order matters: a drag that ends over a button must not press it, and selecting is what
  // remains when neither button was hit.
  if (press.dragging) return _controller.reorderPhotos(press.index, dropIndexAt(at.y()));
  if (replaceButtonRect(press.index).contains(at)) return _picks.keep(replace(press.index));
  if (deleteButtonRect(press.index).contains(at)) return _controller.removePhoto(press.index);
  _controller.changeIndex(press.index);
}

void JigsawPhotoStrip::leaveEvent(QEvent* event) {
  // No more moves arrive outside the widget, so the last tile would otherwise keep its buttons.
  _hovered.reset();
  update();
  QWidget::leaveEvent(event);
}

QCoro::Task<> JigsawPhotoStrip::replace(int index) {
  if (!_pickers.pickOpenFile) co_return;
  const QPointer<JigsawPhotoStrip> alive(this);
  const std::optional<QString> chosen = co_await _pickers.pickOpenFile(jigsawPhotoPickerGroup());
  // The strip may be gone once the picker closes, so `alive` is tested before any member is
  // touched; the list may also have become shorter.
  if (!alive || !chosen || index >= _controller.state().photos.size()) co_return;
  _controller.replacePhoto(index, *chosen);
}
