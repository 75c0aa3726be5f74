/*
 * Holds the plain rules that sort a photo's faces for the sidebar, along with its file size text.
 * Splitting and clickability both rest on the same self-face test, so a change there alters the
 * grouping and the links together.
 */
#include "face_cluster/page/view/image_detail_faces.h"

#include <algorithm>

QString fcFormatFileSize(std::int64_t bytes) {
  constexpr std::int64_t kKib = 1024;
  constexpr std::int64_t kMib = 1024 * 1024;
  if (bytes < kKib) return QStringLiteral("%1 B").arg(bytes);
  // Converting to double before dividing keeps the fraction: 1536 bytes give "1.5 KB".
  if (bytes < kMib) return QString::number(static_cast<double>(bytes) / kKib, 'f', 1) + QStringLiteral(" KB");
  return QString::number(static_cast<double>(bytes) / kMib, 'f', 1) + QStringLiteral(" MB");
}

bool fcIsSelfFace(const FaceModel& face, const FcSidebarShown& shown) {
  // A shown person takes precedence over the unclassified flag, and a face without a person never
  // equals it. With neither set, no face counts as own, so each face with a person is clickable.
  if (shown.clusterId) return face.clusterId == shown.clusterId;
  return shown.isUnclassified && !face.clusterId.has_value();
}

bool fcIsFaceClickable(const FaceModel& face, const FcSidebarShown& shown) {
  return !fcIsSelfFace(face, shown) && face.clusterId.has_value();
}

FcSidebarFaceGroups fcSplitSidebarFaces(const std::vector<FaceModel>& faces, const FcSidebarShown& shown) {
  FcSidebarFaceGroups groups;
  for (const FaceModel& face : faces) (fcIsSelfFace(face, shown) ? groups.own : groups.others).push_back(face);
  return groups;
}

std::vector<std::int64_t> fcFacePersonIds(const std::vector<FaceModel>& faces) {
  std::vector<std::int64_t> ids;
  for (const FaceModel& face : faces) {
    // Faces of persons 7, none, 3 and 7 give 7, 3.
    if (face.clusterId && std::find(ids.begin(), ids.end(), *face.clusterId) == ids.end())
      ids.push_back(*face.clusterId);
  }
  return ids;
}
