// The coloured label of a pick project's phase on its card: 待选片, 选片中, 已选片 or 已完成, in a rounded box
// with a 1-pixel border. The box is drawn once at the screen's size and copied at each paint (a style sheet
// per card, or drawing the rounded border each time, costs a card wall's paint far more).
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>

#include <cstdint>

#include "app_export.h"
#include "page/component/project_card/card_text_label.h"

// The phase's label and colours; a phase outside 1..3 reads as not started.
struct APP_EXPORT PpPickPhase {
  static QString label(std::int64_t phase);
  static QColor labelColor(std::int64_t phase);
  static QColor badgeBorderColor(std::int64_t phase);
  static QColor badgeBackgroundColor(std::int64_t phase);
};

class APP_EXPORT PpPickPhaseBadge : public CardTextLabel {
  Q_OBJECT

 public:
  explicit PpPickPhaseBadge(std::int64_t phase, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _fill;
  QColor _border;
  QImage _box;
};
