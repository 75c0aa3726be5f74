// A saved, named copy of a photo's adjustments, without its crop: one row of pr_presets.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

class RecordRow;

struct APP_EXPORT PrPreset {
  std::int64_t id = 0;
  QString name;
  PrAdjustStatePtr state = PrAdjustState::initial();

  // Reads a row of pr_presets. NULL in an adjustment column reads as its default (some flag columns of
  // older rows read NULL as false); a wrong type fails with RecordError. The crop is always the initial one.
  static PrPreset fromMap(const RecordRow& row);
  static PrPreset fromMap(const QVariantMap& row);
};

// A stored point text: NULL, empty or any piece that is not a number gives the identity curve; any count
// of numbers is kept.
APP_EXPORT PrPoints prParsePresetPoints(const std::optional<QString>& text);
