// Which single photos the roster grid lists and in which order: the filter (all or unmatched), the name
// search, the seat each matched photo takes, and the labels of the filter and the seat badge.
#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"

enum class GprRosterFilterMode { all = 0, unmatched = 1 };

// Seat row and 1-based position from the left.
using GprRosterSeatKey = std::pair<std::int64_t, int>;

// The seat of the first bound face (in list order) that has a row and a position.
APP_EXPORT std::optional<GprRosterSeatKey> gprRosterIdSeatKey(const std::vector<GprGroupFace>& faces,
                                                            std::int64_t idImageId);
// Seated photos first, by row then position; the rest by id.
APP_EXPORT bool gprIdImageBeforeBySeat(const std::vector<GprGroupFace>& faces, const GprIdImage& a,
                                       const GprIdImage& b);
// No face at all counts nobody as unmatched.
APP_EXPORT bool gprIdImageIsUnmatched(const std::vector<GprGroupFace>& faces, std::int64_t idImageId);
APP_EXPORT int gprUnmatchedIdCount(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages);
// The grid's photos: filtered, then kept when the trimmed query is a substring of the lower-cased name.
APP_EXPORT std::vector<GprIdImage> gprFilteredIdImages(const std::vector<GprGroupFace>& faces,
                                                       const std::vector<GprIdImage>& idImages,
                                                       GprRosterFilterMode mode, const QString& query);
// "全部 (n)" or "未匹配 (n)"; the counts ignore the search.
APP_EXPORT QString gprRosterFilterLabel(GprRosterFilterMode mode, const std::vector<GprGroupFace>& faces,
                                        const std::vector<GprIdImage>& idImages);
// "row-position", none without a seat.
APP_EXPORT std::optional<QString> gprRosterIdSeatBadgeText(const std::vector<GprGroupFace>& faces,
                                                           std::int64_t idImageId);
// The seat label (第N排、第M个) of the first face bound to the photo; none when no face is bound or that
// first one has no seat.
APP_EXPORT std::optional<QString> gprGridLabelForIdImage(const std::vector<GprGroupFace>& faces,
                                                         std::int64_t idImageId);
