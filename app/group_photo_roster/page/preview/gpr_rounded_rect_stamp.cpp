/*
 * Draws rounded rectangles of one look by copying pixels instead of rendering each shape anew. The
 * constructor renders a small master image; larger targets are put together from nine pieces of
 * it, and small ones are built once per size, kept, and copied whole. Both the master and the
 * direct fallback go through the same drawing function, so their pen and brush agree. A short list
 * of stamps, searched by look, lets callers share them.
 */
#include "group_photo_roster/page/preview/gpr_rounded_rect_stamp.h"

#include <algorithm>
#include <cmath>

namespace {

void drawRoundedRectLook(QPainter& painter, const QRectF& rect, const GprRoundedRectLook& look) {
  painter.setRenderHint(QPainter::Antialiasing);
  // A QPen of width 0 still draws a one-pixel line, so having no outline needs NoPen.
  if (look.outline > 0) {
    painter.setPen(QPen(look.outlineColor, look.outline));
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.setBrush(look.fill.alpha() > 0 ? QBrush(look.fill) : QBrush(Qt::NoBrush));
  painter.drawRoundedRect(rect, look.radius, look.radius);
}

}  // namespace

GprRoundedRectStamp::GprRoundedRectStamp(GprRoundedRectLook look) : _look(std::move(look)) {
  _look.radius = std::max(0.0, _look.radius);
  _look.outline = std::max(0.0, _look.outline);
  _look.devicePixelRatio = _look.devicePixelRatio > 0 ? _look.devicePixelRatio : 1;
  // Half the outline lies on each side of the edge, and one more pixel leaves room for
  // antialiasing. Radius 6 and outline 2 give _outside 2, _corner 8 and an image side of 21, with
  // the rectangle at 2..19 and its straight pixel at 10.
  _outside = static_cast<int>(std::ceil(_look.outline / 2)) + 1;
  _corner = static_cast<int>(std::ceil(_look.radius + _look.outline / 2)) + 1;
  // The rectangle's edges lie on whole pixels of the image, one straight pixel left in the middle.
  const int side = 2 * (_outside + _corner) + 1;
  const double ratio = _look.devicePixelRatio;
  _image = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  _image.setDevicePixelRatio(ratio);
  _image.fill(Qt::transparent);
  QPainter painter(&_image);
  drawRoundedRectLook(painter, QRectF(_outside, _outside, side - 2 * _outside, side - 2 * _outside), _look);
}

void GprRoundedRectStamp::_drawDirect(QPainter& painter, const QRect& target) const {
  painter.save();
  drawRoundedRectLook(painter, QRectF(target), _look);
  painter.restore();
}

bool GprRoundedRectStamp::_holdsCorners(QSize size) const {
  return size.width() >= 2 * _corner + 1 && size.height() >= 2 * _corner + 1;
}

void GprRoundedRectStamp::draw(QPainter& painter, const QRect& target) {
  // A 100 by 30 target is kept whole; 200 by 100 exceeds 16384 and is drawn in pieces.
  if (target.width() * target.height() <= kWholeAreaAtMost) {
    painter.drawImage(target.topLeft() - QPoint(_outside, _outside), _wholeOf(target.size()));
  } else if (_holdsCorners(target.size())) {
    _drawPieces(painter, target);
  } else {
    _drawDirect(painter, target);  // a long thin sliver
  }
}

const QImage& GprRoundedRectStamp::_wholeOf(QSize size) {
  // The height is cast to 32 bits unsigned so that it cannot spill into the width's half of the
  // key.
  const std::uint64_t key = (static_cast<std::uint64_t>(size.width()) << 32) | static_cast<std::uint32_t>(size.height());
  if (const auto kept = _whole.find(key); kept != _whole.end()) return kept->second;
  // The whole store is emptied when full, so a returned reference holds only until a later call;
  // draw uses it at once.
  if (_whole.size() >= kWholeSizesKept) _whole.clear();
  const double ratio = _look.devicePixelRatio;
  QImage whole(QSize(size.width() + 2 * _outside, size.height() + 2 * _outside) * ratio,
               QImage::Format_ARGB32_Premultiplied);
  whole.setDevicePixelRatio(ratio);
  whole.fill(Qt::transparent);
  QPainter painter(&whole);
  const QRect inWhole(QPoint(_outside, _outside), size);
  if (_holdsCorners(size)) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);  // the pieces do not overlap
    _drawPieces(painter, inWhole);
  } else {
    _drawDirect(painter, inWhole);
  }
  // The painter must let go of the image before it is moved into the map.
  painter.end();
  return _whole.emplace(key, std::move(whole)).first->second;
}

// With _outside 2 and _corner 8, a target at x 10 and 40 wide is split at 8, 18, 42 and 52: the
// corner pieces keep their 10 pixels and the one middle pixel is stretched over 24. The + 1 is
// there because QRect::right() is the last pixel inside, not the edge.
void GprRoundedRectStamp::_drawPieces(QPainter& painter, const QRect& target) const {
  const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);  // a stretched row stays one row
  const double ratio = _look.devicePixelRatio;
  const int reach = _outside + _corner;  // a corner piece's side, logical pixels
  const int middle = reach;              // the image's straight middle row and column
  // Logical columns and rows of the target: outer edge, straight part, far outer edge.
  const int xs[] = {target.left() - _outside, target.left() + _corner, target.right() + 1 - _corner,
                    target.right() + 1 + _outside};
  const int ys[] = {target.top() - _outside, target.top() + _corner, target.bottom() + 1 - _corner,
                    target.bottom() + 1 + _outside};
  // The image's matching columns and rows: a corner piece, the one middle pixel, a corner piece.
  const int side = 2 * reach + 1;
  const int us[] = {0, middle, middle + 1, side};
  const bool hasFill = _look.fill.alpha() > 0;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (row == 1 && column == 1 && !hasFill) continue;
      const QRectF to(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
      // The source rectangle counts the image's own pixels, hence the ratio.
      const QRectF from(us[column] * ratio, us[row] * ratio, (us[column + 1] - us[column]) * ratio,
                        (us[row + 1] - us[row]) * ratio);
      painter.drawImage(to, _image, from);
    }
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

GprRoundedRectStamp& GprRoundedRectStamps::stampFor(const GprRoundedRectLook& look) {
  for (GprRoundedRectStamp& stamp : _stamps)
    if (stamp.look() == look) return stamp;
  // A stamp that is found keeps its place, so the one made first goes, even if just used.
  // References to the other stamps stay valid.
  if (_stamps.size() >= kKept) _stamps.pop_front();
  return _stamps.emplace_back(look);
}
