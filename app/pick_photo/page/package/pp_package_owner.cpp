/*
 * Wraps two package repositories in one set of closures, so that callers need not know whether a
 * project or a preset owns the packages. A single template builds the closures; the two public
 * functions supply the repository, the owner id and the member that stores it. The closures refer
 * to the database without owning it, so it must outlive them and every task they start.
 */
#include "pick_photo/page/package/pp_package_owner.h"

#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"

namespace {

// Package is deduced from the member pointer, so callers name only the repository; the pointer
// says which field of that type receives ownerId.
template <class Repository, class Package>
PpPackageOwner packagesOf(AppDatabase& database, std::int64_t ownerId, std::int64_t Package::*owner, bool isPreset) {
  PpPackageOwner packages;
  packages.isPreset = isPreset;
  packages.ownerId = ownerId;
  // A coroutine lambda reads its captures from the closure object, which may be gone after a wait.
  // They are therefore used before co_await, while the repository is a local of the coroutine and
  // lasts through it.
  packages.list = [&database, ownerId]() -> QCoro::Task<std::vector<PpUpsellPackageFields>> {
    Repository repository(database);
    auto listing = repository.listByOwner(ownerId);
    std::vector<Package> listed = co_await listing;
    // Copies just the shared base part of each row, which drops the owner field.
    co_return std::vector<PpUpsellPackageFields>(listed.begin(), listed.end());
  };
  // The reverse step: it restores the full row type from the shared fields and fills in this owner
  // again, so an update keeps the package with its owner.
  const auto owned = [ownerId, owner](PpUpsellPackageFields fields) {
    Package package;
    static_cast<PpUpsellPackageFields&>(package) = std::move(fields);
    package.*owner = ownerId;
    return package;
  };
  packages.update = [&database, owned](PpUpsellPackageFields fields) -> QCoro::Task<> {
    Package package = owned(std::move(fields));
    Repository repository(database);
    auto updating = repository.update(std::move(package));
    co_await updating;
  };
  packages.remove = [&database](std::int64_t packageId) -> QCoro::Task<> {
    Repository repository(database);
    auto deleting = repository.deleteById(packageId);
    co_await deleting;
  };
  packages.getById = [&database](std::int64_t packageId) -> QCoro::Task<std::optional<PpUpsellPackageFields>> {
    Repository repository(database);
    auto reading = repository.getById(packageId);
    std::optional<Package> found = co_await reading;
    if (!found) co_return std::nullopt;
    co_return static_cast<PpUpsellPackageFields>(*found);
  };
  packages.append = [&database, ownerId, owned](PpUpsellPackageFields fields) -> QCoro::Task<std::int64_t> {
    // Everything the closure holds is taken before the first wait: the owner may go while it runs.
    Repository repository(database);
    Package package = owned(std::move(fields));
    package.id = 0;
    // The sort order is fetched before the insert, since the row is moved away and must be
    // complete by then.
    auto ordering = repository.nextSortOrder(ownerId);
    package.sortOrder = co_await ordering;
    auto inserting = repository.insert(std::move(package));
    co_return co_await inserting;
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
