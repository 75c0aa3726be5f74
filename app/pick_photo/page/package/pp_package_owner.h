// The upsell packages of one project or of one pick preset, as the package settings reach them: listed in
// sort order, read, updated and deleted by id, and appended after the last one. The project's go through its package repository, the preset's
// through the default package repository.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_package_fields.h"

class AppDatabase;

struct PpPackageOwner {
  bool isPreset = false;
  std::int64_t ownerId = 0;
  std::function<QCoro::Task<std::vector<PpUpsellPackageFields>>()> list;
  std::function<QCoro::Task<>(PpUpsellPackageFields)> update;
  std::function<QCoro::Task<>(std::int64_t packageId)> remove;
  std::function<QCoro::Task<std::optional<PpUpsellPackageFields>>(std::int64_t packageId)> getById;
  // Stores the package as a new one after the owner's last (its id and sort order are replaced); the new id.
  std::function<QCoro::Task<std::int64_t>(PpUpsellPackageFields)> append;
};

APP_EXPORT PpPackageOwner ppProjectPackages(AppDatabase& database, std::int64_t projectId);
APP_EXPORT PpPackageOwner ppPresetPackages(AppDatabase& database, std::int64_t presetId);
