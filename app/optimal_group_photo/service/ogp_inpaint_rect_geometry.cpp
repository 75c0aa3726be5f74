/*
 * Computes the rectangles of a repaint with pure functions on doubles.
 * ogpNormalizePreviewSelectionRect chains the others: preview to full resolution, onto the preview
 * grid there, and back to preview pixels. Scales are preview pixels per full-resolution pixel, so
 * going to full resolution divides and coming back multiplies. Two snapping styles exist:
 * ogpSnapRectToPixels grows outward to cover each touched pixel, while ogpSnapRectRound rounds to
 * the nearest size and position.
 */
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kOgpMaxRectSide = 1048576;

// Bounds that may cross: the lower one wins, as the rules expect.
double ogpBound(double value, double low, double high) { return std::max(low, std::min(value, high)); }
// Keeps divisors usable; NaN also fails the comparison and becomes 1.
double ogpPositiveOrOne(double value) { return value > 0 ? value : 1; }

}  // namespace

bool ogpRectsIntersect(const OgpEdgeRect& a, const OgpEdgeRect& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  // Strict comparison: rectangles that merely share an edge, such as 0..10 and 10..20, do not
  // intersect.
  return std::min(a.right, b.right) > std::max(a.left, b.left) &&
         std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

OgpEdgeRect ogpJoinRects(const OgpEdgeRect& a, const OgpEdgeRect& b) {
  // Lets a caller gather a union starting from a default rectangle without its 0,0 corner pulling
  // the result to the origin.
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

OgpEdgeRect ogpSnapRectToPixels(const OgpEdgeRect& rect, std::optional<double> maxW, std::optional<double> maxH) {
  // Horizontal edges 10.2 and 20.1 become 10 and 21, so partly covered pixels stay inside.
  OgpEdgeRect r{std::floor(rect.left), std::floor(rect.top), std::ceil(rect.right), std::ceil(rect.bottom)};
  if (maxW) {
    r.left = ogpBound(r.left, 0, *maxW);
    r.right = ogpBound(r.right, 0, *maxW);
  }
  if (maxH) {
    r.top = ogpBound(r.top, 0, *maxH);
    r.bottom = ogpBound(r.bottom, 0, *maxH);
  }
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return r;
}

// Takes maxH before maxW, the reverse of ogpSnapRectToPixels; both are doubles, so a swap compiles
// silently.
OgpEdgeRect ogpSnapRectRound(const OgpEdgeRect& rect, double maxH, double maxW) {
  double w = ogpBound(std::round(rect.right - rect.left), 1, kOgpMaxRectSide);
  double h = ogpBound(std::round(rect.bottom - rect.top), 1, kOgpMaxRectSide);
  w = ogpBound(w, 1, maxW);
  h = ogpBound(h, 1, maxH);
  // The size is settled first because the position limit depends on it. With maxW 100, edges 95.4
  // and 110.6 give width 15 and x 85: the rectangle slides inside instead of being cut.
  const double x = ogpBound(std::round(rect.left), 0, std::max(maxW - w, 0.0));
  const double y = ogpBound(std::round(rect.top), 0, std::max(maxH - h, 0.0));
  return {x, y, x + w, y + h};
}

// At sx 0.25, preview edges 10 and 20 become 40 and 80. No bounds are passed, so the result is not
// clamped to the photo.
OgpEdgeRect ogpFullResRectFromPreviewAxis(const OgpEdgeRect& rect, double sx, double sy) {
  sx = ogpPositiveOrOne(sx);
  sy = ogpPositiveOrOne(sy);
  return ogpSnapRectToPixels({rect.left / sx, rect.top / sy, rect.right / sx, rect.bottom / sy});
}

OgpEdgeRect ogpPreviewRectFromFullResAxis(const OgpEdgeRect& rect, double previewHeight, double previewWidth,
                                          double sx, double sy) {
  sx = ogpPositiveOrOne(sx);
  sy = ogpPositiveOrOne(sy);
  return ogpSnapRectRound({rect.left * sx, rect.top * sy, rect.right * sx, rect.bottom * sy},
                          ogpPositiveOrOne(previewHeight), ogpPositiveOrOne(previewWidth));
}

OgpEdgeRect ogpSnapFullResRectToPreviewGrid(const OgpEdgeRect& rect, double maxH, double maxW, double gx,
                                            double gy) {
  gx = ogpPositiveOrOne(gx);
  gy = ogpPositiveOrOne(gy);
  const double nx = std::round((rect.right - rect.left) / gx);
  const double ny = std::round((rect.bottom - rect.top) / gy);
  // At least one grid step wide. With gx 4, edges 9 and 22 give 3 steps, so width 12, and x 8: the
  // result is 8..20.
  const double w = ogpBound(nx * gx, gx, maxW);
  const double h = ogpBound(ny * gy, gy, maxH);
  const double x = ogpBound(std::round(rect.left / gx) * gx, 0, std::max(maxW - w, 0.0));
  const double y = ogpBound(std::round(rect.top / gy) * gy, 0, std::max(maxH - h, 0.0));
  // Grid steps may be fractional, so the edges still need snapping to whole pixels.
  return ogpSnapRectToPixels({x, y, x + w, y + h}, maxW, maxH);
}

OgpEdgeRect ogpNormalizePreviewSelectionRect(const OgpEdgeRect& rect, double sx, double sy, double previewHeight,
                                             double previewWidth) {
  sx = ogpPositiveOrOne(sx);
  sy = ogpPositiveOrOne(sy);
  previewHeight = ogpPositiveOrOne(previewHeight);
  previewWidth = ogpPositiveOrOne(previewWidth);
  const OgpEdgeRect full = ogpFullResRectFromPreviewAxis(rect, sx, sy);
  // One preview pixel spans 1/sx full-resolution pixels, hence the grid step. At sx 0.5 and
  // previewWidth 200, edges 10.3 and 20.6 become 20..42 in the photo, stay there on the grid of 2,
  // and return as 10..21.
  const OgpEdgeRect snapped =
      ogpSnapFullResRectToPreviewGrid(full, previewHeight / sy, previewWidth / sx, 1 / sx, 1 / sy);
  return ogpPreviewRectFromFullResAxis(snapped, previewHeight, previewWidth, sx, sy);
}

OgpAspect ogpGeminiAspectForPatch(double width, double height) {
  static const std::array<OgpAspect, 10> kAspects{{{"1:1", 1.0},
                                                   {"2:3", 2.0 / 3.0},
                                                   {"3:2", 1.5},
                                                   {"3:4", 0.75},
                                                   {"4:3", 4.0 / 3.0},
                                                   {"4:5", 0.8},
                                                   {"5:4", 1.25},
                                                   {"9:16", 0.5625},
                                                   {"16:9", 16.0 / 9.0},
                                                   {"21:9", 7.0 / 3.0}}};
  const double r = width > 0 && height > 0 ? width / height : 1;
  const OgpAspect* best = &kAspects[0];
  for (const OgpAspect& aspect : kAspects) {
    // Compares plain ratio differences: 1000 × 700 is about 1.429, nearer to 1.5 than to 1.333, so
    // 3:2 wins. The strict comparison keeps the earlier entry on a tie.
    if (std::abs(aspect.ratio - r) < std::abs(best->ratio - r)) best = &aspect;
  }
  return *best;
}

OgpRectD ogpSnapRectInBounds(const OgpRectD& rect, double width, double height) {
  return OgpRectD::fromEdges(ogpSnapRectToPixels(rect.edges(), width, height));
}

OgpRectD ogpExpandRectToAspect(const OgpRectD& rect, double ratio, double width, double height) {
  const double q = ogpPositiveOrOne(ratio);
  const double w = rect.width;
  const double h = rect.height;
  // A rectangle already at least as wide as the ratio keeps its width and grows in height;
  // otherwise the height stays. 100 × 100 at ratio 2 becomes 200 × 100. Testing h first avoids a
  // division by zero.
  const bool wide = h > 0 && w / h >= q;
  const double targetW = wide ? w : h * q;
  const double targetH = wide ? w / q : h;
  // The photo's size caps the growth, so the ratio may not be reached: in a photo 150 wide, that
  // 200 becomes 150.
  const double tw = ogpBound(std::round(targetW), w, width);
  const double th = ogpBound(std::round(targetH), h, height);
  // Centred on the old rectangle, then slid inside: x 300 moves to 250, but x 20 would give -30
  // and stops at 0, off centre.
  const double x = ogpBound(rect.x + w / 2 - tw / 2, 0, std::max(width - tw, 0.0));
  const double y = ogpBound(rect.y + h / 2 - th / 2, 0, std::max(height - th, 0.0));
  return ogpSnapRectInBounds({x, y, tw, th}, width, height);
}
