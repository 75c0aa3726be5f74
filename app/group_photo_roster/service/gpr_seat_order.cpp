/*
 * Works out where stored faces sit and how a seat reads in Chinese. rowLeftToRight gathers and
 * sorts one row, and both the slot of a face and the full seating order are taken from it, so the
 * two agree. Nothing is cached: each call starts from the face list it is given.
 */
#include "group_photo_roster/service/gpr_seat_order.h"

#include <algorithm>
#include <map>

namespace {

bool leftOf(const GprGroupFace& a, const GprGroupFace& b) {
  // Centres decide, not left edges: x 10 with width 20 gives 20, x 12 with width 10 gives 17, so
  // the second face is further left.
  const double ax = a.x + a.width / 2;
  const double bx = b.x + b.width / 2;
  if (ax != bx) return ax < bx;
  // The id settles equal centres, so slots do not depend on the order of the list.
  return a.id < b.id;
}

std::vector<GprGroupFace> rowLeftToRight(const std::vector<GprGroupFace>& faces, std::int64_t row) {
  std::vector<GprGroupFace> members;
  for (const GprGroupFace& face : faces) {
    if (face.gridRow == row) members.push_back(face);
  }
  std::stable_sort(members.begin(), members.end(), leftOf);
  return members;
}

// 10 gives 十, 15 gives 十五, 20 gives 二十 and 42 gives 四十二. n indexes the digits and must not be
// negative; gprChineseOrdinal lets only 1 and above through.
QString chineseNumeral(int n) {
  const QString digits = QStringLiteral("零一二三四五六七八九");
  if (n >= 100) return QString::number(n);
  if (n < 10) return digits.at(n);
  const QString tens = n < 20 ? QString() : QString(digits.at(n / 10));
  const QString ones = n % 10 == 0 ? QString() : QString(digits.at(n % 10));
  return tens + QStringLiteral("十") + ones;
}

}  // namespace

std::optional<int> gprSlotOrdinalLeftToRight(const std::vector<GprGroupFace>& faces, std::int64_t faceId) {
  const auto face = std::find_if(faces.begin(), faces.end(), [faceId](const GprGroupFace& f) { return f.id == faceId; });
  if (face == faces.end() || !face->gridRow) return std::nullopt;
  const std::vector<GprGroupFace> row = rowLeftToRight(faces, *face->gridRow);
  // This search finds the face for certain, because its row was just read from the same list.
  const auto at = std::find_if(row.begin(), row.end(), [faceId](const GprGroupFace& f) { return f.id == faceId; });
  return static_cast<int>(at - row.begin()) + 1;
}

std::vector<GprGroupFace> gprSortedPlacedFacesByRowSlot(const std::vector<GprGroupFace>& faces) {
  // Used for its keys: the distinct rows in ascending order.
  std::map<std::int64_t, bool> rows;
  for (const GprGroupFace& face : faces) {
    if (face.gridRow) rows[*face.gridRow] = true;
  }
  std::vector<GprGroupFace> sorted;
  for (const auto& [row, present] : rows) {
    const std::vector<GprGroupFace> members = rowLeftToRight(faces, row);
    sorted.insert(sorted.end(), members.begin(), members.end());
  }
  return sorted;
}

std::optional<QString> gprFormatGridRowSlotLabel(const std::vector<GprGroupFace>& faces, std::int64_t faceId) {
  const std::optional<int> slot = gprSlotOrdinalLeftToRight(faces, faceId);
  if (!slot) return std::nullopt;
  // A slot exists only for a listed face with a row, so neither this search nor *face->gridRow can
  // come up empty.
  const auto face = std::find_if(faces.begin(), faces.end(), [faceId](const GprGroupFace& f) { return f.id == faceId; });
  return gprChineseOrdinal(static_cast<int>(*face->gridRow), QStringLiteral("排")) + QStringLiteral("、") +
         gprChineseOrdinal(*slot, QStringLiteral("个"));
}

QString gprChineseOrdinal(int n, const QString& suffix) {
  if (n < 1) return {};
  return QStringLiteral("第") + chineseNumeral(n) + suffix;
}

std::vector<std::optional<GprFaceLandmark>> gprLandmarksFromGroupFaces(const std::vector<GprGroupFace>& faces) {
  std::vector<std::optional<GprFaceLandmark>> landmarks;
  landmarks.reserve(faces.size());
  // Faces without landmarks get an empty entry, which keeps both lists equally long;
  // gprCompensateGridPointsForPhotoTilt changes nothing when lengths differ.
  for (const GprGroupFace& face : faces) landmarks.push_back(gprDecodeLandmarkBlob(face.landmarkBlob));
  return landmarks;
}
