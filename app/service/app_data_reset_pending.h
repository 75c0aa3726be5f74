// The marker of a data reset: the paths it is about to delete, written before it deletes anything, so that
// the next start deletes whatever the running process could not.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"

inline constexpr char kResetMarkerFileName[] = "vexilo_ai_reset_pending.json";

class APP_EXPORT AppDataResetPending {
 public:
  AppDataResetPending() = delete;

  // Writes the marker into the app's data folder (created when missing): the paths normalised, each once,
  // empty ones left out. Throws AppFileSystemException.
  static QCoro::Task<> schedule(QStringList paths);
  // Deletes what the marker lists, then the marker; a broken or foreign marker is only deleted. Failures
  // are logged and passed over. Nothing when there is no marker.
  static QCoro::Task<> applyIfNeeded();

  // Where the marker lives; empty when the system names no data folder.
  static QString markerPath();
};
