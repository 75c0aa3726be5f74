// The longest gap between the ticks of a 1 ms timer on the UI thread while the meter lives: how long the
// event loop was held up by whatever ran on it. Header-only, for the benchmarks that link Qt.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace bench {

class StallMeter {
 public:
  StallMeter() {
    _timer.setInterval(1);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      const qint64 now = _clock.nsecsElapsed();
      _longestNs = std::max(_longestNs, now - _lastNs);
      _lastNs = now;
    });
    _clock.start();
    _timer.start();
  }
  double longestMs() const { return static_cast<double>(_longestNs) / 1e6; }

 private:
  QTimer _timer;
  QElapsedTimer _clock;
  qint64 _lastNs = 0;
  qint64 _longestNs = 0;
};

}  // namespace bench
