/*
 * Copies a preset's packages into a project. The static overload does the work on a given
 * connection, and the awaitable one runs it through the database.
 */
#include "pick_photo/data/pp_global_default_upsell_package_repository.h"

#include "data/app_database.h"

void PpGlobalDefaultUpsellPackageRepository::copyPresetPackagesToProject(SqliteConnection& db, std::int64_t presetId,
                                                                         std::int64_t projectId) {
  // Nothing checks for packages the project already has, so a second call adds a second set.
  for (const PpGlobalDefaultUpsellPackage& source : listByOwner(db, presetId)) {
    PpProjectUpsellPackage copy;
    // Assigning through the common base copies just the shared fields; the id and owner are then
    // set for the new row, so the copy never points back at the preset.
    static_cast<PpUpsellPackageFields&>(copy) = source;
    copy.id = 0;
    copy.projectId = projectId;
    PpUpsellPackageStore<PpProjectUpsellPackage>::insert(db, copy);
  }
}

QCoro::Task<> PpGlobalDefaultUpsellPackageRepository::copyPresetPackagesToProject(std::int64_t presetId,
                                                                                  std::int64_t projectId) {
  auto task = _database.run(
      [presetId, projectId](SqliteConnection& db) { copyPresetPackagesToProject(db, presetId, projectId); });
  co_await task;
}
