/*
 * Draws a gallery button either as a delete chip or as a select mark with its text beside it. The
 * constructor fixes the text and font, from which sizeHint measures and paintEvent draws.
 */
#include "pick_photo/page/gallery/pp_gallery_select_control.h"

#include <QPainter>

#include "pick_photo/page/marking/pp_mark_painting.h"

namespace {
constexpr int kMark = 17;
constexpr int kTextGap = 6;
}  // namespace

PpGallerySelectControl::PpGallerySelectControl(bool selected, bool deleteChip, QWidget* parent)
    : QAbstractButton(parent), _selected(selected), _deleteChip(deleteChip) {
  setCursor(Qt::PointingHandCursor);
  // The chip takes precedence: with deleteChip set, selected affects neither text nor painting.
  setText(deleteChip ? QStringLiteral("删除") : (selected ? QStringLiteral("已选") : QStringLiteral("选择")));
  QFont font = this->font();
  font.setPixelSize(13);
  setFont(font);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PpGallerySelectControl::sizeHint() const {
  if (_deleteChip) return {50, 26};
  // A text 26 wide gives 17 + 6 + 26 + 2 = 51; the chip's size does not depend on its text.
  return {kMark + kTextGap + fontMetrics().horizontalAdvance(text()) + 2, 26};
}

void PpGallerySelectControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (_deleteChip) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, underMouse() ? 46 : 26));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
    return;
  }
  ppPaintSelectMark(painter, markRect(), _selected ? PpSelectMarkLook::Selected : PpSelectMarkLook::Unselected);
  painter.setPen(Qt::white);
  // The text starts at 17 + 6 = 23, just past the room sizeHint reserves for the mark and gap.
  painter.drawText(QRect(kMark + kTextGap, 0, width() - kMark - kTextGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
}
