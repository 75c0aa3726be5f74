/*
 * Pairs detections with original faces greedily, using each original at most once. A detection is
 * never reconsidered, so an earlier one can take an original that a later one overlaps more.
 */
#include "optimal_group_photo/service/import/ogp_face_iou_match.h"

#include <algorithm>
#include <optional>

namespace {

constexpr double kOgpMinLinkIou = 0.5;

}  // namespace

double ogpBoxIou(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh) {
  const double left = std::max(ax, bx);
  const double top = std::max(ay, by);
  const double right = std::min(ax + aw, bx + bw);
  const double bottom = std::min(ay + ah, by + bh);
  const double width = right - left;
  const double height = bottom - top;
  // Tested before multiplying, because two negative sides would give a positive area for boxes
  // that are apart.
  if (width <= 0 || height <= 0) return 0;
  const double intersection = width * height;
  // The shared area is in both boxes and is subtracted once: two 10×10 boxes shifted by 5 give 50
  // / 150 = 0.33, too little for a link, while a shift of 2 gives 80 / 120 = 0.67.
  const double denominator = aw * ah + bw * bh - intersection;
  return denominator > 0 ? intersection / denominator : 0;
}

OgpDetectedFaceMapping ogpMapDetectedFacesToOriginal(const std::vector<bridge::FaceDetection>& detections,
                                                     const std::vector<OgpFaceModel>& originals) {
  OgpDetectedFaceMapping mapping;
  std::vector<bool> used(originals.size(), false);
  for (std::size_t i = 0; i < detections.size(); ++i) {
    const bridge::FaceBox& box = detections[i].box;
    std::optional<std::size_t> best;
    double bestIou = 0;
    for (std::size_t j = 0; j < originals.size(); ++j) {
      if (used[j]) continue;
      const OgpFaceModel& face = originals[j];
      const double iou = ogpBoxIou(face.x, face.y, face.width, face.height, box.x, box.y, box.width, box.height);
      if (!best || iou > bestIou) {
        best = j;
        bestIou = iou;
      }
    }
    // The original is marked as used only past this test, so a weak match leaves it free for later
    // detections.
    if (!best || bestIou < kOgpMinLinkIou) continue;
    used[*best] = true;
    mapping.faceIdByIndex[i] = originals[*best].id;
    // A face without a cluster is linked by its id alone.
    if (originals[*best].clusterId) mapping.clusterIdByIndex[i] = *originals[*best].clusterId;
  }
  return mapping;
}
