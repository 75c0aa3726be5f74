/*
 * Forwards a left release inside the row to the box's click, so the box emits its usual signals.
 */
#include "optimal_group_photo/tools/ogp_toggle_row.h"

#include <QCheckBox>
#include <QMouseEvent>

OgpToggleRow::OgpToggleRow(QCheckBox* box, QWidget* parent) : QWidget(parent), _box(box) {
  setCursor(Qt::PointingHandCursor);
}

void OgpToggleRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _box->click();
}
