// Drawing an add-face box without entering the mode: while an Alt key is held the layer takes the pointer
// and a drag draws a box; otherwise every pointer event passes to the viewport below. Releasing Alt before
// the mouse button, or leaving the app, drops the box. Many Linux window managers claim Alt+drag for moving
// windows; the add-face mode (AddFaceRegionOverlay) works everywhere.
#pragma once

#include <QGuiApplication>

#include <functional>

#include "app_export.h"
#include "page/component/common/add_face_drag_surface.h"

class QLabel;

class APP_EXPORT AddFaceModifierDragLayer : public AddFaceDragSurface {
  Q_OBJECT

 public:
  // Whether an Alt key is down right now.
  using AltProbe = std::function<bool()>;

  explicit AddFaceModifierDragLayer(QWidget* parent = nullptr, AltProbe altHeld = systemAltProbe());
  ~AddFaceModifierDragLayer() override;

  // The host turns the layer off while it is busy adding faces: it then takes no input at all.
  void setLayerEnabled(bool enabled);
  bool isLayerEnabled() const { return _enabled; }
  bool isModifierHeld() const { return _modifierHeld; }
  // True while the layer takes the pointer away from the viewport.
  bool isCapturingPointer() const;
  bool isHintShown() const;

  static AltProbe systemAltProbe();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void onKeyboardEvent(QEvent* event);
  void onApplicationStateChanged(Qt::ApplicationState state);
  void refresh();

  AltProbe _altHeld;
  bool _enabled = true;
  bool _modifierHeld = false;
  QLabel* _hint = nullptr;
};
