// The RAW embedded JPEG tool's folders and run: the previews that camera RAW files carry, extracted up to
// four at a time into one flat folder "已提取JPG" inside the output folder.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "photo_tools/controller/pt_run_keeper.h"
#include "photo_tools/controller/pt_tool_env.h"
#include "photo_tools/service/pt_engine_calls.h"

class APP_EXPORT RawEmbeddedJpgToolController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  static constexpr int kMaxWorkers = 4;

  RawEmbeddedJpgToolController(PtToolEnv env, PtRawExtractCall extract);

  const std::optional<QString>& rawSourceDir() const { return _rawSourceDir; }
  const std::optional<QString>& outputDir() const { return _outputDir; }
  bool running() const { return _running; }
  bool cancelled() const { return _cancelled; }
  // From the scan on until the run has ended: the start button stays disabled.
  bool busy() const { return _busy; }
  int total() const { return _total; }
  int processed() const { return _processed; }
  int successCount() const { return _successCount; }
  int failCount() const { return _failCount; }
  double progress() const { return _progress; }
  // "{file name}：{reason}" for each file that failed in the last run, in the order of the scan.
  QStringList failures() const { return _failures.values(); }
  const QString& statusText() const { return _statusText; }

  // A chosen RAW folder also becomes the output folder while none is set.
  QCoro::Task<> pickRawSourceDirectory();
  QCoro::Task<> pickOutputDirectory();
  void setRawSourceDir(const QString& folder);
  void setOutputDir(const QString& folder);
  void requestCancel();
  QCoro::Task<> runBatch();

  // Released while a run goes on (its dialog closed by Escape), it stays until the run has ended.
  void release(std::unique_ptr<RegisteredController> self) override { _keeper.keep(std::move(self), _busy); }

 Q_SIGNALS:
  void changed();

 private:
  bool checkFolders();
  QCoro::Task<> worker(const QStringList& paths, const QStringList& names, const QString& target);
  void noteFailure(int index, const QString& path, const QString& error);
  // Enters running and records the start; answers the start time.
  qint64 startRun(int total);
  void endRun(qint64 startedMs);
  void failToStart(qint64 startedMs, const QString& error);

  PtRunKeeper _keeper;
  PtToolEnv _env;
  PtRawExtractCall _extract;
  std::optional<QString> _rawSourceDir;
  std::optional<QString> _outputDir;
  bool _running = false;
  bool _cancelled = false;
  bool _busy = false;
  int _total = 0;
  int _processed = 0;
  int _successCount = 0;
  int _failCount = 0;
  QMap<int, QString> _failures;  // by the file's place in the scan
  double _progress = 0;
  QString _statusText;
  int _nextIndex = 0;
};
