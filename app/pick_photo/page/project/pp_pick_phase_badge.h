// The coloured label of a pick project's phase on its card: 待选片, 选片中, 已选片 or 已完成.
#pragma once

#include <QColor>
#include <QLabel>

#include <cstdint>

#include "app_export.h"

// The phase's label and colours; a phase outside 1..3 reads as not started.
struct APP_EXPORT PpPickPhase {
  static QString label(std::int64_t phase);
  static QColor labelColor(std::int64_t phase);
  static QColor badgeBorderColor(std::int64_t phase);
  static QColor badgeBackgroundColor(std::int64_t phase);
};

class APP_EXPORT PpPickPhaseBadge : public QLabel {
  Q_OBJECT

 public:
  explicit PpPickPhaseBadge(std::int64_t phase, QWidget* parent = nullptr);
};
