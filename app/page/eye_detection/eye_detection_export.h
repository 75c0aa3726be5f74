// The export of the photos without closed eyes into the result folder: each becomes a copy of its file under
// its own name (never a link, so that editing an export leaves the original as it was); photos of one export that share a name get name_1, name_2 …, a
// photo that already lies in the folder is its own target and is left untouched. Failures are counted while
// the export goes on; the summary follows and the folder is opened.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/view_util.h"

class AppClock;

// One target per source, in the order of the sources.
APP_EXPORT QStringList eyeExportTargets(const QString& folder, const QStringList& sources);

// A copy of the source at the target for the export, replacing a file there; made on a worker thread, as photos
// are large. Throws the file system's failure.
APP_EXPORT QCoro::Task<> eyeExportCopy(QString source, QString target);

struct EyeDetectionExportEnv {
  std::shared_ptr<AppClock> clock;
  std::function<QCoro::Task<>(QString source, QString target)> copy;
  std::function<void(InfoBarSeverity severity, const QString& title, const QString& text)> infoBar;
  std::function<void(const QString& line)> debugLog;
  // The loading overlay: shown with its first message, given later ones, released.
  std::function<void(const QString& message)> showOverlay;
  std::function<void(const QString& message)> updateOverlay;
  std::function<void()> releaseOverlay;
  std::function<void(const QString& folder)> openFolder;
};

struct EyeDetectionExportOutcome {
  int successes = 0;
  int failures = 0;
  bool operator==(const EyeDetectionExportOutcome&) const = default;
};

class APP_EXPORT EyeDetectionExport {
 public:
  explicit EyeDetectionExport(EyeDetectionExportEnv env);
  // An export in work finds the page gone: it reports nothing and starts no further file.
  ~EyeDetectionExport();
  EyeDetectionExport(const EyeDetectionExport&) = delete;
  EyeDetectionExport& operator=(const EyeDetectionExport&) = delete;

  bool running() const { return _running; }
  // `folder` is the result folder itself; it is made when missing. Without sources it only warns.
  QCoro::Task<> start(QStringList sources, QString folder);

 private:
  EyeDetectionExportEnv _env;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _running = false;
};
