/*
 * Lists, orders and labels the single photos by the faces bound to them, working from the passed
 * lists alone. The seat key joins a face's row with its slot from gprSlotOrdinalLeftToRight, and
 * both the sort order and the badge use it. The unmatched test drives the filter and its count.
 */
#include "group_photo_roster/service/gpr_roster_id_list.h"

#include <algorithm>

#include "group_photo_roster/service/gpr_seat_order.h"

std::optional<GprRosterSeatKey> gprRosterIdSeatKey(const std::vector<GprGroupFace>& faces, std::int64_t idImageId) {
  for (const GprGroupFace& face : faces) {
    // A bound face without a row is passed over, so a photo bound to several faces can still get
    // the seat of a later one.
    if (face.idImageId != idImageId || !face.gridRow) continue;
    if (const std::optional<int> position = gprSlotOrdinalLeftToRight(faces, face.id))
      return GprRosterSeatKey{*face.gridRow, *position};
  }
  return std::nullopt;
}

bool gprIdImageBeforeBySeat(const std::vector<GprGroupFace>& faces, const GprIdImage& a, const GprIdImage& b) {
  const std::optional<GprRosterSeatKey> seatA = gprRosterIdSeatKey(faces, a.id);
  const std::optional<GprRosterSeatKey> seatB = gprRosterIdSeatKey(faces, b.id);
  // Pairs compare by row first: (1, 3) comes before (2, 1).
  if (seatA && seatB) return *seatA < *seatB;
  // At most one of the two is seated here, and that one comes first.
  if (seatA || seatB) return seatA.has_value();
  return a.id < b.id;
}

bool gprIdImageIsUnmatched(const std::vector<GprGroupFace>& faces, std::int64_t idImageId) {
  // Without the empty test, a list with no faces would make each photo unmatched; as it is, the
  // count is 0 and the unmatched filter shows nothing.
  return !faces.empty() &&
         std::ranges::none_of(faces, [idImageId](const GprGroupFace& face) { return face.idImageId == idImageId; });
}

int gprUnmatchedIdCount(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages) {
  return static_cast<int>(std::ranges::count_if(
      idImages, [&faces](const GprIdImage& image) { return gprIdImageIsUnmatched(faces, image.id); }));
}

std::vector<GprIdImage> gprFilteredIdImages(const std::vector<GprGroupFace>& faces,
                                            const std::vector<GprIdImage>& idImages, GprRosterFilterMode mode,
                                            const QString& query) {
  const QString needle = query.trimmed().toLower();
  std::vector<GprIdImage> shown;
  for (const GprIdImage& image : idImages) {
    if (mode == GprRosterFilterMode::unmatched && !gprIdImageIsUnmatched(faces, image.id)) continue;
    if (!needle.isEmpty() && !image.displayName.toLower().contains(needle)) continue;
    shown.push_back(image);
  }
  // Stable, so photos that compare equal keep their order from idImages.
  std::ranges::stable_sort(shown, [&faces](const GprIdImage& a, const GprIdImage& b) {
    return gprIdImageBeforeBySeat(faces, a, b);
  });
  return shown;
}

QString gprRosterFilterLabel(GprRosterFilterMode mode, const std::vector<GprGroupFace>& faces,
                             const std::vector<GprIdImage>& idImages) {
  if (mode == GprRosterFilterMode::unmatched)
    return QStringLiteral("未匹配 (%1)").arg(gprUnmatchedIdCount(faces, idImages));
  return QStringLiteral("全部 (%1)").arg(idImages.size());
}

std::optional<QString> gprRosterIdSeatBadgeText(const std::vector<GprGroupFace>& faces, std::int64_t idImageId) {
  const std::optional<GprRosterSeatKey> seat = gprRosterIdSeatKey(faces, idImageId);
  if (!seat) return std::nullopt;
  return QStringLiteral("%1-%2").arg(seat->first).arg(seat->second);
}

std::optional<QString> gprGridLabelForIdImage(const std::vector<GprGroupFace>& faces, std::int64_t idImageId) {
  const auto bound = std::ranges::find_if(faces, [idImageId](const GprGroupFace& face) {
    return face.idImageId == idImageId;
  });
  if (bound == faces.end()) return std::nullopt;
  // Unlike the badge, this uses the first bound face alone: if that one has no row, there is no
  // label even when a later bound face gives the badge a seat.
  return gprFormatGridRowSlotLabel(faces, bound->id);
}
