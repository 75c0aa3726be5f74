/*
 * Builds project packages and preset default packages from rows or templates and turns them back
 * into column lists. The function templates hold the work common to both types, and each type
 * hands in a pointer to its own owner member. The shared columns are left to
 * PpUpsellPackageFields, so only the owner is handled here.
 */
#include "pick_photo/data/pp_upsell_packages.h"

#include "data/record_row.h"

namespace {

// The package of a table with its owner id read from the owner column.
template <class Package>
Package packageFromRow(const RecordRow& row, const char* recordName, std::int64_t Package::*owner) {
  const RecordRowReader reader(row, QString::fromLatin1(recordName));
  Package package;
  // Assigning through the base reference fills only the shared fields; the owner member is set
  // separately after it.
  static_cast<PpUpsellPackageFields&>(package) = PpUpsellPackageFields::read(reader);
  package.*owner = reader.intOrZero(QString::fromLatin1(Package::kOwnerColumn));
  return package;
}

// Package appears in no other argument than the owner pointer, so the compiler deduces it from
// there: &PpProjectUpsellPackage::projectId yields a PpProjectUpsellPackage whose projectId is
// set.
template <class Package>
Package packageFromTemplate(std::int64_t ownerId, const PpUpsellTemplate& source, std::int64_t sortOrder,
                            std::int64_t Package::*owner) {
  Package package;
  static_cast<PpUpsellPackageFields&>(package) = PpUpsellPackageFields::fromTemplate(source, sortOrder);
  package.*owner = ownerId;
  return package;
}

template <class Package>
PpRowValues packageRow(const Package& package) {
  // The owner comes first and the shared columns follow. The id is not among them, so the same
  // list serves an insert and an update.
  PpRowValues values{{Package::kOwnerColumn, pp_sql::integer(package.ownerId())}};
  package.appendColumns(values);
  return values;
}

}  // namespace

PpProjectUpsellPackage PpProjectUpsellPackage::fromMap(const RecordRow& row) {
  return packageFromRow(row, "PpProjectUpsellPackage", &PpProjectUpsellPackage::projectId);
}

// The MapRecordRow wrapper lives only until the end of this statement, which is enough because the
// package is returned by value.
PpProjectUpsellPackage PpProjectUpsellPackage::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

PpProjectUpsellPackage PpProjectUpsellPackage::fromTemplate(std::int64_t projectId, const PpUpsellTemplate& source,
                                                            std::int64_t sortOrder) {
  return packageFromTemplate(projectId, source, sortOrder, &PpProjectUpsellPackage::projectId);
}

PpRowValues PpProjectUpsellPackage::toRow() const { return packageRow(*this); }

PpGlobalDefaultUpsellPackage PpGlobalDefaultUpsellPackage::fromMap(const RecordRow& row) {
  return packageFromRow(row, "PpGlobalDefaultUpsellPackage", &PpGlobalDefaultUpsellPackage::pickPresetId);
}

PpGlobalDefaultUpsellPackage PpGlobalDefaultUpsellPackage::fromMap(const QVariantMap& map) {
  return fromMap(MapRecordRow(map));
}

PpGlobalDefaultUpsellPackage PpGlobalDefaultUpsellPackage::fromTemplate(std::int64_t presetId,
                                                                        const PpUpsellTemplate& source,
                                                                        std::int64_t sortOrder) {
  return packageFromTemplate(presetId, source, sortOrder, &PpGlobalDefaultUpsellPackage::pickPresetId);
}

// The base has no owner, so the list is built from the derived object, whose kOwnerColumn and
// ownerId() supply the first column.
PpRowValues PpGlobalDefaultUpsellPackage::toRow() const { return packageRow(*this); }
