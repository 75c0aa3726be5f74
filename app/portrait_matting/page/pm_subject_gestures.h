// The pointer rules of the subject overlay and of its tap target, apart from their widgets: a press on a
// corner handle scales, a press inside the person's bounds moves, a click outside deselects and a drag
// outside pans the viewport; a tap on an opaque pixel of the person selects it. Positions are viewport
// points (the overlay) or global points (the tap target).
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

#include "app_export.h"
#include "portrait_matting/data/pm_subject_layout.h"

// The viewport's scale and offset: a content point p is at p × scale + offset.
struct PmViewportMapping {
  double scale = 1;
  QPointF offset;
};

struct PmSubjectOverlayInputs {
  std::optional<PmViewportMapping> transform;
  PortraitMattingSubjectLayout layout;
  QRectF opaqueBoundsNorm = kPmUnitBounds;
  QSizeF contentSize;
  QPointF contentOrigin;  // the ID-photo crop's corner, else zero
};

struct PmSubjectOverlayCallbacks {
  std::function<void(bool selected)> onSelectionChanged = [](bool) {};
  std::function<void(const PortraitMattingSubjectLayout&)> onLayoutChanged = [](const PortraitMattingSubjectLayout&) {};
  std::function<void(QPointF delta)> onPanDelta = [](QPointF) {};
  std::function<void(bool active)> onDragActiveChanged = [](bool) {};
};

class APP_EXPORT PmSubjectOverlayGesture {
 public:
  enum class Mode { None, Move, ScaleCorner };
  static constexpr double kClickSlop = 6;

  explicit PmSubjectOverlayGesture(PmSubjectOverlayCallbacks callbacks);

  void setInputs(PmSubjectOverlayInputs inputs) { _inputs = std::move(inputs); }
  // The person's bounds in viewport space; none without a transform.
  std::optional<QRectF> boundsInViewport() const;
  Mode mode() const { return _mode; }
  std::optional<int> activeCorner() const { return _activeCorner; }

  void pointerDown(QPointF point, bool primaryButtonAlone);
  void pointerMove(QPointF point, QPointF delta);
  void pointerUp(QPointF point);
  void pointerCancel();

 private:
  QRectF boundsInContent() const;
  void begin(Mode mode, QPointF point, std::optional<int> corner);
  void endDrag();

  PmSubjectOverlayCallbacks _callbacks;
  PmSubjectOverlayInputs _inputs;
  Mode _mode = Mode::None;
  std::optional<int> _activeCorner;
  std::optional<QPointF> _dragStart;
  std::optional<PortraitMattingSubjectLayout> _dragStartLayout;
  QPointF _scaleAnchor;
  std::optional<QPointF> _outsidePointerDown;
  bool _outsidePointerMoved = false;
};

// The tap target's rule: a press and a release within 6 of each other, both on the person, is a tap.
class APP_EXPORT PmSubjectTapGesture {
 public:
  explicit PmSubjectTapGesture(std::function<void()> onTap) : _onTap(std::move(onTap)) {}

  void pointerDown(QPointF globalPoint, bool primaryButtonAlone, bool onPerson);
  void pointerMove(QPointF globalPoint);
  void pointerUp(QPointF globalPoint, bool onPerson);
  void pointerCancel() { _downPosition.reset(); }

 private:
  std::function<void()> _onTap;
  std::optional<QPointF> _downPosition;
  bool _downOnPerson = false;
};
