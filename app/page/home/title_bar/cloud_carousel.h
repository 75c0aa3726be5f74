// The looping picture of the cloud service's presentation: three still frames of our own, two seconds each,
// in a 5-pixel frame with rounded corners, as wide as it is given and 16:9 high. It runs while shown and
// stops when hidden or removed.
#pragma once

#include <QWidget>

#include <memory>

#include "app_export.h"
#include "utils/app_clock.h"

class APP_EXPORT CloudCarousel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFrameCount = 3;
  static constexpr qint64 kFrameMs = 2000;
  static constexpr int kBorder = 5;
  static constexpr int kRadius = 8;

  explicit CloudCarousel(std::shared_ptr<AppClock> clock = systemAppClock(), QWidget* parent = nullptr);
  ~CloudCarousel() override;

  int frameIndex() const { return _frame; }
  bool isRunning() const { return _timer != nullptr; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {640, heightForWidth(640)}; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _schedule();

  std::shared_ptr<AppClock> _clock;
  std::unique_ptr<AppTimer> _timer;
  int _frame = 0;
};
