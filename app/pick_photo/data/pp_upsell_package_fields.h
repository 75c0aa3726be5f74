// What a project's package and a preset's default package share: the columns after the owner column of
// pp_project_upsell_package and pp_global_default_upsell_package.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_sql.h"

class RecordRowReader;
struct PpUpsellTemplate;

struct APP_EXPORT PpUpsellPackageFields {
  std::int64_t id = 0;
  QString name;
  std::int64_t photoCount = 0;
  QStringList services;
  std::int64_t priceCents = 0;
  std::optional<std::int64_t> strikePriceCents;
  std::int64_t isRecommended = 0;
  std::int64_t isRequired = 0;
  std::int64_t sortOrder = 0;

  // Throws RecordError when id is not an integer.
  static PpUpsellPackageFields read(const RecordRowReader& reader);
  // A new package (id 0) with the template's name, photos, services and prices, neither recommended nor
  // required.
  static PpUpsellPackageFields fromTemplate(const PpUpsellTemplate& source, std::int64_t sortOrder);
  // The written map after the owner column.
  void appendColumns(PpRowValues& values) const;

  bool operator==(const PpUpsellPackageFields&) const = default;
};
