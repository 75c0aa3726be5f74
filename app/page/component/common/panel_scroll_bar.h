// The panels' vertical scroll bar: a slim thumb, at least 18 px long, shown while the pointer is over the
// panel; a lingering bar also stays for 600 ms after the last scroll or the pointer's exit, then fades out
// over 300 ms on the given clock.
#pragma once

#include <QScrollBar>
#include <memory>
#include <optional>

#include "app_export.h"
#include "utils/app_clock.h"

class QScrollArea;

struct PanelScrollThumb {
  double start = 0;
  double length = 0;
};

// The thumb along a track of `trackLength` px for a bar over [minimum, maximum] showing `pageStep`.
APP_EXPORT PanelScrollThumb panelScrollThumb(double trackLength, int minimum, int maximum, int pageStep, int value);
// The thumb's opacity: 1 while the pointer is inside, else by the time since the last activity (none: hidden).
APP_EXPORT double panelScrollThumbOpacity(bool pointerInside, std::optional<qint64> msSinceActivity);

class APP_EXPORT PanelScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  static constexpr int kWidth = 8;
  static constexpr int kMinimumThumb = 18;
  static constexpr qint64 kHoldMs = 600;
  static constexpr qint64 kFadeMs = 300;

  enum class Linger { No, Yes };

  // `panel` is the widget whose enter and leave show and hide the thumb.
  PanelScrollBar(QWidget& panel, std::shared_ptr<AppClock> clock, Linger linger, QWidget* parent = nullptr);
  ~PanelScrollBar() override;
  double thumbOpacity() const;
  PanelScrollThumb thumb() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override;

 private:
  void noteActivity();
  void scheduleFrame(qint64 delayMs);

  std::shared_ptr<AppClock> _clock;
  Linger _linger;
  bool _pointerInside = false;
  std::optional<qint64> _lastActivityMs;
  std::optional<double> _grabOffset;  // pointer minus thumb start while the thumb is dragged
  std::unique_ptr<AppTimer> _frame;
};

// A vertical scroll area for a panel's column with the panel's scroll bar.
APP_EXPORT QScrollArea* makePanelScrollArea(QWidget& panel, std::shared_ptr<AppClock> clock,
                                              PanelScrollBar::Linger linger = PanelScrollBar::Linger::Yes);

// The panel's scroll bar laid over the right edge of `area` instead of beside its viewport, so the content
// keeps its whole width (a list whose padding holds the thumb): the area's own bars are turned off, and the
// overlay follows and drives the area's vertical range, page and position.
APP_EXPORT PanelScrollBar* overlayPanelScrollBar(QScrollArea& area, QWidget& panel, std::shared_ptr<AppClock> clock,
                                                 PanelScrollBar::Linger linger = PanelScrollBar::Linger::No);
