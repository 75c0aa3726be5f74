// The person's overlay over the preview's viewport. While the person is selected it shows the frame and
// corner handles and turns drags into moves and corner scales (a click beside the person deselects, a drag
// beside it pans); while it is not, a tap on an opaque pixel of the person selects it. Whatever it does not
// take (the wheel, presses beside an unselected person) reaches the viewport beneath.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"
#include "portrait_matting/page/pm_subject_gestures.h"

class APP_EXPORT PmSubjectOverlay : public QWidget {
  Q_OBJECT

 public:
  using Mapping = std::function<std::optional<PmViewportMapping>()>;

  // `mapping`: the viewport's current content mapping.
  PmSubjectOverlay(Mapping mapping, QWidget* parent = nullptr);

  // The cut-out's pixels serve the tap's hit test.
  void setState(bool selected, PmSubjectOverlayInputs inputs, QByteArray rgba, QSize rgbaSize);
  bool selected() const { return _selected; }

 Q_SIGNALS:
  void selectionChanged(bool selected);
  void layoutChanged(const PortraitMattingSubjectLayout& layout);
  void panDelta(QPointF delta);
  void dragActiveChanged(bool active);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PmSubjectOverlayInputs _currentInputs() const;
  bool _onPerson(QPointF viewportPoint) const;

  Mapping _mapping;
  bool _selected = false;
  PmSubjectOverlayInputs _inputs;
  QByteArray _rgba;
  QSize _rgbaSize;
  PmSubjectOverlayGesture _gesture;
  PmSubjectTapGesture _tap;
  std::optional<QPointF> _lastPoint;
  bool _tapping = false;
  bool _dragging = false;
};
