// The presets in pr_presets. It checks nothing about names (the page does); database failures and rows
// that do not read (RecordError) fail the call.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_preset.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT PrPresetRepository {
 public:
  explicit PrPresetRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest first.
  QCoro::Task<std::vector<PrPreset>> getAllPresets();
  QCoro::Task<std::optional<PrPreset>> getPresetById(std::int64_t id);
  // Stores every adjustment of the state but its crop; the new id.
  QCoro::Task<std::int64_t> savePreset(QString name, PrAdjustStatePtr state);
  // The number of rows changed: 0 for an id without a preset.
  QCoro::Task<std::int64_t> updatePresetName(std::int64_t id, QString name);
  QCoro::Task<std::int64_t> deletePreset(std::int64_t id);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
