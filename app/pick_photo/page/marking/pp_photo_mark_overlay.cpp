/*
 * Shows the marks of one photo, in one of two forms chosen once in the constructor from the flow's
 * state. In tick mode the widget has no layout and no child: it paints the mark itself and turns a
 * left release on it into a tick. Otherwise it paints nothing, and a child panel of buttons sends
 * its choices to the same flow. The photo is held as a copy, so a choice does not alter what this
 * overlay shows.
 */
#include "pick_photo/page/marking/pp_photo_mark_overlay.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "pick_photo/page/marking/pp_mark_painting.h"
#include "pick_photo/page/marking/pp_photo_marking_flow.h"
#include "pick_photo/page/marking/pp_star_flag_buttons.h"

namespace {

constexpr int kPanelEdge = 5;

// The dark rounded panel behind the stars and flags, painted: a style sheet on every cell's panel would be
// parsed and polished for each cell the grid makes while scrolling.
class PpCellMarkPanel final : public QWidget {
 public:
  PpCellMarkPanel() { setObjectName(QStringLiteral("ppMarkPanel")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 179));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
};

PpStarFlagLook cellLook() {
  PpStarFlagLook look;
  // Clearing a flag needs no entry here, since a click on the lit flag reports 0.
  look.flags = {{IconNames::flag_checked, pp_flag::kFirst}, {IconNames::flag_cancel, pp_flag::kSecond}};
  return look;
}

}  // namespace

PpPhotoMarkOverlay::PpPhotoMarkOverlay(const LocalPhoto& photo, PpPhotoMarkingFlow& flow, bool cellHovered,
                                       QWidget* parent)
    : QWidget(parent), _photo(photo), _flow(flow), _cellHovered(cellHovered) {
  const PpMarkingState state = flow.state();
  _pickMode = state.pickMode;
  _passMode = state.passMode;
  if (_tickMode()) {
    // This mode returns without a layout, so `_showStarPanel` must not run in it: the panel is
    // added to that layout.
    setCursor(Qt::PointingHandCursor);
    return;
  }
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, kPanelEdge, kPanelEdge, 0);
  _showStarPanel();
}

void PpPhotoMarkOverlay::_makeStarPanel() {
  _panel = new PpCellMarkPanel;
  auto* row = new QHBoxLayout(_panel);
  row->setContentsMargins(6, 6, 6, 6);
  auto* buttons = new PpStarFlagButtons(cellLook(), static_cast<int>(_photo.stars), static_cast<int>(_photo.flag));
  connect(buttons, &PpStarFlagButtons::starsChosen, this, [this](int stars) { _flow.setStars(_photo, stars); });
  connect(buttons, &PpStarFlagButtons::flagChosen, this, [this](int flag) { _flow.setFlag(_photo, flag); });
  row->addWidget(buttons);
  static_cast<QHBoxLayout*>(layout())->addWidget(_panel, 0, Qt::AlignTop | Qt::AlignRight);  // made above
}

QSize PpPhotoMarkOverlay::sizeHint() const {
  // 24 + 2 × 10 gives a square of 44, in which `tickRect` starts at 10, 10.
  return _tickMode() ? QSize(kTickSize + 2 * kTickMargin, kTickSize + 2 * kTickMargin) : QWidget::sizeHint();
}

void PpPhotoMarkOverlay::setCellHovered(bool hovered) {
  _cellHovered = hovered;
  if (!_tickMode()) _showStarPanel();
}

void PpPhotoMarkOverlay::_showStarPanel() {
  // Most cells in view are never hovered and most photos are unmarked: the panel is made when first shown.
  const bool shown = _cellHovered || _photo.stars > 0 || _photo.flag != pp_flag::kNone;
  // Making the panel also puts it in the layout and so gives it a parent; shown without one, it
  // would open as a window.
  if (shown && _panel == nullptr) _makeStarPanel();
  if (_panel != nullptr) _panel->setVisible(shown);
}

void PpPhotoMarkOverlay::paintEvent(QPaintEvent*) {
  if (!_tickMode()) return;
  QPainter painter(this);
  // The flow makes the same status test before it asks about a removal.
  const bool selected = _photo.status == 1;
  ppPaintSelectMark(painter, tickRect(),
                    !selected ? PpSelectMarkLook::Unselected
                              : (_passMode ? PpSelectMarkLook::SelectedToRemove : PpSelectMarkLook::Selected));
}

void PpPhotoMarkOverlay::mousePressEvent(QMouseEvent* event) {
  if (_tickMode() && tickRect().contains(event->position().toPoint())) {
    event->accept();
    return;
  }
  event->ignore();
}

void PpPhotoMarkOverlay::mouseReleaseEvent(QMouseEvent* event) {
  // The place is tested again, so a press on the mark that is dragged off it before the release
  // ticks nothing.
  if (!_tickMode() || event->button() != Qt::LeftButton || !tickRect().contains(event->position().toPoint())) return;
  // The task is dropped and the coroutine runs on by itself, with its own copy of the photo.
  _flow.tick(_photo);
}
