// A pair of centred −1..1 sliders for the left and right side of a face ("左", "右") with a link button
// between them. Moving both sides together while linked is the host's business.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/app_clock.h"

class CustomSlider;
class QAbstractButton;

struct LeftRightSliderConfig {
  QString title;
  bool disabled = false;
  bool linked = false;
  double leftValue = 0;
  double rightValue = 0;
  std::function<void(double)> onLeftChanged = {};
  std::function<void(double)> onRightChanged = {};
  std::function<void()> onChangeEnd = {};  // shared by both sides
  std::function<void()> onLinkToggle = {};
};

class APP_EXPORT LeftRightSlider : public QWidget {
  Q_OBJECT

 public:
  // Below this width the pair is replaced by an empty box 36 high.
  static constexpr int kMinRowWidth = 200;

  explicit LeftRightSlider(LeftRightSliderConfig config, std::shared_ptr<AppClock> clock = systemAppClock(),
                           QWidget* parent = nullptr);

  void setValues(double left, double right);
  void setLinked(bool linked);
  CustomSlider* leftSlider() const { return _left; }
  CustomSlider* rightSlider() const { return _right; }
  QAbstractButton* linkButton() const { return _link; }
  bool showsRow() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LeftRightSliderConfig _config;
  CustomSlider* _left = nullptr;
  CustomSlider* _right = nullptr;
  QAbstractButton* _link = nullptr;
  QWidget* _row = nullptr;
  QWidget* _placeholder = nullptr;
};

APP_EXPORT std::unique_ptr<LeftRightSlider> buildLeftRightBidirectionalSlider(
    LeftRightSliderConfig config, std::shared_ptr<AppClock> clock = systemAppClock());
