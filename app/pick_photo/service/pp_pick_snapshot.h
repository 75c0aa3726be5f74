// The messages a pick connection receives, built from the records: the whole project ("snapshot": name,
// phase, settings with the project's packages, photos in the order the client shows them) and one photo
// ("patch"), and a refusal ("error"). Keys come in a fixed order; paths and desktop-only settings are never sent.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_image.h"
#include "pick_photo/data/pp_project.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/data/pp_upsell_packages.h"

struct APP_EXPORT PpPickSnapshotData {
  std::int64_t projectId = 0;
  std::optional<PpProject> project;
  std::optional<PpProjectSettings> settings;
  std::vector<PpProjectUpsellPackage> packages;  // repository order
  std::vector<PpImage> photos;                   // repository order
};

// Repository order with random order on (or no photos); otherwise recommended photos first when pinned,
// then natural file-name order. Missing settings count as both off.
APP_EXPORT std::vector<PpImage> ppSortRemotePickPhotos(std::vector<PpImage> photos,
                                                       const std::optional<PpProjectSettings>& settings);
APP_EXPORT QByteArray ppPickSnapshotJson(const PpPickSnapshotData& data);
APP_EXPORT QByteArray ppPickPatchJson(std::int64_t projectId, const PpImage& photo);
// The answer to the one connection whose message was refused.
APP_EXPORT QByteArray ppPickErrorJson(const QString& message);
