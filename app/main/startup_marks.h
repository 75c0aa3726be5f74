// Timing marks of the cold start, printed as "[STARTUP-MARK] <name> <ms since the process began>" when
// the environment variable VEXILO_STARTUP_MARKS is set; the cold-start benchmark reads them. The first
// paints of the main window and of the home frame are marked by themselves; each name is marked once.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>

#include "app_export.h"

class QWidget;

inline constexpr char kStartupMarksVariable[] = "VEXILO_STARTUP_MARKS";
inline constexpr char kStartupMarkPrefix[] = "[STARTUP-MARK]";

class APP_EXPORT StartupMarks : public QObject {
  Q_OBJECT

 public:
  // `sinceStart` was started when the process began; marks are printed only when `enabled`.
  StartupMarks(QElapsedTimer sinceStart, bool enabled);

  static bool enabledByEnvironment();
  void mark(const char* name) const;
  // Marks "first_frame" at the first paint of `window`.
  void watchFirstFrame(QWidget* window);
  // Marks `name` at the first paint of `widget`, unless that name was watched before.
  void watchFirstPaint(QWidget* widget, const char* name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QElapsedTimer _sinceStart;
  bool _enabled;
  QSet<QByteArray> _watchedNames;
  QHash<const QObject*, const char*> _pending;  // widget -> the name its first paint marks
};
