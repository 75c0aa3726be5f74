// The brush options in the preview's toolbar while a brush tool is active: a button showing the brush tip
// and its size that opens the brush picker below it, and for the clone stamp a switch with which the next
// click on the photo sets the clone source.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"
#include "optimal_group_photo/tools/ogp_brush_picker.h"

class AppFlyoutController;
class QLabel;
class ToggleSwitch;

struct OgpCloneOptionsBarInputs {
  OgpBrushSettingsInputs brush;
  bool cloneStamp = false;  // the switch is shown for the clone stamp only
  bool pickSourceOnNextClick = false;
  std::function<void(bool)> onPickSourceChanged;
};

// The 86 × 27 button: tip, size and a chevron on a veil that brightens under the pointer.
class APP_EXPORT OgpBrushButton : public OgpHoverButton {
  Q_OBJECT

 public:
  explicit OgpBrushButton(QWidget* parent = nullptr);
  void setBrush(int diameterPx, double hardness);
  int diameterPx() const { return _diameterPx; }
  QSize sizeHint() const override { return {86, 27}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _diameterPx = 1;
  double _hardness = 0.5;
};

class APP_EXPORT OgpCloneOptionsBar : public QWidget {
  Q_OBJECT

 public:
  explicit OgpCloneOptionsBar(QWidget* parent = nullptr);
  ~OgpCloneOptionsBar() override;

  void setInputs(OgpCloneOptionsBarInputs inputs);
  const OgpCloneOptionsBarInputs& inputs() const { return _in; }

  OgpBrushButton* brushButton() const { return _button; }
  ToggleSwitch* pickSourceSwitch() const { return _pickSource; }
  QLabel* pickSourceLabel() const { return _pickSourceLabel; }
  AppFlyoutController& flyout() const { return *_flyout; }
  // The picker while it is open, else nullptr.
  OgpBrushPicker* openPicker() const;

 private:
  void _openPicker();

  OgpCloneOptionsBarInputs _in;
  std::unique_ptr<AppFlyoutController> _flyout;
  OgpBrushButton* _button = nullptr;
  QLabel* _pickSourceLabel = nullptr;
  ToggleSwitch* _pickSource = nullptr;
};
