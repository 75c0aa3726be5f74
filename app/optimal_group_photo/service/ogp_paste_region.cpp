/*
 * Predicts where a square face crop lands when it is put back into a photo. Landmarks give a face
 * frame (centre, side, angle), the frame gives the matrix from crop to photo, and the mapped crop
 * corners give an upright rectangle limited to the photo. The edit region functions fall back to
 * the face box when no usable rectangle results, and the preview variants scale the
 * full-resolution result afterwards. The last two functions use such a rectangle to filter strokes
 * and AI edits, each in the pixel space of its own records.
 */
#include "optimal_group_photo/service/ogp_paste_region.h"

#include <QSizeF>

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <limits>

#include "optimal_group_photo/data/ogp_crop_scale.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_stroke_dabs.h"

namespace {

constexpr int kOgpDenseLandmarkCount = 106;
constexpr double kOgpCropSide = 512;
constexpr double kOgpCropCentre = 256;
constexpr double kOgpMinPasteSide = 32;

using OgpMatrix3 = std::array<double, 9>;

// A tilted square around a face. The angle is in radians, 0 for an upright face and positive when
// the face's x axis turns towards positive y.
struct OgpFaceFrame {
  QPointF centre;
  double side = 0;
  double angle = 0;
};

double ogpWithin(double value, double low, double high) { return std::max(low, std::min(value, high)); }

QPointF ogpMeanOf(const std::vector<QPointF>& points, std::initializer_list<int> indices) {
  QPointF sum;
  for (int i : indices) sum += points[static_cast<std::size_t>(i)];
  return sum / static_cast<double>(indices.size());
}

OgpFaceFrame ogpFaceFrame(const std::vector<QPointF>& points, double scale) {
  const auto [a, b] = ogpFaceAnchorPoints(points);
  const QPointF d = b - a;
  const double length = std::hypot(d.x(), d.y());
  // Unit vector down the face, from the first anchor to the second. Anchors that nearly coincide
  // count as an upright face, which avoids dividing by almost zero.
  const QPointF uy = length > 0.001 ? d / length : QPointF(0, 1);
  const QPointF ux(uy.y(), -uy.x());
  // Rounding can push the component just past 1, where acos gives NaN. acos covers only 0 to pi,
  // so the sign comes from the y component.
  double angle = std::acos(ogpWithin(ux.x(), -1, 1));
  if (ux.y() < 0) angle = -angle;
  QPointF c0;
  for (const QPointF& q : points) c0 += q;
  c0 /= static_cast<double>(std::max<std::size_t>(points.size(), 1));
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (const QPointF& q : points) {
    const QPointF r = q - c0;
    // Extents are measured along the face's own axes, so a tilted head does not get a larger
    // square than the same head upright.
    const double rx = QPointF::dotProduct(r, ux);
    const double ry = QPointF::dotProduct(r, uy);
    minX = std::min(minX, rx);
    maxX = std::max(maxX, rx);
    minY = std::min(minY, ry);
    maxY = std::max(maxY, ry);
  }
  // The longer extent sets the side, and the centre then moves an eighth of the side up the face:
  // extents of 100 and 140 at scale 2 give a side of 280 and a shift of 35.
  const double side = std::max(maxX - minX, maxY - minY) * scale;
  const QPointF centre = c0 + ux * ((minX + maxX) / 2) + uy * ((minY + maxY) / 2) - uy * (0.125 * side);
  return {centre, side, angle};
}

OgpMatrix3 ogpInverted(const OgpMatrix3& m) {
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  if (std::abs(det) < 1e-12) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const OgpMatrix3 adjugate{m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                            m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                            m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
  OgpMatrix3 inverse{};
  for (std::size_t i = 0; i < inverse.size(); ++i) inverse[i] = adjugate[i] / det;
  return inverse;
}

OgpMatrix3 ogpCropToPhoto(const std::vector<QPointF>& target, const std::vector<QPointF>& source, double scale) {
  const double s = scale > 1 ? scale : 1;
  const OgpFaceFrame frame = ogpFaceFrame(target, s);
  // Position and size come from the target, but the tilt comes from the source when it has at
  // least two points.
  const double angle = ogpFaceFrame(source.size() >= 2 ? source : target, s).angle;
  const double k = kOgpCropSide / frame.side;
  const double co = std::cos(angle);
  const double si = std::sin(angle);
  const double cx = frame.centre.x();
  const double cy = frame.centre.y();
  // Builds the matrix from photo to crop, which puts the frame centre at 256, 256, then inverts
  // it. With side 1024, angle 0 and centre 2000, 1500 the factor is 0.5, and crop corner 0, 0
  // lands on 1488, 988.
  return ogpInverted({k * co, k * si, kOgpCropCentre - k * (co * cx + si * cy), -k * si, k * co,
                      kOgpCropCentre - k * (-si * cx + co * cy), 0, 0, 1});
}

QPointF ogpMapped(const OgpMatrix3& m, double x, double y) {
  return {m[0] * x + m[1] * y + m[2], m[3] * x + m[4] * y + m[5]};
}

OgpEdgeRect ogpScaledToPreview(const OgpEdgeRect& region, double photoHeight, double photoWidth) {
  const double w = std::max(photoWidth, 1.0);
  const double h = std::max(photoHeight, 1.0);
  const QSizeF preview = ogpPreviewContentSize(static_cast<std::int64_t>(w), static_cast<std::int64_t>(h));
  const double sx = preview.width() / w;
  const double sy = preview.height() / h;
  return {region.left * sx, region.top * sy, region.right * sx, region.bottom * sy};
}

// Dab centres and radius are compared unscaled, so the region must be in preview pixels like the
// strokes. The low edges count and the high ones do not: for a region from 100 to 200 and radius
// 10, a dab at 90 touches and one at 210 does not.
bool ogpStrokeTouches(const OgpRetouchStroke& stroke, const OgpEdgeRect& region) {
  const double r = stroke.brushRadius;
  for (const QPointF& dab : cloneStrokeDabCenters(cloneStrokePoints(stroke), r)) {
    if (region.left - r <= dab.x() && dab.x() < region.right + r && region.top - r <= dab.y() &&
        dab.y() < region.bottom + r) {
      return true;
    }
  }
  return false;
}

bool ogpOverlapsWithArea(const OgpEdgeRect& rect, const OgpEdgeRect& region) {
  // The comparisons are strict: a rectangle that ends at 100 does not meet one that starts at 100.
  return rect.left < region.right && rect.right > region.left && rect.top < region.bottom &&
         rect.bottom > region.top;
}

}  // namespace

std::vector<QPointF> ogpFaceLandmarkPoints(const OgpFaceModel& face) {
  if (face.landmarks106 && face.landmarks106->size() == kOgpDenseLandmarkCount) return *face.landmarks106;
  std::vector<QPointF> points;
  for (std::size_t i = 0; i < FaceLandmarks::kCount; i += 2) {
    const auto& x = face.landmarks.values[i];
    const auto& y = face.landmarks.values[i + 1];
    // Coordinates are stored as x and y in turn. A point lacking either one is left out, and the
    // points after it move up.
    if (x && y) points.emplace_back(*x, *y);
  }
  if (points.size() >= 2) return points;
  const double right = face.x + face.width;
  const double bottom = face.y + face.height;
  return {{face.x, face.y}, {right, face.y}, {right, bottom}, {face.x, bottom}};
}

std::pair<QPointF, QPointF> ogpFaceAnchorPoints(const std::vector<QPointF>& points) {
  if (points.size() == kOgpDenseLandmarkCount) {
    const QPointF leftEye = ogpMeanOf(points, {33, 35, 40, 39});
    const QPointF rightEye = ogpMeanOf(points, {87, 89, 94, 93});
    return {(leftEye + rightEye) / 2, ogpMeanOf(points, {52, 61})};
  }
  if (points.size() < 2) return {QPointF(0, 0), QPointF(0, 1)};
  const QPointF a = (points[0] + points[1]) / 2;
  // Two points alone give no lower anchor, so one is placed below their midpoint: x values of 100
  // and 200 put it 35 pixels down.
  if (points.size() < 3) return {a, QPointF(a.x(), a.y() + 0.35 * std::abs(points[1].x() - points[0].x()))};
  return {a, points[2]};
}

std::optional<OgpEdgeRect> ogpSmartReplacePasteRoiOriginal(double photoHeight, double photoWidth,
                                                            const std::optional<OgpFaceModel>& source,
                                                            const OgpFaceModel& target,
                                                            std::optional<double> cropScale) {
  const std::vector<QPointF> targetPoints = ogpFaceLandmarkPoints(target);
  if (targetPoints.size() < 2) return std::nullopt;
  const std::vector<QPointF> sourcePoints = source ? ogpFaceLandmarkPoints(*source) : std::vector<QPointF>{};
  const OgpMatrix3 m = ogpCropToPhoto(targetPoints, sourcePoints, ogpNormalizeCropScale(cropScale));
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  // All four corners are needed because a tilted crop can have its extreme at any of them.
  for (const QPointF& corner : {ogpMapped(m, 0, 0), ogpMapped(m, kOgpCropSide, 0),
                                ogpMapped(m, kOgpCropSide, kOgpCropSide), ogpMapped(m, 0, kOgpCropSide)}) {
    minX = std::min(minX, corner.x());
    maxX = std::max(maxX, corner.x());
    minY = std::min(minY, corner.y());
    maxY = std::max(maxY, corner.y());
  }
  const double w0 = std::max(photoWidth, 1.0);
  const double h0 = std::max(photoHeight, 1.0);
  // Two pixels are added and the edges rounded outwards before clamping: a span of 10.4 to 90.2
  // becomes 8 to 93.
  const double left = ogpWithin(std::floor(minX - 2), 0, w0);
  const double top = ogpWithin(std::floor(minY - 2), 0, h0);
  double w = std::max(ogpWithin(std::ceil(maxX + 2), 0, w0) - left, 0.0);
  double h = std::max(ogpWithin(std::ceil(maxY + 2), 0, h0) - top, 0.0);
  // A narrow region grows to the right from its left edge, as far as the photo goes: 20 wide at
  // left 100 becomes 32, but at left 980 of a 1000 wide photo it stays 20.
  if (w < kOgpMinPasteSide) w = ogpWithin(w0 - left, 1, kOgpMinPasteSide);
  if (h < kOgpMinPasteSide) h = ogpWithin(h0 - top, 1, kOgpMinPasteSide);
  if (w <= 0 || h <= 0) return OgpEdgeRect{0, 0, w0, h0};
  return OgpEdgeRect{left, top, left + w, top + h};
}

std::optional<OgpEdgeRect> ogpSmartReplacePasteRoiPreview(double photoHeight, double photoWidth,
                                                           const std::optional<OgpFaceModel>& source,
                                                           const OgpFaceModel& target,
                                                           std::optional<double> cropScale) {
  const auto region = ogpSmartReplacePasteRoiOriginal(photoHeight, photoWidth, source, target, cropScale);
  if (!region) return std::nullopt;
  // Scaling comes last, so the 2 pixel border and the 32 pixel minimum are counted in photo
  // pixels; at scale 0.25 that minimum is 8 preview pixels.
  return ogpScaledToPreview(*region, photoHeight, photoWidth);
}

OgpEdgeRect ogpFaceEditRegionOriginal(double photoHeight, double photoWidth,
                                      const std::optional<OgpFaceModel>& source, const OgpFaceModel& target,
                                      std::optional<double> cropScale) {
  const auto region = ogpSmartReplacePasteRoiOriginal(photoHeight, photoWidth, source, target, cropScale);
  if (region && !region->isEmpty()) return *region;
  if (target.width > 0 && target.height > 0) {
    return {target.x, target.y, target.x + target.width, target.y + target.height};
  }
  return {};
}

OgpEdgeRect ogpFaceEditRegionPreview(double photoHeight, double photoWidth, const std::optional<OgpFaceModel>& source,
                                     const OgpFaceModel& target, std::optional<double> cropScale) {
  const auto region = ogpSmartReplacePasteRoiPreview(photoHeight, photoWidth, source, target, cropScale);
  if (region && !region->isEmpty()) return *region;
  return ogpScaledToPreview({target.x, target.y, target.x + target.width, target.y + target.height}, photoHeight,
                            photoWidth);
}

std::vector<OgpRetouchStroke> ogpPruneCloneStrokesInRoi(const std::vector<OgpRetouchStroke>& strokes,
                                                        const OgpEdgeRect& region) {
  // An empty region touches nothing: here all strokes stay, and in the function below no edit is
  // returned.
  if (strokes.empty() || region.isEmpty()) return strokes;
  std::vector<OgpRetouchStroke> kept;
  std::ranges::copy_if(strokes, std::back_inserter(kept),
                       [&region](const OgpRetouchStroke& s) { return !ogpStrokeTouches(s, region); });
  return kept;
}

std::vector<OgpAiInpaintEdit> ogpAiEditsIntersectingFaceRegion(const std::vector<OgpAiInpaintEdit>& edits,
                                                               const OgpEdgeRect& region) {
  if (edits.empty() || region.isEmpty()) return {};
  std::vector<OgpAiInpaintEdit> touching;
  for (const OgpAiInpaintEdit& edit : edits) {
    const OgpEdgeRect crop{edit.cropLeft, edit.cropTop, edit.cropLeft + edit.cropWidth,
                           edit.cropTop + edit.cropHeight};
    const OgpEdgeRect selection{edit.selectionLeft, edit.selectionTop, edit.selectionLeft + edit.selectionWidth,
                                edit.selectionTop + edit.selectionHeight};
    if (ogpOverlapsWithArea(crop, region) || ogpOverlapsWithArea(selection, region)) touching.push_back(edit);
  }
  return touching;
}
