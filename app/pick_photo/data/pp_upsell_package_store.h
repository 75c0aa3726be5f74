// The six operations that both package tables offer, keyed by their owner (a project or a pick preset).
// Package is PpProjectUpsellPackage or PpGlobalDefaultUpsellPackage; both are instantiated in the .cpp.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_packages.h"

class AppDatabase;
class SqliteConnection;

template <class Package>
class PpUpsellPackageStore {
 public:
  explicit PpUpsellPackageStore(AppDatabase& database) : _database(database) {}

  // By sort_order, then id.
  QCoro::Task<std::vector<Package>> listByOwner(std::int64_t ownerId);
  QCoro::Task<std::optional<Package>> getById(std::int64_t packageId);
  // The new id; the package's own id is ignored.
  QCoro::Task<std::int64_t> insert(Package package);
  QCoro::Task<> update(Package package);
  QCoro::Task<> deleteById(std::int64_t packageId);
  // One past the owner's highest sort order; 0 for an owner without packages.
  QCoro::Task<std::int64_t> nextSortOrder(std::int64_t ownerId);

  // The same on a caller's connection (inside its transaction).
  static std::vector<Package> listByOwner(SqliteConnection& db, std::int64_t ownerId);
  static std::int64_t insert(SqliteConnection& db, const Package& package);

 protected:
  AppDatabase& _database;
};

extern template class APP_EXPORT PpUpsellPackageStore<PpProjectUpsellPackage>;
extern template class APP_EXPORT PpUpsellPackageStore<PpGlobalDefaultUpsellPackage>;
