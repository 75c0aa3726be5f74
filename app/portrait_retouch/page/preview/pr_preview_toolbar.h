// The dark 46-high bar above the live preview: the zoom menu, the "合适" button, and at the right the
// buttons "重置所有效果" and "预设" (highlighted while the presets panel is open). It holds no retouch state:
// its owner passes the zoom and the panel's visibility in and supplies every action.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

class PrPreviewScaleDropdown;
class PrToolbarGlyphButton;
class QPushButton;

struct PrPreviewToolbarActions {
  std::function<void(int key)> onScaleSelected;  // 0: fit; else the percentage
  std::function<void()> onFit;
  std::function<void()> onResetAll;
  std::function<void()> onTogglePresets;
};

class APP_EXPORT PrPreviewToolbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 46;

  PrPreviewToolbar(double scale, bool presetPanelOpen, PrPreviewToolbarActions actions, QWidget* parent = nullptr);

  void setScale(double scale);
  void setPresetPanelOpen(bool open);

  PrPreviewScaleDropdown* scaleDropdown() const { return _dropdown; }
  QPushButton* fitButton() const { return _fit; }
  PrToolbarGlyphButton* resetButton() const { return _reset; }
  PrToolbarGlyphButton* presetsButton() const { return _presets; }

 private:
  PrPreviewToolbarActions _actions;
  PrPreviewScaleDropdown* _dropdown = nullptr;
  QPushButton* _fit = nullptr;
  PrToolbarGlyphButton* _reset = nullptr;
  PrToolbarGlyphButton* _presets = nullptr;
};
