// A project's settings: its one row of pp_project_settings. Mutable: the controllers change the chosen
// packages in place before writing the record back.
#pragma once

#include <QVariantMap>

#include "pick_photo/data/pp_pick_options.h"

struct APP_EXPORT PpProjectSettings : PpPickOptions {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  std::int64_t pickListLayout = 0;
  std::int64_t pickThumbFit = 1;
  std::int64_t pickShowPhotoInfo = 0;
  std::optional<QString> selectedUpsellPackageIds;  // as stored: see pp_codecs::decodePackageIds

  // Throws RecordError when id or project_id is not an integer.
  static PpProjectSettings fromMap(const RecordRow& row);
  static PpProjectSettings fromMap(const QVariantMap& map);
  // Every column but id, in table order.
  PpRowValues toRow() const;

  bool operator==(const PpProjectSettings&) const = default;
};
