// The "导出" run of a matting project: every photo matted at full size on its own background, with its edge
// value, subject placement and ID-photo crop, into "抠图结果" inside a folder the user picks, one photo after
// the other under the progress overlay; failures are counted by kind and the run ends with a summary and the
// folder opened. A cancelled run stops before its next photo without a summary.
#pragma once

#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_matting/controller/pm_project_detail_controller.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/service/id_photo_specs_config.h"
#include "portrait_matting/service/pm_export_values.h"
#include "utils/file_pickers.h"

class AppTelemetry;
class PortraitMattingService;

struct PmBatchExportDeps {
  PmDetailView& view;  // the three outlive the exporter; the view is used only while the run is not cancelled
  PortraitMattingService& matting;
  AppTelemetry& telemetry;
  std::function<PmExportSources()> sources;
  std::function<bool()> sheetExportRunning;
  FilePickers::PickFolder pickFolder;
  std::function<QCoro::Task<>(QString folder)> openFolder;
};

class APP_EXPORT PmBatchExport {
 public:
  enum class State { Idle = 0, Running = 1, Finished = 2 };
  static constexpr const char* kOutputFolderName = "抠图结果";
  static constexpr int kTelemetryErrorLimit = 200;

  explicit PmBatchExport(PmBatchExportDeps deps);
  ~PmBatchExport();

  State state() const;
  QString outputDir() const;
  // The button: checks the models, asks for the folder and runs into its "抠图结果".
  QCoro::Task<> startExport();
  // The run into `outputDir`.
  QCoro::Task<> start(QString outputDir);
  // Only while running: the photo in the engine finishes, the run stops before the next one.
  void cancel();

 private:
  struct Run;

  QCoro::Task<bool> modelsComplete();
  void releaseOverlay(Run& run);
  void finishFailed(const std::shared_ptr<Run>& run, const QString& error, qint64 elapsedMs);

  PmBatchExportDeps _deps;
  std::shared_ptr<Run> _run;
};
