/*
 * Supplies the texts shown for photos that could not be taken in, and counts the image results
 * that carry an error.
 */
#include "face_cluster/service/fc_unreadable_photos.h"

#include <algorithm>

QString fcUnreadablePhotosMessage(int count) { return QString::fromUtf8("%1 张照片无法读取").arg(count); }

QString fcNoImportablePhotosMessage() { return QString::fromUtf8("所选文件夹中没有可导入的照片"); }

int fcFailedPhotoCount(const std::vector<bridge::ImageFaceResult>& results) {
  return static_cast<int>(std::ranges::count_if(results, [](const bridge::ImageFaceResult& r) { return r.error.has_value(); }));
}
