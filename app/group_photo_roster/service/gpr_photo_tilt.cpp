/*
 * Measures a photo's tilt from the eye lines of its faces and turns the layout points level.
 * Landmarks first pass the frontal test; their angles then go through a median, an outlier cut and
 * a second median. A result of 0 stands for no usable tilt and leaves the points as they are.
 */
#include "group_photo_roster/service/gpr_photo_tilt.h"

#include <cmath>

namespace {

double distance(const GprLandmarkPoint& a, const GprLandmarkPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

bool gprLandmarkLooksFrontalForPhotoTilt(const GprFaceLandmark& landmark) {
  const auto& [eye1, eye2, nose, mouth1, mouth2] = landmark.points;
  const double g = distance(eye1, eye2);
  if (g < 6) return false;
  // For eyes 50 apart the nose must lie at least 6 inside both, which also forces eye1 to be left
  // of eye2 and so keeps the later angle within a quarter turn of level.
  if (nose.x < eye1.x + 0.12 * g || nose.x > eye2.x - 0.12 * g) return false;
  if (std::abs(distance(nose, eye1) - distance(nose, eye2)) / g > 0.38) return false;
  return (mouth1.y + mouth2.y) / 2 >= nose.y - 0.05 * g;
}

double gprEstimatePhotoTiltRadians(const GprLandmarkList& landmarks) {
  std::vector<double> angles;
  for (const auto& landmark : landmarks) {
    if (!landmark || !gprLandmarkLooksFrontalForPhotoTilt(*landmark)) continue;
    const double dx = landmark->points[1].x - landmark->points[0].x;
    const double dy = landmark->points[1].y - landmark->points[0].y;
    if (std::hypot(dx, dy) >= 6) angles.push_back(std::atan2(dy, dx));
  }
  if (angles.size() < 5) return 0;
  const double m = gpr_grid::medianDouble(angles);
  std::vector<double> deviations;
  for (double angle : angles) deviations.push_back(std::abs(angle - m));
  // 1.4826 scales a median deviation to a standard deviation for normal data, so a median of 0.01
  // gives about 0.0445. The floor of 0.02 keeps slightly differing angles when most are equal.
  const double threshold = std::max(gpr_grid::medianDouble(deviations) * 3 * 1.4826, 0.02);
  std::vector<double> kept;
  for (double angle : angles) {
    if (std::abs(angle - m) <= threshold) kept.push_back(angle);
  }
  if (kept.size() < 3) return 0;
  const double t = gpr_grid::medianDouble(kept);
  if (std::abs(t) < 0.0087 || std::abs(t) > 0.26) return 0;
  return t;
}

std::vector<GprLayoutPoint> gprCompensateGridPointsForPhotoTilt(const std::vector<GprLayoutPoint>& points,
                                                               const GprLandmarkList& landmarks) {
  if (points.empty() || points.size() != landmarks.size()) return points;
  const double t = gprEstimatePhotoTiltRadians(landmarks);
  if (std::abs(t) < 0.000001) return points;
  double mx = 0;
  double my = 0;
  for (const GprLayoutPoint& point : points) {
    mx += point.cx;
    my += point.cy;
  }
  mx /= static_cast<double>(points.size());
  my /= static_cast<double>(points.size());
  const double c = std::cos(-t);
  const double s = std::sin(-t);
  std::vector<GprLayoutPoint> rotated;
  rotated.reserve(points.size());
  for (const GprLayoutPoint& point : points) {
    const double dx = point.cx - mx;
    const double dy = point.cy - my;
    // With t = 0.1, an offset of (100, 10.03) ends about level with the centre. The face height
    // stays, as a rotation keeps lengths.
    rotated.push_back({mx + c * dx - s * dy, my + s * dx + c * dy, point.height});
  }
  return rotated;
}
