// One shown info bar, floating with a soft shadow, and its show and close sequence on the app clock: hidden
// for the animation time, shown for its duration, hidden again for the animation time, then removed. The
// close button and the timer share one close step, so a bar closed by hand is not closed again and is
// removed exactly once.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "utils/app_clock.h"

// Where a bar sits in the free space of its overlay: x and y from -1 (left, top) to 1 (right, bottom).
struct InfoBarAlignment {
  qreal x = 0;
  qreal y = 1;
};

// Builds the visible bar; `close` is what the bar's close button calls.
using InfoBarBuilder = std::function<std::unique_ptr<QWidget>(std::function<void()> close)>;

class APP_EXPORT InfoBarEntry : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kAnimationMs = 250;

  InfoBarEntry(QWidget* overlay, const InfoBarBuilder& builder, std::shared_ptr<AppClock> clock,
               InfoBarAlignment alignment, qint64 durationMs);
  ~InfoBarEntry() override;

  bool isBarHidden() const { return _hidden; }  // the bar's place shows an empty box
  bool isStarted() const { return _started; }
  bool isClosing() const { return _closing; }
  bool isRemoved() const { return _removed; }
  qint64 durationMs() const { return _durationMs; }
  QWidget* bar() const { return _bar; }

  // The close step shared by the close button and the timer.
  void closeBar();

 Q_SIGNALS:
  void removed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _start();
  void _setBarHidden(bool hidden);
  void _safeRemove();
  void _layoutInOverlay();
  std::vector<InfoBarEntry*> _earlierBars() const;

  std::shared_ptr<AppClock> _clock;
  InfoBarAlignment _alignment;
  qint64 _durationMs;
  QPointer<QWidget> _overlay;
  QWidget* _bar = nullptr;
  bool _hidden = true;
  bool _started = false;
  bool _closing = false;
  bool _removed = false;
  std::unique_ptr<AppTimer> _timer;
};

// Inserts a bar into the overlay of `context` (its window) and starts its sequence. nullptr without a
// context.
APP_EXPORT QPointer<InfoBarEntry> displayInfoBar(QWidget* context, const InfoBarBuilder& builder,
                                                 std::shared_ptr<AppClock> clock,
                                                 InfoBarAlignment alignment = {}, qint64 durationMs = 3000);
