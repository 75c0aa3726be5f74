#include "pick_photo/page/package/pp_package_owner.h"

#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"

namespace {

template <class Repository, class Package>
PpPackageOwner packagesOf(AppDatabase& database, std::int64_t ownerId, std::int64_t Package::*owner, bool isPreset) {
  PpPackageOwner packages;
  packages.isPreset = isPreset;
  packages.ownerId = ownerId;
  packages.list = [&database, ownerId]() -> QCoro::Task<std::vector<PpUpsellPackageFields>> {
    Repository repository(database);
    auto listing = repository.listByOwner(ownerId);
    std::vector<Package> listed = co_await listing;
    co_return std::vector<PpUpsellPackageFields>(listed.begin(), listed.end());
  };
  packages.update = [&database, ownerId, owner](PpUpsellPackageFields fields) -> QCoro::Task<> {
    Package package;
    static_cast<PpUpsellPackageFields&>(package) = std::move(fields);
    package.*owner = ownerId;
    Repository repository(database);
    auto updating = repository.update(std::move(package));
    co_await updating;
  };
  packages.remove = [&database](std::int64_t packageId) -> QCoro::Task<> {
    Repository repository(database);
    auto deleting = repository.deleteById(packageId);
    co_await deleting;
  };
  return packages;
}

}  // namespace

PpPackageOwner ppProjectPackages(AppDatabase& database, std::int64_t projectId) {
  return packagesOf<PpProjectUpsellPackageRepository>(database, projectId, &PpProjectUpsellPackage::projectId, false);
}

PpPackageOwner ppPresetPackages(AppDatabase& database, std::int64_t presetId) {
  return packagesOf<PpGlobalDefaultUpsellPackageRepository>(database, presetId,
                                                            &PpGlobalDefaultUpsellPackage::pickPresetId, true);
}
