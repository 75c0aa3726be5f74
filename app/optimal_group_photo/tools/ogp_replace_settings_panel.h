// The replace settings of a face's flyout: the bar "智能替换" / "直接替换", then for smart mode the range,
// sharpness, identity enhancement and the three follow sliders (locked while identity enhancement is on),
// for direct mode a note, the sharpness and the choice of the whole face or the eyes only.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/tools/ogp_face_flyout_values.h"
#include "page/component/common/custom_slider.h"
#include "utils/app_clock.h"

class OgpFlyoutPillBar;
class QCheckBox;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

struct OgpReplaceSettingsActions {
  std::function<void(OgpFaceFlyoutValues)> onChanged;  // the current copy after a change
  std::function<void()> onLockedSliderTap;
};

class APP_EXPORT OgpReplaceSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  OgpReplaceSettingsPanel(OgpFaceFlyoutValues values, OgpReplaceSettingsActions actions,
                          std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);

  // The flyout's current values, which the other tab or the donor list may have changed.
  void setValues(OgpFaceFlyoutValues values);
  // The slider with the caption on the page now shown, else nullptr.
  CustomSlider* slider(const QString& caption) const;
  OgpFlyoutPillBar* modeBar() const { return _modeBar; }
  QCheckBox* identityCheck() const { return _identity; }
  QRadioButton* wholeFaceRadio() const { return _wholeFace; }
  QRadioButton* eyesOnlyRadio() const { return _eyesOnly; }
  const OgpFaceFlyoutValues& values() const { return _values; }

 private:
  using Amount = double OgpFaceFlyoutValues::*;
  struct SliderSlot {
    CustomSlider* slider = nullptr;
    Amount amount = nullptr;
    QString label;
    QString help;
    bool lockable = false;  // locked while identity enhancement is on
    bool isRange = false;   // the replace range, 1.5..2.8; the others are 0..1 shown as percentages
    double defaultValue = 0;  // what a double tap restores
  };
  QWidget* _buildSmartPage();
  QWidget* _buildDirectPage();
  void _addSlider(QVBoxLayout* column, SliderSlot slot);
  CustomSliderConfig _configFor(const SliderSlot& slot);
  void _change(const std::function<void(OgpFaceFlyoutValues&)>& edit);
  void _refresh();

  OgpFaceFlyoutValues _values;
  OgpReplaceSettingsActions _actions;
  std::shared_ptr<AppClock> _clock;
  OgpFlyoutPillBar* _modeBar = nullptr;
  QStackedWidget* _pages = nullptr;
  QCheckBox* _identity = nullptr;
  QRadioButton* _wholeFace = nullptr;
  QRadioButton* _eyesOnly = nullptr;
  std::vector<SliderSlot> _slots;
};
