// What the model files need of the engine's encrypted model bundle. The engine implements it through the
// bridge; tests script it.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "app_export.h"

class APP_EXPORT ModelBundleClient {
 public:
  virtual ~ModelBundleClient();

  // Opens the bundle once per process (later calls are skipped); a failure reply throws.
  virtual QCoro::Task<> initEmbeddedBundle(QString bundlePath) = 0;
  // Whether the opened bundle holds an entry for the relative model path.
  virtual QCoro::Task<bool> embeddedModelExists(QString relativePath) = 0;
};

// The bundle of the process-wide engine client (EngineApi forwarders).
APP_EXPORT ModelBundleClient& engineModelBundleClient();
