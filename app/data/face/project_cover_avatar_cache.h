// The face thumbnails of a project card, kept as JPEG files in the project's ".cover_cache" folder. A file
// is named after the face, the photo file's modification time and size, and the cache version, so a
// rewritten photo or a new version makes a new file; every pass deletes the covers no face needs any more.
// Nothing here fails the caller: a face that cannot get a cover simply has none.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge/records/face_avatar.h"
#include "data/face/face_model.h"

namespace project_cover_avatars {

inline constexpr char kCacheFolderName[] = ".cover_cache";
inline constexpr int kCacheVersion = 3;
inline constexpr int kAvatarSize = 512;

// Cuts the avatars of a batch in one engine call: one JPEG per item in item order (empty when a cut failed).
using AvatarCutter = std::function<QCoro::Task<QList<QByteArray>>(std::vector<bridge::FaceAvatarBatchItem>)>;

// The engine's avatar batch (square crops, no progress).
APP_EXPORT QCoro::Task<QList<QByteArray>> cutWithEngine(std::vector<bridge::FaceAvatarBatchItem> items);
// "<modified ms>_<size bytes>" of the photo file; none when it is missing or cannot be examined.
APP_EXPORT std::optional<QString> sourceSignature(const QString& photoPath);
// "f<face id>_<signature>_v<version>.jpg"
APP_EXPORT QString coverFileName(std::int64_t faceId, const QString& signature);

}  // namespace project_cover_avatars

// One entry per face, in face order: the cached cover's path, or none.
APP_EXPORT QCoro::Task<std::vector<std::optional<QString>>> resolveProjectCoverAvatars(
    std::vector<FaceModel> faces, QString projectFolder,
    project_cover_avatars::AvatarCutter cut = &project_cover_avatars::cutWithEngine);
