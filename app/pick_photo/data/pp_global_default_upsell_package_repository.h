// A pick preset's default packages (pp_global_default_upsell_package), which new projects copy.
#pragma once

#include "pick_photo/data/pp_upsell_package_store.h"

class APP_EXPORT PpGlobalDefaultUpsellPackageRepository : public PpUpsellPackageStore<PpGlobalDefaultUpsellPackage> {
 public:
  using PpUpsellPackageStore::PpUpsellPackageStore;

  QCoro::Task<std::vector<PpGlobalDefaultUpsellPackage>> listByPickPresetId(std::int64_t presetId) {
    return listByOwner(presetId);
  }
  // Inserts a project package for each of the preset's packages, in list order, with the same name, photo
  // count, services, prices, marks and sort order.
  QCoro::Task<> copyPresetPackagesToProject(std::int64_t presetId, std::int64_t projectId);
  // The same on a caller's connection (inside its transaction).
  static void copyPresetPackagesToProject(SqliteConnection& db, std::int64_t presetId, std::int64_t projectId);
};
