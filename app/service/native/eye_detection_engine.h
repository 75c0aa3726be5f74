// What the closed-eye service asks of the engine and of the model folders, behind an interface: the app goes
// through the bridge, tests record the calls and script answers and failures.
#pragma once

#include <QString>
#include <QStringList>
#include <bridge/records/eye.h>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

class APP_EXPORT EyeDetectionEngine {
 public:
  virtual ~EyeDetectionEngine() = default;

  // The files of the model folder still to download, without those the embedded bundle provides.
  virtual QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) = 0;
  // The installed copy of a relative model path, else its downloaded path.
  virtual QCoro::Task<QString> resolveModelFile(QString relativePath) = 0;
  virtual QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) = 0;
  virtual QCoro::Task<bridge::EyeStateResult> detectEyeState(QString imagePath, float openThreshold) = 0;
};

// The same calls on the process-wide bridge client and the app's model folders.
class APP_EXPORT EyeDetectionBridgeEngine final : public EyeDetectionEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override;
  QCoro::Task<QString> resolveModelFile(QString relativePath) override;
  QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) override;
  QCoro::Task<bridge::EyeStateResult> detectEyeState(QString imagePath, float openThreshold) override;
};
