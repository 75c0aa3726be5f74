// A 44 × 44 cell of the brush picker showing a preset's tip: larger presets show larger tips, a selected
// cell has a green frame and hovering brightens it. Its tooltip names the size and the edge.
#pragma once

#include <QAbstractButton>

#include "app_export.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"
#include "optimal_group_photo/tools/ogp_brush_presets.h"

class APP_EXPORT OgpBrushPresetCell : public OgpHoverButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 44;

  OgpBrushPresetCell(OgpBrushPreset preset, double previewShortSide, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool selected() const { return _selected; }
  const OgpBrushPreset& preset() const { return _preset; }
  QColor frameColour() const;
  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OgpBrushPreset _preset;
  bool _selected = false;
};
