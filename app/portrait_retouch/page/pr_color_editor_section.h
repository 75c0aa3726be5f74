// The colour editor section: a hue wheel that picks the band's centre, its read-out, and the range,
// smoothness, hue, saturation and lightness sliders, all through the panel's change protocol.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/pr_panel_access.h"
#include "portrait_retouch/page/pr_slider_row.h"
#include "utils/app_clock.h"

class CustomSlider;
class PrHueWheel;
class QLabel;

// The read-out under the wheel: "H: 0°  范围: ±30°".
APP_EXPORT QString prColorEditorReadout(double hueCenter, double hueRange);

class APP_EXPORT PrColorEditorSection : public QWidget {
  Q_OBJECT

 public:
  PrColorEditorSection(PrPanelAccess access, std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  void refresh();
  PrHueWheel* wheel() const { return _wheel; }
  QLabel* readout() const { return _readout; }

 private:
  PrPanelAccess _access;
  PrHueWheel* _wheel = nullptr;
  QLabel* _readout = nullptr;
  std::vector<PrSliderBinding> _sliders;
};
