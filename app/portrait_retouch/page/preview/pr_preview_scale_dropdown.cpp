/*
 * Shows the current zoom as a button label and opens a menu of fixed zoom levels. A click builds
 * the menu from the shared entry table and hands it to the flyout controller; choosing an entry
 * calls the owner's callback with its key. The button does not change its own zoom then: the label
 * follows once the owner calls setScale.
 */
#include "portrait_retouch/page/preview/pr_preview_scale_dropdown.h"

#include <QMenu>
#include <QPainter>

#include "page/component/common/app_flyout_controller.h"
#include "portrait_retouch/page/painters/pr_toolbar_glyph_painter.h"
#include "portrait_retouch/page/preview/pr_preview_geometry.h"

namespace {

constexpr int kInset = 12;
constexpr int kChevronGap = 10;
constexpr double kChevronSize = 10;
constexpr int kTextPixelSize = 12;

}  // namespace

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// Key 0 stands for fitting, not for a percentage.
const std::vector<PrScaleEntry>& prScaleEntries() {
  static const std::vector<PrScaleEntry> entries{
      {0, QStringLiteral("合适")},      {5, QStringLiteral("5%")},     {50, QStringLiteral("50%")},
      {100, QStringLiteral("100%")},   {200, QStringLiteral("200%")}, {300, QStringLiteral("300%")},
      {400, QStringLiteral("400%")},   {500, QStringLiteral("500%")}, {1000, QStringLiteral("1000%")},
  };
  return entries;
}

PrPreviewScaleDropdown::PrPreviewScaleDropdown(double scale, std::function<void(int)> onScaleSelected, QWidget* parent)
    : QAbstractButton(parent),
      _scale(scale),
      _onScaleSelected(std::move(onScaleSelected)),
      _flyout(new AppFlyoutController(this)) {
  setCursor(Qt::PointingHandCursor);
  QFont shown = font();
  shown.setPixelSize(kTextPixelSize);
  setFont(shown);
  connect(this, &QAbstractButton::clicked, this, &PrPreviewScaleDropdown::_openMenu);
}

PrPreviewScaleDropdown::~PrPreviewScaleDropdown() = default;

// An unchanged zoom returns early, so frequent calls cost no layout or repaint.
void PrPreviewScaleDropdown::setScale(double scale) {
  if (scale == _scale) return;
  _scale = scale;
  updateGeometry();
  update();
}

QString PrPreviewScaleDropdown::label() const { return prZoomLabel(_scale); }

QMenu* PrPreviewScaleDropdown::openMenu() const { return _flyout->openMenu(); }

QSize PrPreviewScaleDropdown::sizeHint() const {
  // Wide enough for the longest label, so the chevron does not move with the zoom.
  const int text = fontMetrics().horizontalAdvance(QStringLiteral("1000%"));
  // With a text 36 wide the hint is 12 + 36 + 10 + 10 + 12 = 80. It does not depend on the label
  // being shown.
  return {kInset + text + kChevronGap + static_cast<int>(kChevronSize) + kInset, 46};
}

void PrPreviewScaleDropdown::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::white);
  const int textWidth = fontMetrics().horizontalAdvance(label());
  painter.drawText(QRect(kInset, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, label());
  // Centred vertically: at height 46 the chevron's top is (46 - 10) / 2 = 18.
  const QRectF chevron(kInset + textWidth + kChevronGap, (height() - kChevronSize) / 2, kChevronSize, kChevronSize);
  paintPrToolbarGlyph(painter, PrToolbarGlyph::Chevron, chevron, QColor(255, 255, 255, 153));
}

void PrPreviewScaleDropdown::_openMenu() {
  std::vector<MenuEntry> entries;
  for (const PrScaleEntry& entry : prScaleEntries()) {
    // The key is captured by value because the callback runs after this loop has ended.
    entries.push_back(MenuItem{.text = entry.label, .leading = {}, .trailing = {}, .selected = false, .onPressed = [this, key = entry.key] {
                                 if (_onScaleSelected) _onScaleSelected(key);
                               }});
  }
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  QMenu* menu = _flyout->showMenu(this, mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), entries);
  // The menu's width is needed to align right edges, so it is moved after being shown. For a
  // button 80 wide and a menu 120 wide, its left edge lands at 80 - 120 = -40 in button
  // coordinates. QRect's bottomRight is one pixel inside the edge, hence the (1, 1).
  if (menu && rightToLeft) menu->move(mapToGlobal(rect().bottomRight() + QPoint(1, 1)) - QPoint(menu->width(), 0));
}
