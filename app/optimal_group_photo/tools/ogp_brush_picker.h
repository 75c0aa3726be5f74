// The brush picker of the brush tools: sliders for size, hardness and opacity and ten preset cells. It
// starts from the brush it is given and afterwards shows only its own changes, each reported at once
// through the callbacks; settings changed elsewhere while it is open are not shown.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"

class OgpBrushPresetCell;
class OgpLabeledSlider;

struct OgpBrushSettingsInputs {
  double radiusRatio = 0.015;
  double hardness = 0.5;
  double opacity = 1;
  double previewShortSide = 0;
  std::function<void(double)> onRadiusRatioChanged;
  std::function<void(double)> onHardnessChanged;
  std::function<void(double)> onOpacityChanged;
};

class APP_EXPORT OgpBrushPicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 260;

  explicit OgpBrushPicker(OgpBrushSettingsInputs inputs, QWidget* parent = nullptr);

  double ratio() const { return _ratio; }
  double hardness() const { return _hardness; }
  double opacity() const { return _opacity; }
  OgpLabeledSlider* sizeRow() const { return _size; }
  OgpLabeledSlider* hardnessRow() const { return _hardnessRow; }
  OgpLabeledSlider* opacityRow() const { return _opacityRow; }
  const std::vector<OgpBrushPresetCell*>& presetCells() const { return _cells; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _setRatio(double ratio);
  void _setHardness(double hardness);
  void _setOpacity(double opacity);
  void _applyPreset(std::size_t index);
  void _refresh();

  OgpBrushSettingsInputs _in;
  double _ratio;
  double _hardness;
  double _opacity;
  OgpLabeledSlider* _size = nullptr;
  OgpLabeledSlider* _hardnessRow = nullptr;
  OgpLabeledSlider* _opacityRow = nullptr;
  std::vector<OgpBrushPresetCell*> _cells;
};
