// The data a browser test starts from: a pick project over a folder of generated JPEGs with its settings
// row, and a delivery folder of awkward names; and the rows the browser changed, as JSON.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

class AppDatabase;

namespace pp_web {

struct PpWebPhoto {
  std::int64_t id = 0;
  QString name;
};

struct PpWebProject {
  std::int64_t projectId = 0;
  std::vector<PpWebPhoto> photos;
  QString deliveryRoot;
};

// `photoCount` rows over at most a few dozen distinct files, so that large projects are quick to make.
QCoro::Task<PpWebProject> makeWebProject(AppDatabase& database, const QString& dataFolder, int photoCount);

// The functions below return the rows changed. Sets columns of the project's settings row; only the columns named here may be set.
QCoro::Task<std::int64_t> setSettingsColumns(AppDatabase& database, std::int64_t projectId, const nlohmann::json& values);
// Replaces the project's packages by the list: name, photoCount, priceCents, strikePriceCents, isRequired,
// isRecommended, services.
QCoro::Task<std::int64_t> replacePackages(AppDatabase& database, std::int64_t projectId, const nlohmann::json& list);
// One of the photo's marks ("status", "stars" or "flag") as the desktop stores it.
QCoro::Task<std::int64_t> setPhotoMark(AppDatabase& database, std::int64_t photoId, const QString& column,
                                       std::int64_t value);
// {"pickPhase", "selectedUpsellPackageIds", "photos": [{"id", "status", "stars", "flag", "tags", "remark"}]}
QCoro::Task<nlohmann::ordered_json> projectState(AppDatabase& database, std::int64_t projectId);

}  // namespace pp_web
