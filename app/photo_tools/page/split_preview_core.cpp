/*
 * Paints the photo with its guides and turns drags on the guides into normalised movements.
 * showContent() takes a full description, then either moves the existing handles or builds new
 * ones. A handle reports screen pixels, which the core divides by the zoom and the display size
 * before calling _onDrag; the core does not move the line itself, the new position arrives with
 * the next showContent(). Line positions and strip centres are shares of the display size, and
 * scale(), taken from the widget's current width, links them to widget pixels for both painting
 * and handle placement.
 */
#include "photo_tools/page/split_preview_core.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDashOn = 6;
constexpr double kDashOff = 6;
constexpr double kBadgeSide = 20;
constexpr QRgb kBadgeGrey = 0xFF5C5C5E;

// A dashed line from `from` along one axis for `length` units: dashes of 6 drawn, 6 skipped, the last cut
// at the line's end.
void dashLine(QPainter& painter, QPointF from, QPointF direction, double length) {
  // A length of 15 gives dashes at 0 to 6 and 12 to 15.
  for (double at = 0; at < length; at += kDashOn + kDashOff)
    painter.drawLine(from + direction * at, from + direction * std::min(at + kDashOn, length));
}

void paintBadge(QPainter& painter, QPointF topLeft, int number) {
  const QRectF box(topLeft, QSizeF(kBadgeSide, kBadgeSide));
  painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
  painter.setBrush(QColor::fromRgba(kBadgeGrey));
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, QString::number(number));
}

}  // namespace

PtSplitGuideHandle::PtSplitGuideHandle(bool verticalLine, int index, QWidget* parent)
    : QWidget(parent), _vertical(verticalLine), _index(index) {
  setCursor(verticalLine ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void PtSplitGuideHandle::mousePressEvent(QMouseEvent* event) {
  // Other buttons are ignored so that the event goes on to the parent widget.
  if (event->button() != Qt::LeftButton) return event->ignore();
  // Global coordinates are needed because the handle itself moves during the drag, which would
  // shift positions measured inside it.
  _last = event->globalPosition();
  event->accept();
}

void PtSplitGuideHandle::mouseMoveEvent(QMouseEvent* event) {
  // Without a left press there is no drag to continue, and the move is passed on.
  if (!_last) return event->ignore();
  const QPointF moved = event->globalPosition() - *_last;
  _last = event->globalPosition();
  // Only movement across the line counts: x for a vertical line, y for a horizontal one.
  const double delta = _vertical ? moved.x() : moved.y();
  if (delta != 0) Q_EMIT dragged(_vertical, _index, delta);
  event->accept();
}

void PtSplitGuideHandle::mouseReleaseEvent(QMouseEvent* event) {
  _last.reset();
  event->accept();
}

PtSplitPreviewCore::PtSplitPreviewCore(OnGuideDrag onDrag, QWidget* parent)
    : QWidget(parent), _onDrag(std::move(onDrag)) {}

void PtSplitPreviewCore::setPhoto(const QImage& photo) {
  _photo = QPixmap::fromImage(photo);
  update();
}

double PtSplitPreviewCore::scale() const {
  // A core 800 wide showing a display 400 wide has a scale of 2. Before any content arrives the
  // result is 1, which keeps the divisions by it valid.
  return _content.display.width() > 0 ? width() / _content.display.width() : 1.0;
}

void PtSplitPreviewCore::showContent(PtSplitPreviewContent content) {
  // Must be worked out before _content is replaced. The handles depend only on these four things;
  // moved lines alone do not call for new handles.
  const bool sameHandles = content.interactive == _content.interactive && content.axisMode == _content.axisMode &&
                           content.lines.vertical.size() == _content.lines.vertical.size() &&
                           content.lines.horizontal.size() == _content.lines.horizontal.size();
  _content = std::move(content);
  // Handles under a drag are kept and only moved, so the drag goes on.
  if (sameHandles && !_handles.empty())
    placeHandles();
  else
    rebuildHandles();
  update();
}

void PtSplitPreviewCore::rebuildHandles() {
  // Deletion is deferred because a rebuild can be reached from inside a handle's own dragged
  // signal, through _onDrag, and the handle must outlive that call.
  for (PtSplitGuideHandle* handle : _handles) handle->deleteLater();
  _handles.clear();
  if (!_content.interactive) return;
  const auto add = [this](bool vertical, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
      auto* handle = new PtSplitGuideHandle(vertical, int(index), this);
      connect(handle, &PtSplitGuideHandle::dragged, this, [this](bool verticalLine, int at, double screenDelta) {
        const double side = verticalLine ? _content.display.width() : _content.display.height();
        if (side <= 0 || !_onDrag) return;
        // With a display width of 400 at scale 2, a drag of 40 screen pixels is 20 display units,
        // a share of 0.05.
        _onDrag(verticalLine, at, screenDelta / scale() / side);
      });
      // A child added to a parent that is already visible stays hidden until shown.
      handle->show();
      _handles.push_back(handle);
    }
  };
  const PtSplitAxisMode mode = _content.axisMode;
  // Horizontal handles are created first, so in a grid the vertical ones lie on top and take the
  // press where two guides cross.
  if (mode != PtSplitAxisMode::Vertical) add(false, _content.lines.horizontal.size());
  if (mode != PtSplitAxisMode::Horizontal) add(true, _content.lines.vertical.size());
  placeHandles();
}

void PtSplitPreviewCore::placeHandles() {
  const double s = scale();
  const QSizeF display = _content.display;
  for (PtSplitGuideHandle* handle : _handles) {
    const std::vector<double>& list = handle->verticalLine() ? _content.lines.vertical : _content.lines.horizontal;
    const auto at = std::size_t(handle->index());
    if (at >= list.size()) continue;
    const double half = kSplitHandleThickness / 2;
    // The handle is centred on its line and scales with the zoom: a vertical line at 0.5 of a
    // 400-wide display gives 193 to 207, or 386 to 414 at scale 2.
    const QRectF box = handle->verticalLine()
                           ? QRectF(list[at] * display.width() - half, 0, kSplitHandleThickness, display.height())
                           : QRectF(0, list[at] * display.height() - half, display.width(), kSplitHandleThickness);
    handle->setGeometry(QRectF(box.topLeft() * s, box.size() * s).toAlignedRect());
  }
}

// A zoom reaches the core as a new size, which changes scale(), so the handles have to be placed
// again.
void PtSplitPreviewCore::resizeEvent(QResizeEvent*) { placeHandles(); }

void PtSplitPreviewCore::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QSizeF display = _content.display;
  if (display.isEmpty()) return;
  // From here on everything is in display units, so the guides and badges grow with the zoom as
  // the photo does.
  painter.scale(scale(), scale());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRectF(QPointF(0, 0), display), _photo, QRectF(_photo.rect()));
  // Flat caps end each dash exactly at its length; square ones would eat into the gaps.
  painter.setPen(QPen(QColor::fromRgba(kSplitGuideBlue), 1, Qt::SolidLine, Qt::FlatCap));
  for (const double v : _content.lines.vertical) dashLine(painter, {v * display.width(), 0}, {0, 1}, display.height());
  for (const double h : _content.lines.horizontal) dashLine(painter, {0, h * display.height()}, {1, 0}, display.width());
  const std::vector<double>& centres = _content.stripCentres;
  // A single strip needs no number, and grid cells get none.
  if (centres.size() < 2 || _content.axisMode == PtSplitAxisMode::Grid) return;
  painter.setRenderHint(QPainter::Antialiasing);
  for (std::size_t k = 0; k < centres.size(); ++k) {
    // The badge is centred on its strip and kept 4 from the photo's edge: a centre of 0.25 on a
    // width of 400 puts its left side at 90.
    const QPointF at = _content.axisMode == PtSplitAxisMode::Vertical
                           ? QPointF(centres[k] * display.width() - kBadgeSide / 2, 4)
                           : QPointF(4, centres[k] * display.height() - kBadgeSide / 2);
    paintBadge(painter, at, int(k) + 1);
  }
}
