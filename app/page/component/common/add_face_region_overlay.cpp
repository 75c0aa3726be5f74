/*
 * Covers the photo with a surface on which a left drag draws a box, plus a small bar holding a
 * hint and a cancel button. The mouse handlers feed the inherited beginDrag, moveDrag and
 * finishDrag, paintEvent dims everything while no box exists, and the button's click leaves as the
 * cancelled signal.
 */
#include "page/component/common/add_face_region_overlay.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include "page/component/common/add_face_hint_label.h"
#include "page/component/common/app_style.h"

AddFaceRegionOverlay::AddFaceRegionOverlay(QWidget* parent) : AddFaceDragSurface(parent) {
  setCursor(Qt::CrossCursor);
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(makeAddFaceHintLabel(QStringLiteral("拖动框选漏掉人脸的区域"), bar));
  _cancel = new QPushButton(QStringLiteral("取消"), bar);
  _cancel->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  _cancel->setStyleSheet(QStringLiteral("font-size: 12px;"));
  _cancel->setCursor(Qt::PointingHandCursor);
  row->addWidget(_cancel);
  // No layout manages the bar within the overlay, so it has to take its size from its contents
  // here.
  bar->adjustSize();
  bar->move(12, 10);
  connect(_cancel, &QPushButton::clicked, this, &AddFaceRegionOverlay::cancelled);
}

void AddFaceRegionOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintSelection(painter, true);
}

void AddFaceRegionOverlay::mousePressEvent(QMouseEvent* event) {
  // Other buttons are accepted too: an ignored event would travel on to the parent widget.
  event->accept();
  if (event->button() == Qt::LeftButton) beginDrag(event->position());
}

void AddFaceRegionOverlay::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  moveDrag(event->position());
}

void AddFaceRegionOverlay::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) finishDrag();
}

// The photo under the mode must not zoom either.
void AddFaceRegionOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }
