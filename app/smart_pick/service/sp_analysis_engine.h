// What a pick run asks of the engine, behind an interface: the app goes through the bridge, tests script
// answers, failures and the moments results arrive.
#pragma once

#include <QString>
#include <bridge/records/smart_pick.h>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

class APP_EXPORT SpAnalysisEngine {
 public:
  virtual ~SpAnalysisEngine() = default;

  // Whether start-up has loaded the basic models, answered once a load of them in flight has ended.
  virtual QCoro::Task<bool> basicModelsReady() = 0;
  // Loads the eye-state model once per process; fails with the load error.
  virtual QCoro::Task<> ensureEyeModelLoaded() = 0;
  virtual QCoro::Task<bridge::SpSmartPickAnalysisOutput> analyze(QString absolutePath,
                                                                 bridge::SpSmartPickAnalysisParams params) = 0;
};

// The bridge client; `basicModelsReady` answers for the start-up model preparation.
class APP_EXPORT SpBridgeAnalysisEngine final : public SpAnalysisEngine {
 public:
  explicit SpBridgeAnalysisEngine(std::function<QCoro::Task<bool>()> basicModelsReady)
      : _basicModelsReady(std::move(basicModelsReady)) {}

  QCoro::Task<bool> basicModelsReady() override;
  QCoro::Task<> ensureEyeModelLoaded() override;
  QCoro::Task<bridge::SpSmartPickAnalysisOutput> analyze(QString absolutePath,
                                                         bridge::SpSmartPickAnalysisParams params) override;

 private:
  std::function<QCoro::Task<bool>()> _basicModelsReady;
};
