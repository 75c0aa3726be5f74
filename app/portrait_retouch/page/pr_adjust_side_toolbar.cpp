/*
 * Paints a vertical strip of three square buttons and turns left clicks into calls to the owner.
 * Painting, clicks, hover and tooltips share buttonRect() for their geometry, the last three
 * through buttonAt(). A click doesn't move the selection: the owner gets the index and must call
 * setSelectedIndex() to light the button for good.
 */
#include "portrait_retouch/page/pr_adjust_side_toolbar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "page/component/icon_font/icon_font.h"

namespace {

const char* const kTips[] = {"色彩调节", "人像美化", "裁剪工具"};

// A crop mark: two interlocking right angles.
void paintCropGlyph(QPainter& painter, QPointF centre, QColor colour) {
  // With h = 8 the first angle has its corner at (-5, 5) from the centre and the second at (5,
  // -5), so they cross at (-5, -5) and (5, 5). The miter join keeps the corners sharp.
  painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  const double h = 8;
  painter.drawPolyline(QPolygonF{centre + QPointF(-h + 3, -h - 2), centre + QPointF(-h + 3, h - 3),
                                 centre + QPointF(h + 2, h - 3)});
  painter.drawPolyline(QPolygonF{centre + QPointF(-h - 2, -h + 3), centre + QPointF(h - 3, -h + 3),
                                 centre + QPointF(h - 3, h + 2)});
}

}  // namespace

PrAdjustSideToolbar::PrAdjustSideToolbar(int selectedIndex, std::function<void(int)> onSelect,
                                         std::function<void()> onCrop, QWidget* parent)
    : QWidget(parent), _selected(selectedIndex), _onSelect(std::move(onSelect)), _onCrop(std::move(onCrop)) {
  setFixedWidth(kButton);
  setMinimumHeight(3 * kButton);
  // Without tracking, move events come only while a button is held, and hover would not light
  // anything.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void PrAdjustSideToolbar::setSelectedIndex(int index) {
  _selected = index;
  update();
}

int PrAdjustSideToolbar::buttonAt(QPoint position) const {
  for (int i = 0; i < 3; ++i) {
    if (buttonRect(i).contains(position)) return i;
  }
  // Reached beside the buttons, for instance below y = 135 when the layout makes the strip taller.
  return -1;
}

void PrAdjustSideToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    const QRect r = buttonRect(i);
    const bool lit = isLit(i);
    if (lit) painter.fillRect(r, QColor(255, 255, 255, 26));
    if (i == 2) {
      QColor glyph(Qt::white);
      glyph.setAlphaF(lit ? 1.0F : 0.7F);
      paintCropGlyph(painter, QRectF(r).center(), glyph);
      continue;
    }
    const double size = i == 0 ? 20 : 23;
    const QString colour = lit ? QStringLiteral("#FFFFFF") : QStringLiteral("#BBBBBB");
    const QPixmap icon = IconFont::render(i == 0 ? IconNames::color_retouch : IconNames::portrait_retouch, colour, size,
                                          devicePixelRatioF());
    // The pixmap is sized in device pixels. At a ratio of 2, a 46 pixel icon is 23 logical units
    // wide and starts at 22.5 - 11.5 = 11 in the button.
    const QSizeF logical = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QRectF(QRectF(r).center() - QPointF(logical.width() / 2, logical.height() / 2), logical), icon,
                       QRectF(icon.rect()));
  }
}

void PrAdjustSideToolbar::mousePressEvent(QMouseEvent* event) {
  const int index = buttonAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || index < 0) return;
  // The crop button starts an action instead of choosing a panel, so _onSelect never receives 2.
  if (index == 2) {
    if (_onCrop) _onCrop();
  } else if (_onSelect) {
    _onSelect(index);
  }
}

void PrAdjustSideToolbar::mouseMoveEvent(QMouseEvent* event) {
  const int index = buttonAt(event->position().toPoint());
  // Repaints only when the pointer crosses into another button or off the buttons.
  if (index == _hovered) return;
  _hovered = index;
  update();
}

void PrAdjustSideToolbar::leaveEvent(QEvent*) {
  _hovered = -1;
  update();
}

bool PrAdjustSideToolbar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = buttonAt(help->pos());
    if (index >= 0) {
      QToolTip::showText(help->globalPos(), QString::fromUtf8(kTips[index]), this, buttonRect(index));
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}
