// The layout of a person export and the names of exported avatars, worked out before anything is written:
// person folders, the group-photo folder, the target folders of each photo and the exported file names.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_cluster_model.h"
#include "face_cluster/data/fc_export_scene_folders.h"
#include "face_cluster/data/fc_export_names.h"

// What the export dialog chose.
struct APP_EXPORT FcExportSettings {
  enum class GroupPhotoMode { FollowPerson = 1, SeparateFolder = 2 };

  QString exportDir;  // the root; created with its parents when missing
  bool splitByScene = false;  // honoured only for a scene-split project
  bool exportCovers = false;
  GroupPhotoMode groupPhotoMode = GroupPhotoMode::FollowPerson;
  std::int64_t minGroupFaces = 2;  // with SeparateFolder: a photo with this many faces is a group photo
  std::int64_t maxSize = 0;  // long side of exported photos; 0 or less copies the files unchanged
  std::vector<std::int64_t> clusterIds;  // empty: every confirmed person
  bool useNamedAvatarAsCover = false;

  bool separatesGroupPhotos() const { return groupPhotoMode == GroupPhotoMode::SeparateFolder; }
};

namespace fc_export_plan {

inline constexpr char16_t kPersonPrefix[] = u"人物";
inline constexpr char16_t kGroupFolder[] = u"合照";
inline constexpr char16_t kAvatarFolder[] = u"头像";
inline constexpr char kCoverFileName[] = "cluster_cover.jpg";
inline constexpr int kExportJpegQuality = 85;
inline constexpr int kAvatarSize = 256;

// The persons of a run, in the order given: confirmed ones only, and only the chosen ones when any are.
APP_EXPORT std::vector<ClusterModel> personsOfRun(const std::vector<ClusterModel>& clusters,
                                                  const std::vector<std::int64_t>& chosenIds);
// One folder name per person, in order: the name (or "人物" + id without one) made safe, and unique among
// them. A name that leaves nothing once made safe falls back to "人物" + id as well.
APP_EXPORT QStringList personFolderNames(const std::vector<ClusterModel>& persons);
// "合照", or "合照_2", "合照_3", ... while a person folder bears the name.
APP_EXPORT QString groupFolderName(const QStringList& personFolders);
// The folders, relative to the person's folder, that a photo is written to: its scene folders when scenes
// are in force, else the person's folder itself (an empty relative path).
APP_EXPORT QStringList relativeTargetFolders(std::int64_t imageId, const std::optional<FcExportSceneFolders>& scenes);
// The exported file name: the source's own, or its base name with ".jpg" when photos are scaled.
APP_EXPORT QString targetFileName(const QString& sourcePath, std::int64_t maxSize);
// "<base>_<ms>.<ext>", the name used when the target name is taken.
APP_EXPORT QString timestampedFileName(const QString& fileName, std::int64_t nowMs);
// "<base>_<n>.<ext>", for a time-stamped name already taken within the same millisecond.
APP_EXPORT QString numberedFileName(const QString& fileName, int n);
// "cluster_cover.jpg", or "cluster_cover_<person folder>.jpg" for named covers.
APP_EXPORT QString coverFileName(const QString& personFolder, bool useNamedAvatarAsCover);
// True for a named cover that can be copied as it is.
APP_EXPORT bool isJpegPath(const QString& path);
// The avatar file's base name of a person, taken from `used`: its trimmed name, or "人物" + id when it
// has none, made safe and unique.
APP_EXPORT QString uniqueAvatarName(const ClusterModel& person, FcUniqueNames& used);

}  // namespace fc_export_plan
