/*
 * Implements the package queries once for both tables, with the table name, owner column and row
 * supplied by Package. The members that return a task run their work through the database, while
 * the static overloads use the caller's connection and so can join its transaction. The template
 * bodies are in this file, so a further package type needs an explicit instantiation at the end
 * and an extern declaration in the header.
 */
#include "pick_photo/data/pp_upsell_package_store.h"

#include <string>

#include "data/app_database.h"
#include "pick_photo/data/pp_sql.h"

namespace {

template <class Package>
std::string selectFrom(const char* condition) {
  return std::string("SELECT * FROM ") + Package::kTable + " WHERE " + condition;
}

}  // namespace

template <class Package>
std::vector<Package> PpUpsellPackageStore<Package>::listByOwner(SqliteConnection& db, std::int64_t ownerId) {
  // The bare column name is passed as the condition and the rest is appended, giving "WHERE
  // project_id = ? ORDER BY ..." for project packages. The id settles the order of equal
  // sort_order values.
  const std::string sql = selectFrom<Package>(Package::kOwnerColumn) + " = ? ORDER BY sort_order ASC, id ASC";
  return pp_sql::selectAll<Package>(db, sql, ownerId);
}

template <class Package>
std::int64_t PpUpsellPackageStore<Package>::insert(SqliteConnection& db, const Package& package) {
  return pp_sql::insertRow(db, Package::kTable, package.toRow());
}

template <class Package>
QCoro::Task<std::vector<Package>> PpUpsellPackageStore<Package>::listByOwner(std::int64_t ownerId) {
  // The connection argument selects the static overload, so the closure needs no access to this
  // object.
  auto task = _database.run([ownerId](SqliteConnection& db) { return listByOwner(db, ownerId); });
  co_return co_await task;
}

template <class Package>
QCoro::Task<std::optional<Package>> PpUpsellPackageStore<Package>::getById(std::int64_t packageId) {
  auto task = _database.run(
      [packageId](SqliteConnection& db) { return pp_sql::selectOne<Package>(db, selectFrom<Package>("id = ?"), packageId); });
  co_return co_await task;
}

template <class Package>
QCoro::Task<std::int64_t> PpUpsellPackageStore<Package>::insert(Package package) {
  auto task = _database.run([package = std::move(package)](SqliteConnection& db) { return insert(db, package); });
  co_return co_await task;
}

template <class Package>
QCoro::Task<> PpUpsellPackageStore<Package>::update(Package package) {
  auto task = _database.run([package = std::move(package)](SqliteConnection& db) {
    // Writes the whole row including the owner column, so the package should come from a complete
    // read. An unknown id changes nothing and is not reported.
    pp_sql::updateRowById(db, Package::kTable, package.toRow(), package.id);
  });
  co_await task;
}

template <class Package>
QCoro::Task<> PpUpsellPackageStore<Package>::deleteById(std::int64_t packageId) {
  auto task = _database.run([packageId](SqliteConnection& db) {
    pp_sql::runWithId(db, std::string("DELETE FROM ") + Package::kTable + " WHERE id = ?", packageId);
  });
  co_await task;
}

template <class Package>
QCoro::Task<std::int64_t> PpUpsellPackageStore<Package>::nextSortOrder(std::int64_t ownerId) {
  auto task = _database.run([ownerId](SqliteConnection& db) {
    // MAX over no rows is NULL, which becomes -1 and then 0. Sort orders 0 and 4 give 5, so gaps
    // are not filled. The number is not reserved: two calls before an insert get the same one.
    const std::string sql = std::string("SELECT COALESCE(MAX(sort_order), -1) + 1 FROM ") + Package::kTable + " WHERE " +
        Package::kOwnerColumn + " = ?";
    return pp_sql::scalar(db, sql, ownerId).value_or(0);
  });
  co_return co_await task;
}

template class PpUpsellPackageStore<PpProjectUpsellPackage>;
template class PpUpsellPackageStore<PpGlobalDefaultUpsellPackage>;
