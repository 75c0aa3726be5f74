// One export of restored copies over the photos listed when it starts: the model check and load, the result
// folder, each photo in turn with the overlay counting the done ones, failures counted while the export goes
// on, the summary and the reveal of the first written copy, the telemetry of its start and finish, and a
// cancel that lets the photo in work finish.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "page/face_restoration/face_restoration_preview.h"
#include "utils/view_util.h"

class AppClock;
class AppTelemetry;
class FaceRestorationService;

enum class FaceRestorationRunState { Idle, Running, Finished };

struct FaceRestorationRunEnv {
  FaceRestorationService& service;  // both outlive the run
  AppTelemetry& telemetry;
  std::shared_ptr<AppClock> clock;
  // Checks the model files again (with the paste option given); false stops the export before it starts.
  std::function<QCoro::Task<bool>(bool pasteByFaceShape)> modelsComplete;
  std::function<void(InfoBarSeverity severity, const QString& title, const QString& text)> infoBar;
  std::function<void()> redraw;
  std::function<void(const QString& line)> debugLog;
  // The overlay with its count: shown with the message, told done of total, released (a second release is
  // harmless).
  std::function<std::function<void(int done, int total)>(const QString& message)> showProgress;
  std::function<void()> releaseProgress;
  std::function<void(const QString& file)> revealFile;
};

class APP_EXPORT FaceRestorationRun {
 public:
  explicit FaceRestorationRun(FaceRestorationRunEnv env);
  // An export still in work finds the page gone: it neither redraws nor reports, and starts no further photo.
  ~FaceRestorationRun();
  FaceRestorationRun(const FaceRestorationRun&) = delete;
  FaceRestorationRun& operator=(const FaceRestorationRun&) = delete;

  FaceRestorationRunState state() const { return _state; }

  // outputFolder is the result folder itself (the chosen folder + "/超清结果"); it is created when missing. A
  // finished export may start again.
  QCoro::Task<> start(QStringList photos, QString outputFolder, FaceRestorationOptions options);
  // Only while running: the overlay goes and the page is idle at once; the photo in work finishes in the engine.
  void cancel();

 private:
  struct Outcome {
    int successes = 0;
    int failures = 0;
    QString firstWritten;
  };
  QCoro::Task<Outcome> restoreAll(QStringList photos, QString outputFolder, FaceRestorationOptions options,
                                  std::function<void(int, int)> report);
  void finish(const Outcome& outcome, qint64 startedMs);
  void fail(const QString& error, qint64 startedMs);

  FaceRestorationRunEnv _env;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::shared_ptr<bool> _cancelRequested = std::make_shared<bool>(false);
  FaceRestorationRunState _state = FaceRestorationRunState::Idle;
};
