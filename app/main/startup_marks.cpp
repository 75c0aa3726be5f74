/*
 * Prints elapsed times to standard output and catches first paints with an event filter. A watched
 * widget waits in a pending table until it paints or is destroyed, whichever comes first.
 */
#include "main/startup_marks.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>

StartupMarks::StartupMarks(QElapsedTimer sinceStart, bool enabled) : _sinceStart(sinceStart), _enabled(enabled) {}

bool StartupMarks::enabledByEnvironment() { return qEnvironmentVariableIsSet(kStartupMarksVariable); }

void StartupMarks::mark(const char* name) const {
  if (!_enabled || !_sinceStart.isValid()) return;
  std::fprintf(stdout, "%s %s %lld\n", kStartupMarkPrefix, name, static_cast<long long>(_sinceStart.elapsed()));
  std::fflush(stdout);
}

void StartupMarks::watchFirstFrame(QWidget* window) { watchFirstPaint(window, "first_frame"); }

void StartupMarks::watchFirstPaint(QWidget* widget, const char* name) {
  // A name stays used even if its widget dies unpainted. The table keeps the bare pointer, so the
  // text must outlive the watch.
  if (!_enabled || widget == nullptr || _watchedNames.contains(QByteArray(name))) return;
  _watchedNames.insert(QByteArray(name));
  _pending.insert(widget, name);
  connect(widget, &QObject::destroyed, this, [this, widget] { _pending.remove(widget); });
  widget->installEventFilter(this);
}

bool StartupMarks::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint) return false;
  if (const auto pending = _pending.constFind(watched); pending != _pending.cend()) {
    const char* name = *pending;
    _pending.erase(pending);
    watched->removeEventFilter(this);
    mark(name);
  }
  // The event is never swallowed, so the widget still paints, just after the mark.
  return false;
}
