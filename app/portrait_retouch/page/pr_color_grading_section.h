// The colour grading section: five tabs (three small wheels, or one large wheel with its read-out and
// luminance), then the blending and balance sliders, all through the panel's change protocol.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/pr_hue_wheel.h"
#include "portrait_retouch/page/pr_panel_access.h"
#include "portrait_retouch/page/pr_slider_row.h"
#include "utils/app_clock.h"

class CustomSlider;
class PrTabRow;
class QLabel;

// Hue, saturation and luminance of grading wheel 1..4 (shadows, midtones, highlights, global).
struct PrGradingWheelFields {
  double PrAdjustState::*hue;
  double PrAdjustState::*saturation;
  double PrAdjustState::*luminance;
};
APP_EXPORT std::optional<PrGradingWheelFields> prGradingWheelFields(int wheel);
APP_EXPORT PrAdjustStatePtr prWithGradingWheel(const PrAdjustStatePtr& s, int wheel, double hue, double saturation);
APP_EXPORT PrAdjustStatePtr prWithGradingLuminance(const PrAdjustStatePtr& s, int wheel, double luminance);
APP_EXPORT PrAdjustStatePtr prWithGradingWheelReset(const PrAdjustStatePtr& s, int wheel);
// "阴影  H: 210°  S: 35%".
APP_EXPORT QString prGradingReadout(int wheel, double hue, double saturation);

class APP_EXPORT PrColorGradingSection : public QWidget {
  Q_OBJECT

 public:
  PrColorGradingSection(PrPanelAccess access, std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  void refresh();
  int wheelTab() const { return _tab; }
  PrTabRow* tabs() const { return _tabs; }
  // The small wheel 1..3, or the single wheel when index 0.
  PrHueWheel* wheel(int index) const { return _wheels[static_cast<std::size_t>(index)]; }

 private:
  PrHueWheelCallbacks wheelCallbacks(int wheel);
  int wheelShownBy(int index) const { return index == 0 ? _tab : index; }

  PrPanelAccess _access;
  int _tab = 0;
  PrTabRow* _tabs = nullptr;
  QWidget* _threeWheels = nullptr;
  QWidget* _singleWheel = nullptr;
  QLabel* _readout = nullptr;
  std::array<PrHueWheel*, 4> _wheels{};
  std::vector<PrSliderBinding> _sliders;
};
