// The small outlined "i" beside a settings title: resting the pointer on it shows its help text as a
// tooltip after 200 ms on the app clock; leaving it or pressing it takes the tooltip away.
#pragma once

#include <QLabel>

#include <memory>

#include "app_export.h"
#include "utils/app_clock.h"

class APP_EXPORT SpHelpDot : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kBoxSide = 20;
  static constexpr qint64 kTooltipDelayMs = 200;

  SpHelpDot(QString help, std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~SpHelpDot() override;

  const QString& help() const { return _help; }

 protected:
  bool event(QEvent* event) override;

 private:
  void _showHelp();
  void _hideHelp();

  QString _help;
  std::shared_ptr<AppClock> _clock;
  std::unique_ptr<AppTimer> _pending;
  bool _shown = false;
};
