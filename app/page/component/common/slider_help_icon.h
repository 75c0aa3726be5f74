// A small round "?" after a slider's caption whose tooltip explains the setting.
#pragma once

#include <QWidget>

#include "app_export.h"

class APP_EXPORT SliderHelpIcon : public QWidget {
  Q_OBJECT

 public:
  explicit SliderHelpIcon(const QString& helpText, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {14, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
