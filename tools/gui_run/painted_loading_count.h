// Watches the app's loading overlay as the window paints it: the first count of a given total that its message
// shows ("<message> k/total", k from 1). A look at the overlay between events can miss a count that was on the
// screen; its paint cannot.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class PaintedLoadingCount : public QObject {
 public:
  // Starts watching (and timing) at once.
  PaintedLoadingCount(const QString& message, int total);
  ~PaintedLoadingCount() override;
  PaintedLoadingCount(const PaintedLoadingCount&) = delete;
  PaintedLoadingCount& operator=(const PaintedLoadingCount&) = delete;

  // The first count painted; none yet.
  std::optional<int> firstCount() const { return _first; }
  // How long after the watch began the first count was painted.
  std::chrono::milliseconds firstAfter() const { return _after; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString _prefix;
  QString _suffix;
  QElapsedTimer _since;
  std::optional<int> _first;
  std::chrono::milliseconds _after{0};
};
