// The sliders of an expression edit: a scrolling column grouped by facial feature, the replace range and
// the face sharpening first. Every move hands the host a new set of controls (or a new sharpening amount);
// a release tells the host to refresh the preview at once.
#pragma once

#include <QScrollArea>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/service/ogp_expression_controls.h"
#include "utils/app_clock.h"

class CustomSlider;
struct CustomSliderConfig;
class QVBoxLayout;

struct OgpExpressionEditSlidersActions {
  std::function<void(OgpExpressionControls)> onControlsChanged;
  std::function<void(double)> onFaceSharpenChanged;
  std::function<void()> onSliderReleased;
};

class APP_EXPORT OgpExpressionEditSliders : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr double kFaceSharpenDefault = 0.2;

  OgpExpressionEditSliders(OgpExpressionControls controls, double faceSharpen, OgpExpressionEditSlidersActions actions,
                           std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);

  // The values the host holds now.
  void setValues(OgpExpressionControls controls, double faceSharpen);

  // The slider of a control key, or "face_sharpen"; nullptr for an unknown key.
  CustomSlider* slider(const QString& key) const;

 private:
  void _addGroupTitle(QVBoxLayout* column, const QString& title);
  void _addControlSlider(QVBoxLayout* column, const OgpExpressionSliderDef& def);
  void _addFaceSharpenSlider(QVBoxLayout* column);
  // Adds the slider under its key; its release is reported to the host.
  void _addSlider(QVBoxLayout* column, const QString& key, CustomSliderConfig config);
  void _refreshValues();

  OgpExpressionControls _controls;
  double _faceSharpen = kFaceSharpenDefault;
  OgpExpressionEditSlidersActions _actions;
  std::shared_ptr<AppClock> _clock;
  std::map<QString, CustomSlider*> _sliders;
};
