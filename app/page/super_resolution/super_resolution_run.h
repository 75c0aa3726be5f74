// One enlargement run over the photos listed when it starts: the model check and load, the result folder, each
// photo in turn with its place and the engine's messages as progress, failures counted while the run goes on,
// the summary, the telemetry of its start and finish, and a cancel that stops the photo in work too.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/view_util.h"

class AppClock;
class AppTelemetry;
class EngineStreamStop;
class SuperResolutionService;

enum class SuperResolutionRunState { Idle, Running, Finished };

struct SuperResolutionRunEnv {
  SuperResolutionService& service;  // both outlive the run
  AppTelemetry& telemetry;
  std::shared_ptr<AppClock> clock;
  // Checks the model files again; false stops the run before it starts.
  std::function<QCoro::Task<bool>()> modelsComplete;
  std::function<void(InfoBarSeverity severity, const QString& title, const QString& text)> infoBar;
  std::function<void()> redraw;
  std::function<void(const QString& line)> debugLog;
};

class APP_EXPORT SuperResolutionRun {
 public:
  explicit SuperResolutionRun(SuperResolutionRunEnv env);
  // A run still in work finds the page gone: it neither redraws nor reports, and starts no further photo.
  ~SuperResolutionRun();
  SuperResolutionRun(const SuperResolutionRun&) = delete;
  SuperResolutionRun& operator=(const SuperResolutionRun&) = delete;

  SuperResolutionRunState state() const { return _state; }
  // 0 to 1.
  double progress() const { return _progress; }
  QString progressText() const { return _progressText; }

  // destination is the result folder itself (the chosen folder + "/超分结果"); it is created when missing.
  QCoro::Task<> start(QStringList photos, QString destination, int scale);
  // Only while running: back to idle at once; the engine stops the photo in work at its next step and leaves
  // no file of it, and no further photo starts.
  void cancel();
  // Only when finished: back to idle, so that another run can be set up and started.
  void reopen();

 private:
  struct Counts {
    int successes = 0;
    int failures = 0;
  };
  QCoro::Task<Counts> enlargeAll(QStringList photos, QString destination, int scale);
  void finish(const Counts& counts, qint64 startedMs);
  void fail(const QString& error, qint64 startedMs);
  void backToIdle();

  SuperResolutionRunEnv _env;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  // Shared with the run in work so that a cancel reaches it after the page is gone; fresh for every run.
  std::shared_ptr<bool> _cancelRequested = std::make_shared<bool>(false);
  // The stop of the current run's engine work; a fresh one for every run.
  std::shared_ptr<EngineStreamStop> _stop;
  SuperResolutionRunState _state = SuperResolutionRunState::Idle;
  double _progress = 0;
  QString _progressText;
};
