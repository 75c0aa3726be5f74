// A project's own package (pp_project_upsell_package) and a preset's default package
// (pp_global_default_upsell_package).
#pragma once

#include <QVariantMap>

#include "pick_photo/data/pp_upsell_package_fields.h"

class RecordRow;

// PpUpsellPackageStore uses this type through kTable, kOwnerColumn, toRow() and the inherited id,
// so these names must stay the same in both package types.
struct APP_EXPORT PpProjectUpsellPackage : PpUpsellPackageFields {
  static constexpr const char* kTable = "pp_project_upsell_package";
  static constexpr const char* kOwnerColumn = "project_id";

  std::int64_t projectId = 0;

  // Throws RecordError when id is not an integer.
  static PpProjectUpsellPackage fromMap(const RecordRow& row);
  static PpProjectUpsellPackage fromMap(const QVariantMap& map);
  static PpProjectUpsellPackage fromTemplate(std::int64_t projectId, const PpUpsellTemplate& source, std::int64_t sortOrder);
  // Gives the differently named owner members one name, which lets packageRow serve both types.
  std::int64_t ownerId() const { return projectId; }
  // The owner column and the package's columns.
  PpRowValues toRow() const;

  // The base fields are compared too, including the id, so a package and its copy under a new id
  // are not equal.
  bool operator==(const PpProjectUpsellPackage&) const = default;
};

// Has the same shared columns as a project package but is a separate type, so the compiler keeps
// rows of the two tables apart.
struct APP_EXPORT PpGlobalDefaultUpsellPackage : PpUpsellPackageFields {
  static constexpr const char* kTable = "pp_global_default_upsell_package";
  static constexpr const char* kOwnerColumn = "pick_preset_id";

  // Stays 0 until a row or a template factory sets it.
  std::int64_t pickPresetId = 0;

  static PpGlobalDefaultUpsellPackage fromMap(const RecordRow& row);
  static PpGlobalDefaultUpsellPackage fromMap(const QVariantMap& map);
  static PpGlobalDefaultUpsellPackage fromTemplate(std::int64_t presetId, const PpUpsellTemplate& source,
                                                   std::int64_t sortOrder);
  std::int64_t ownerId() const { return pickPresetId; }
  PpRowValues toRow() const;

  bool operator==(const PpGlobalDefaultUpsellPackage&) const = default;
};
