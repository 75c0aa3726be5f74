/*
 * Compares two face lists through maps keyed by face id, so the order of the faces in either list
 * doesn't matter.
 */
#include "optimal_group_photo/preview/ogp_issue_marks.h"

OgpMarkByFaceId ogpMarkIssueByFaceId(const std::vector<OgpFaceModel>& faces) {
  OgpMarkByFaceId marks;
  // When an id occurs twice, the later face's mark replaces the earlier one.
  for (const OgpFaceModel& face : faces) marks[face.id] = ogpPrimaryFaceMarkIssue(face);
  return marks;
}

bool ogpMarkIssueSetChanged(const std::vector<OgpFaceModel>& before, const std::vector<OgpFaceModel>& after) {
  const OgpMarkByFaceId old = ogpMarkIssueByFaceId(before);
  const OgpMarkByFaceId now = ogpMarkIssueByFaceId(after);
  if (old.size() != now.size()) return true;
  for (const auto& [faceId, mark] : old) {
    const auto found = now.find(faceId);
    const std::optional<OgpFaceMarkIssue> current = found == now.end() ? std::nullopt : found->second;
    if (current != mark) return true;
  }
  return false;
}
