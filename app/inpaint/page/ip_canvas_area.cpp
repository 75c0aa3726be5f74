/*
 * Builds the toolbar and mask canvas and keeps the toolbar in step with the canvas's view and the
 * editor state. Buttons change the state; refresh() then reads the state and the canvas back into
 * the widgets. The canvas reports a changed scale through viewChanged, which leads to the same
 * refresh().
 */
#include "inpaint/page/ip_canvas_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "inpaint/controller/ip_project_detail_state.h"
#include "inpaint/page/ip_mask_canvas.h"

IpCanvasArea::IpCanvasArea(IpProjectDetailState& state, QWidget* parent) : QWidget(parent), _state(state) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolbar = new QWidget;
  toolbar->setFixedHeight(36);
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(12, 0, 12, 0);
  _zoom = new QLabel;
  _fit = new QPushButton(QStringLiteral("合适"));
  _clear = new QPushButton(QStringLiteral("⟳"));
  _clear->setToolTip(QStringLiteral("清空蒙版"));
  _compare = new QPushButton(QStringLiteral("◐"));
  _compare->setToolTip(QStringLiteral("按住查看原图"));
  _compare->setCursor(Qt::PointingHandCursor);
  // A click arrives only after the release, so holding the button has to be followed through its
  // raw events in eventFilter.
  _compare->installEventFilter(this);
  row->addWidget(_zoom);
  row->addWidget(_fit);
  row->addStretch(1);
  row->addWidget(_clear);
  row->addWidget(_compare);
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: #333;"));
  _canvas = new IpMaskCanvas(state);
  // This can run in the middle of the canvas's paint, when its layout changes the scale. The
  // update() in refresh() then schedules one more paint, which finds the scale unchanged and
  // reports nothing, so the cycle ends.
  _canvas->viewChanged = [this] { refresh(); };
  column->addWidget(toolbar);
  column->addWidget(line);
  column->addWidget(_canvas, 1);
  // The canvas picks the request up through takeFitRequest() when it next lays out its view,
  // during a paint.
  connect(_fit, &QPushButton::clicked, this, [this] { _state.requestFit(); });
  connect(_clear, &QPushButton::clicked, this, [this] { _state.clearMask(); });
  // Reads _zoom, _compare and _canvas, so it has to come after all three are created.
  refresh();
}

void IpCanvasArea::refresh() {
  _zoom->setText(QStringLiteral("%1%").arg(std::lround(_canvas->view().scale() * 100)));
  _compare->setVisible(_state.repairedPreview().has_value() && !_state.isRepairing());
  _canvas->update();
}

// Held, the compare button shows the original photo; released, or left, the repair again.
bool IpCanvasArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _compare) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        _state.setShowOriginal(true);
        break;
      case QEvent::MouseButtonRelease:
      // Leave also comes from a pointer that merely crossed the button, so this may run with no
      // press before it.
      case QEvent::Leave:
        _state.setShowOriginal(false);
        break;
      default:
        break;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::Leave) {
      _canvas->update();
    }
  }
  // The event is passed on, not swallowed, so the button still draws itself pressed and released.
  return QWidget::eventFilter(watched, event);
}
