// A 52 × 40 toggle showing a protection shape's outline: selected, a white frame and a teal outline on a
// dark fill; otherwise a grey frame and a faint white outline; both lighter under the pointer. The look
// eases over 120 ms between states.
#pragma once

#include <QColor>
#include <QVariantAnimation>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"

struct OgpShapeToggleLook {
  QColor frame;
  QColor outline;
  QColor fill;
};

// The look a toggle settles on for a state.
APP_EXPORT OgpShapeToggleLook ogpShapeToggleLook(bool selected, bool hovered);

class APP_EXPORT OgpShapeToggleButton : public OgpHoverButton {
  Q_OBJECT

 public:
  static constexpr int kAnimationMs = 120;

  OgpShapeToggleButton(OgpEraserProtectionShape shape, const QString& tooltip, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool selected() const { return _selected; }
  OgpEraserProtectionShape shape() const { return _shape; }
  // The look being shown, part way through an animation while one runs.
  OgpShapeToggleLook shownLook() const;
  QSize sizeHint() const override { return {52, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _animateTo(OgpShapeToggleLook target);

  OgpEraserProtectionShape _shape;
  bool _selected = false;
  OgpShapeToggleLook _from;
  OgpShapeToggleLook _to;
  QVariantAnimation _progress;
};
