// A project's own packages (pp_project_upsell_package).
#pragma once

#include "pick_photo/data/pp_upsell_package_store.h"

// Only gives the shared package store a project's wording: the owner id is the project id, and the
// constructors are inherited.
class APP_EXPORT PpProjectUpsellPackageRepository : public PpUpsellPackageStore<PpProjectUpsellPackage> {
 public:
  using PpUpsellPackageStore::PpUpsellPackageStore;

  QCoro::Task<std::vector<PpProjectUpsellPackage>> listByProject(std::int64_t projectId) { return listByOwner(projectId); }
};
