#include "data/face/project_cover_avatar_cache.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <exception>

#include "service/native/face_avatar_batch.h"
#include "utils/app_file_system.h"

namespace project_cover_avatars {

QCoro::Task<QList<QByteArray>> cutWithEngine(std::vector<bridge::FaceAvatarBatchItem> items) {
  // Progress is not shown for covers; the shared batch checks that the crops belong to these items.
  auto cutting = extractFaceAvatarsBatch(std::move(items), false);
  co_return co_await cutting;
}

std::optional<QString> sourceSignature(const QString& photoPath) {
  const QFileInfo info(photoPath);
  if (!info.exists()) return std::nullopt;
  const QDateTime modified = info.lastModified();
  if (!modified.isValid()) return std::nullopt;
  return QStringLiteral("%1_%2").arg(modified.toMSecsSinceEpoch()).arg(info.size());
}

QString coverFileName(std::int64_t faceId, const QString& signature) {
  return QStringLiteral("f%1_%2_v%3.jpg").arg(faceId).arg(signature).arg(kCacheVersion);
}

}  // namespace project_cover_avatars

namespace {

using namespace project_cover_avatars;

bridge::FaceAvatarBatchItem batchItem(const FaceModel& face) {
  bridge::FaceAvatarBatchItem item;
  item.image_path = face.image->path.toStdString();
  item.x = static_cast<float>(face.x);
  item.y = static_cast<float>(face.y);
  item.width = static_cast<float>(face.width);
  item.height = static_cast<float>(face.height);
  const std::array<std::optional<float>*, FaceLandmarks::kCount> points{
      &item.left_eye_x, &item.left_eye_y,   &item.right_eye_x,  &item.right_eye_y,   &item.nose_x,
      &item.nose_y,     &item.left_mouth_x, &item.left_mouth_y, &item.right_mouth_x, &item.right_mouth_y};
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (const auto value = face.landmarks.values[i]) *points[i] = static_cast<float>(*value);
  }
  item.output_size = kAvatarSize;
  return item;
}

// The cover file's name, or none when the face cannot have a cover.
std::optional<QString> coverNameFor(const FaceModel& face) {
  if (!face.image || face.image->path.isEmpty() || face.width <= 0 || face.height <= 0) return std::nullopt;
  const std::optional<QString> signature = sourceSignature(face.image->path);
  if (!signature) return std::nullopt;
  return coverFileName(face.id, *signature);
}

// Deletes the ".jpg" files of the folder that no face needs; other entries stay.
void prune(const QString& folder, const QSet<QString>& keep) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  const auto entries = fileSystem.listDirectory(folder);
  if (!entries) return;
  for (const AppDirEntry& entry : *entries) {
    const QString name = QFileInfo(entry.path).fileName();
    if (entry.type != AppEntryType::File || !name.endsWith(QStringLiteral(".jpg")) || keep.contains(name)) continue;
    (void)fileSystem.removeFile(entry.path);  // a cover that stays is only a wasted file
  }
}

}  // namespace

// Named, not anonymous: the resolving coroutine's frame holds the pending covers (GCC's -Wsubobject-linkage
// in unity batches).
namespace project_cover_avatars_detail {

struct PendingCover {
  std::size_t position;
  QString path;
};

}  // namespace project_cover_avatars_detail

QCoro::Task<std::vector<std::optional<QString>>> resolveProjectCoverAvatars(std::vector<FaceModel> faces,
                                                                             QString projectFolder, AvatarCutter cut) {
  std::vector<std::optional<QString>> avatars(faces.size());
  if (faces.empty() || projectFolder.isEmpty()) co_return avatars;
  AppFileSystem& fileSystem = AppFileSystem::current();
  const QString folder = projectFolder + u'/' + QLatin1String(kCacheFolderName);
  if (!fileSystem.createDirectories(folder)) co_return avatars;

  QSet<QString> keep;
  std::vector<project_cover_avatars_detail::PendingCover> pending;
  std::vector<bridge::FaceAvatarBatchItem> items;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const std::optional<QString> name = coverNameFor(faces[i]);
    if (!name) continue;
    keep.insert(*name);
    const QString path = folder + u'/' + *name;
    if (fileSystem.isFile(path)) {
      avatars[i] = path;
      continue;
    }
    pending.push_back({i, path});
    items.push_back(batchItem(faces[i]));
  }

  if (!items.empty()) {
    try {
      auto cutting = cut(std::move(items));
      const QList<QByteArray> crops = co_await cutting;
      for (std::size_t i = 0; i < pending.size() && i < static_cast<std::size_t>(crops.size()); ++i) {
        const QByteArray& crop = crops[static_cast<qsizetype>(i)];
        if (!crop.isEmpty() && fileSystem.replaceFile(pending[i].path, crop)) avatars[pending[i].position] = pending[i].path;
      }
    } catch (const std::exception& error) {
      qDebug().noquote() << QStringLiteral("封面头像生成失败: ") + QString::fromUtf8(error.what());  // faces stay without cover
    }
  }
  prune(folder, keep);
  co_return avatars;
}
