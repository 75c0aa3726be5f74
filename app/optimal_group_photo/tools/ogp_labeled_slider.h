// One row of the brush picker: a caption 52 wide, the app's slider without a caption of its own, and the
// value text 44 wide at the right. The row holds no value: it shows what it is given and reports moves.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

class CustomSlider;
class QLabel;

struct OgpLabeledSliderInputs {
  QString label;
  double value = 0;
  double min = 0;
  double max = 1;
  QString valueText;
  std::function<void(double)> onChanged;
};

class APP_EXPORT OgpLabeledSlider : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLabelWidth = 52;
  static constexpr int kValueWidth = 44;

  explicit OgpLabeledSlider(OgpLabeledSliderInputs inputs, QWidget* parent = nullptr);

  void setInputs(OgpLabeledSliderInputs inputs);
  CustomSlider* slider() const { return _slider; }
  QLabel* caption() const { return _caption; }
  QLabel* valueLabel() const { return _value; }

 private:
  OgpLabeledSliderInputs _in;
  QLabel* _caption = nullptr;
  CustomSlider* _slider = nullptr;
  QLabel* _value = nullptr;
};
