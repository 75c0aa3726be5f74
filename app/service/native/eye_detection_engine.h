// What the closed-eye service asks of the engine and of the model folders, behind an interface: the app goes
// through the bridge, tests record the calls and script answers and failures.
#pragma once

#include <QString>
#include <bridge/records/eye.h>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/native/model_file_engine.h"

class APP_EXPORT EyeDetectionEngine : public ModelFileEngine {
 public:
  virtual QCoro::Task<bridge::EyeStateResult> detectEyeState(QString imagePath, float openThreshold) = 0;
};

// The same calls on the process-wide bridge client and the app's model folders.
class APP_EXPORT EyeDetectionBridgeEngine final : public ModelFilesOnBridge<EyeDetectionEngine> {
 public:
  QCoro::Task<bridge::EyeStateResult> detectEyeState(QString imagePath, float openThreshold) override;
};
