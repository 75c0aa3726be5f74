/*
 * Answers the page's questions by plain scans of the two lists, with nothing cached between calls.
 * A face is seated when gridRow has a value and unnamed when gprFaceDisplayName yields only
 * blanks, so both unnamed counts rest on that one lookup.
 */
#include "group_photo_roster/controller/gpr_roster_queries.h"

#include <algorithm>
#include <set>

QString gprFaceDisplayName(const GprGroupFace& face, const std::vector<GprIdImage>& idImages) {
  const QString matched = face.matchedName.value_or(QString()).trimmed();
  if (!matched.isEmpty()) return matched;
  if (!face.idImageId) return {};
  // A binding to a photo that is not in the list gives an empty name rather than an error.
  const auto bound = std::ranges::find(idImages, *face.idImageId, &GprIdImage::id);
  return bound == idImages.end() ? QString() : bound->displayName;
}

bool gprFaceIsUnnamed(const GprGroupFace& face, const std::vector<GprIdImage>& idImages) {
  // The trim matters for the photo's displayName, which is returned as stored and may be only
  // spaces.
  return gprFaceDisplayName(face, idImages).trimmed().isEmpty();
}

int gprUnnamedFaceCount(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages) {
  return static_cast<int>(
      std::ranges::count_if(faces, [&](const GprGroupFace& face) { return gprFaceIsUnnamed(face, idImages); }));
}

// Gaps are not counted: rows 1, 1 and 3 give 2, while gprGridRowBounds gives 1 and 3 for them.
int gprDistinctGridRowCount(const std::vector<GprGroupFace>& faces) {
  std::set<std::int64_t> rows;
  for (const GprGroupFace& face : faces) {
    if (face.gridRow) rows.insert(*face.gridRow);
  }
  return static_cast<int>(rows.size());
}

std::optional<std::pair<std::int64_t, std::int64_t>> gprGridRowBounds(const std::vector<GprGroupFace>& faces) {
  std::optional<std::pair<std::int64_t, std::int64_t>> bounds;
  for (const GprGroupFace& face : faces) {
    if (!face.gridRow) continue;
    const std::int64_t row = *face.gridRow;
    // The first seated face sets both ends; rows 4 then 2 give {4, 4} and then {2, 4}.
    bounds = bounds ? std::pair{std::min(bounds->first, row), std::max(bounds->second, row)} : std::pair{row, row};
  }
  return bounds;
}

std::optional<GprGroupFace> gprFaceBoundToIdImage(const std::vector<GprGroupFace>& faces, std::int64_t idImageId) {
  // With the id wrapped in an optional, unbound faces compare unequal whatever the id is, 0
  // included.
  const auto bound = std::ranges::find(faces, std::optional<std::int64_t>(idImageId), &GprGroupFace::idImageId);
  if (bound == faces.end()) return std::nullopt;
  return *bound;
}

bool gprAnyIdImageBound(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages) {
  return std::ranges::any_of(idImages,
                             [&](const GprIdImage& image) { return gprFaceBoundToIdImage(faces, image.id).has_value(); });
}

int gprSeatedFaceCount(const std::vector<GprGroupFace>& faces) {
  return static_cast<int>(std::ranges::count_if(faces, [](const GprGroupFace& face) { return face.gridRow.has_value(); }));
}

int gprUnnamedSeatedFaceCount(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages) {
  return static_cast<int>(std::ranges::count_if(faces, [&](const GprGroupFace& face) {
    return face.gridRow.has_value() && gprFaceIsUnnamed(face, idImages);
  }));
}
