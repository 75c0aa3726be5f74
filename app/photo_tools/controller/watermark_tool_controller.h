// The batch watermark tool's photo list, watermark settings, working folder, preview size and export run
// for one opening of its dialog. Every photo is written by the engine from a JSON record of the settings.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"
#include "photo_tools/controller/pt_run_keeper.h"
#include "photo_tools/controller/pt_tool_env.h"
#include "photo_tools/controller/wm_tool_export_record.h"
#include "photo_tools/service/pt_engine_calls.h"
#include "utils/detached_tasks.h"

struct WatermarkToolDeps {
  PtWatermarkExportCall exportImage;
  PtImageDimensionsCall imageDimensions;
  // Forgets the decoded copies of a file the UI holds, so a replaced watermark image shows anew.
  std::function<void(const QString& path)> evictImage;
  // Where the per-user temporary folder is made; empty: the system's temporary folder.
  QString systemTempFolder;
};

class APP_EXPORT WatermarkToolController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  static constexpr qint64 kMaxWatermarkPngBytes = 2'097'152;
  static constexpr int kMaxTextLength = 10;

  WatermarkToolController(PtToolEnv env, WatermarkToolDeps deps);
  ~WatermarkToolController() override;

  const QStringList& photos() const { return _photos; }
  int selectedIndex() const { return _selectedIndex; }
  // -1 without photos, else the selection within the list.
  int safeIndex() const;
  const QString& workDir() const { return _workDir; }
  const PtWmToolSettings& settings() const { return _settings; }
  const std::optional<QString>& outputDir() const { return _outputDir; }
  bool exporting() const { return _exporting; }
  int exportDone() const { return _exportDone; }
  int exportTotal() const { return _exportTotal; }
  double exportPercent() const { return _exportPercent; }
  const QString& exportStatus() const { return _exportStatus; }
  int suffixedCount() const { return _suffixedCount; }
  int wmImageEpoch() const { return _wmImageEpoch; }
  int previewWidth() const { return _previewWidth; }
  int previewHeight() const { return _previewHeight; }
  int previewDimsSeq() const { return _previewDimsSeq; }

  void onInit() override;
  void onClose() override;
  // Released during an export (its dialog closed), it stays until the run has ended.
  void release(std::unique_ptr<RegisteredController> self) override { _keeper.keep(std::move(self), _exporting); }

  void addPhotos(const QStringList& paths);
  void removePhoto(int index);
  void replacePhoto(int index, const QString& path);
  void selectIndex(int index);
  QCoro::Task<> loadPreviewDimensions();

  void setWmType(int type);
  void setWmLayout(int layout);
  void setGridIndex(int index);
  void setOpacity(int opacity);
  void setAngleDeg(int degrees);
  void setImageScalePercent(int percent);
  void setTextScalePercent(int percent);
  void setWmText(const QString& text);
  void setTextColorArgb(uint32_t argb);
  void setCustomNorm(double x, double y);
  QCoro::Task<> pickWatermarkPng();
  QCoro::Task<> pickOutputDirectory();

  QString allocateOutputPath(const QString& dir, const QString& fileName) const;
  QString buildWmToolExportJson() const { return ::buildWmToolExportJson(_settings); }
  QCoro::Task<> exportAll();

 Q_SIGNALS:
  void changed();
  // Only the export's progress moved.
  void exportProgress();

 private:
  // Makes the working folder; an error text when it cannot be used.
  std::optional<QString> ensureWmDir();
  QString wmImageCachePath() const;
  void cleanupTempWatermark();
  // Takes the size when the lookup numbered `seq` is still the latest and `path` still selected.
  bool storeSizeIfCurrent(int seq, const QString& path, int width, int height);
  std::optional<QString> exportCheckFailure() const;
  void startExport();
  QCoro::Task<> exportOne(int index);
  void finishExport(qint64 startedMs);

  PtToolEnv _env;
  WatermarkToolDeps _deps;
  PtRunKeeper _keeper;
  DetachedTasks _started;
  QStringList _photos;
  int _selectedIndex = -1;
  QString _workDir;
  PtWmToolSettings _settings;
  std::optional<QString> _outputDir;
  bool _exporting = false;
  int _exportDone = 0;
  int _exportTotal = 0;
  double _exportPercent = 0;
  QString _exportStatus;
  int _suffixedCount = 0;
  int _successCount = 0;
  int _failCount = 0;
  QString _lastError;
  int _wmImageEpoch = 0;
  int _previewWidth = 1;
  int _previewHeight = 1;
  int _previewDimsSeq = 0;
};
