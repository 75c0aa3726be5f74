// A named settings template: one row of pp_pick_presets. It has no display options and no chosen packages.
#pragma once

#include <QVariantMap>

#include "pick_photo/data/pp_pick_options.h"

struct APP_EXPORT PpPickPreset : PpPickOptions {
  std::int64_t id = 0;
  QString name = QStringLiteral("默认");
  std::int64_t isDefault = 0;

  // Throws RecordError when id is not an integer.
  static PpPickPreset fromMap(const RecordRow& row);
  static PpPickPreset fromMap(const QVariantMap& map);
  // Every column but id, in table order.
  PpRowValues toRow() const;

  bool operator==(const PpPickPreset&) const = default;
};
