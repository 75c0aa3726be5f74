// One closed-eye check over the photos listed when it starts, one photo after the other: the model check and
// load, each photo's verdict (a photo that fails is checked with open eyes and the check goes on), the progress
// and its text, the summary with the counts, the telemetry of its start and finish, and a cancel that keeps
// the finished verdicts and returns the photo in work to pending.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

#include "app_export.h"
#include "page/eye_detection/eye_detection_photo.h"
#include "utils/view_util.h"

class AppClock;
class AppTelemetry;
class EyeDetectionService;

struct EyeDetectionRunEnv {
  EyeDetectionService& service;  // the four outlive the run
  AppTelemetry& telemetry;
  std::shared_ptr<AppClock> clock;
  EyePhotoList& photos;  // the page's list; photos may be appended while the check runs
  // Checks the model files again; false stops the check before it starts.
  std::function<QCoro::Task<bool>()> modelsComplete;
  std::function<void(InfoBarSeverity severity, const QString& title, const QString& text)> infoBar;
  std::function<void()> redraw;
  std::function<void(const QString& line)> debugLog;
  std::function<void(const std::exception& error)> trackEngineError;  // an inference failure of the engine
};

class APP_EXPORT EyeDetectionRun {
 public:
  explicit EyeDetectionRun(EyeDetectionRunEnv env);
  // A check still in work finds the page gone: it changes nothing and starts no further photo.
  ~EyeDetectionRun();
  EyeDetectionRun(const EyeDetectionRun&) = delete;
  EyeDetectionRun& operator=(const EyeDetectionRun&) = delete;

  EyeDetectionPhase phase() const { return _phase; }
  double progress() const { return _progress; }
  const QString& progressText() const { return _progressText; }

  // Only while idle; the threshold of `strictness` goes to the engine for every photo.
  QCoro::Task<> start(EyeClosedStrictness strictness);
  // Only while running: idle at once, photos in work back to pending; the engine's answer for the photo in work
  // is still applied when it comes.
  void cancel();

 private:
  // The number of photos it took on.
  QCoro::Task<int> checkAll(double threshold);
  void finishFailed(const std::exception& error, qint64 startedMs);

  EyeDetectionRunEnv _env;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::shared_ptr<bool> _cancelRequested = std::make_shared<bool>(false);
  EyeDetectionPhase _phase = EyeDetectionPhase::Idle;
  double _progress = 0;
  QString _progressText;
};
