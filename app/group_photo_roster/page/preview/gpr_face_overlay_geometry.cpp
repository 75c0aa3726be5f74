/*
 * Computes sizes, places and colours for what is drawn over the group photo, without painting or
 * keeping state. Lengths are in image pixels, so overlay sizes are divided by the viewport scale
 * to look alike at different zooms, within limits. Faces with a grid row become one line per row,
 * which gprPolylinePrefix can cut to a part of its length. The photo's decode size is worked out
 * separately at the end.
 */
#include "group_photo_roster/page/preview/gpr_face_overlay_geometry.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <map>

#include "page/component/face/ogp_face_frame_geometry.h"

namespace {

// Never std::clamp: the bounds here are constants, but the value may be NaN for a broken scale.
double bounded(double value, double low, double high) { return std::min(std::max(value, low), high); }

constexpr QRgb kRowPalette[] = {0xFFFF2D55, 0xFFFF7A00, 0xFFFFE600, 0xFF39D353, 0xFF00E5CC, 0xFF2F7FFF, 0xFFD946EF};
constexpr int kRowPaletteSize = static_cast<int>(std::size(kRowPalette));

double centreX(const GprGroupFace& face) { return face.x + face.width / 2; }

}  // namespace

// Zero, negative and NaN scales all fail the comparison and become 1, so the divisions below never
// meet them.
double gprUsableViewportScale(double viewportScale) { return viewportScale > 0 ? viewportScale : 1; }

// At scale 0.5 the stroke is 2 / 0.5 = 4 and the font 22; at 0.1 the font would be 110 and stops
// at 48. The two radii follow the already bounded font size and stroke, so these must be set
// first.
GprFaceOverlayMetrics gprFaceOverlayMetrics(double viewportScale) {
  const double s = gprUsableViewportScale(viewportScale);
  GprFaceOverlayMetrics m;
  m.strokeScale = bounded(2 / s, 1, 80);
  m.fontSize = bounded(11 / s, 7, 48);
  m.labelPaddingX = bounded(5 / s, 2, 36);
  m.labelPaddingY = bounded(2.5 / s, 1, 20);
  m.labelGap = bounded(3 / s, 1, 20);
  m.textGap = bounded(6 / s, 4, 22);
  m.labelRadius = bounded(m.fontSize * 0.22, 2, 9);
  m.labelOutline = bounded(1 / s, 0.5, 6);
  m.boxRadius = bounded(2 * m.strokeScale, 2, 32);
  return m;
}

// Scale 0.5 gives 20, while scale 2 gives 5 and is raised to 6.
double gprRowLineWidth(double viewportScale) { return bounded(10 / gprUsableViewportScale(viewportScale), 6, 24); }

QRectF gprFaceSquare(const GprGroupFace& face, QSizeF imageSize) {
  return ogpCalculateFaceRectFromBox(QRectF(QPointF(0, 0), imageSize), imageSize, face.x, face.y, face.width,
                                     face.height);
}

QColor gprFaceBoxColor(bool hasIdImages, bool matched, bool hovered) {
  // Without single photos nothing can match, so matched is ignored and the box is neutral white,
  // or green under the pointer.
  if (!hasIdImages) return QColor::fromRgba(hovered ? 0xFF00E64B : 0xFFFFFFFF);
  if (matched) return QColor::fromRgba(hovered ? 0xFF8FF0B3 : 0xFF2ECC71);
  return QColor::fromRgba(hovered ? 0xFFFF8888 : 0xFFFF4444);
}

QRectF gprFaceLabelRect(QSizeF labelSize, const QRectF& faceSquare, QSizeF imageSize, double gap) {
  // A label wider than the image gets a limit of 0 and starts at the left edge. Otherwise it is
  // pushed inwards: in an image 1000 wide, a label 100 wide centred at 980 moves from 930 to 900.
  const double maxLeft = std::max(0.0, imageSize.width() - labelSize.width());
  const double left = std::min(std::max(faceSquare.center().x() - labelSize.width() / 2, 0.0), maxLeft);
  double top = faceSquare.top() - gap - labelSize.height();
  // With no room above the face the label stays at the image's top edge, even if it then covers
  // the face.
  if (top < 0) top = 0;
  return QRectF(QPointF(left, top), labelSize);
}

QColor gprRowLineColor(int rowIndex) {
  // The second remainder keeps negative indices valid: of the seven colours, -1 gives index 6, and
  // 7 wraps to 0.
  const int index = ((rowIndex % kRowPaletteSize) + kRowPaletteSize) % kRowPaletteSize;
  return QColor::fromRgba(kRowPalette[index]);
}

std::vector<GprRowLine> gprRowConnectLines(const std::vector<GprGroupFace>& faces) {
  // The ordered map yields rows by ascending number. It holds pointers into faces, which stay
  // valid for the length of this call.
  std::map<std::int64_t, std::vector<const GprGroupFace*>> rows;
  std::size_t seated = 0;
  for (const GprGroupFace& face : faces) {
    if (!face.gridRow) continue;
    rows[*face.gridRow].push_back(&face);
    ++seated;
  }
  std::vector<GprRowLine> lines;
  if (seated < 2) return lines;
  int rowIndex = 0;
  for (auto& [row, members] : rows) {
    // The colour advances before the size check, so a row with a single face uses one up without
    // drawing a line. With rows 1, 2 and 4 occupied and one face in row 2, row 4 still gets colour
    // index 2.
    const QColor color = gprRowLineColor(rowIndex++);
    if (members.size() < 2) continue;
    std::sort(members.begin(), members.end(), [](const GprGroupFace* a, const GprGroupFace* b) {
      const double ax = centreX(*a), bx = centreX(*b);
      // Equal centres are ordered by id, so the line does not depend on the order of the input.
      return ax != bx ? ax < bx : a->id < b->id;
    });
    GprRowLine line{.row = row, .color = color, .points = {}};
    for (const GprGroupFace* face : members) line.points << QPointF(centreX(*face), face->y + face->height / 2);
    lines.push_back(std::move(line));
  }
  return lines;
}

QPolygonF gprPolylinePrefix(const QPolygonF& points, double progress) {
  const double p = bounded(progress, 0, 1);
  // Written as a negation so that a NaN progress also gives an empty line.
  if (points.size() < 2 || !(p > 0)) return {};
  double total = 0;
  for (qsizetype i = 1; i < points.size(); ++i) total += QLineF(points[i - 1], points[i]).length();
  // Points that all coincide have no length to divide, so they are returned whole.
  if (p >= 1 || total <= 0) return points;
  double left = total * p;
  QPolygonF prefix{points.front()};
  for (qsizetype i = 1; i < points.size(); ++i) {
    const QLineF segment(points[i - 1], points[i]);
    // Uses up the wanted length segment by segment. For (0,0), (30,0), (30,10) and progress 0.9,
    // 36 of 40 are wanted: the first segment takes 30, and the last point lands 6 along the
    // second, at (30,6).
    if (segment.length() >= left) {
      prefix << segment.pointAt(segment.length() > 0 ? left / segment.length() : 1);
      break;
    }
    prefix << points[i];
    left -= segment.length();
  }
  return prefix;
}

QSize gprGroupPhotoDecodeSize(QSize imageSize) {
  const int w = std::max(1, imageSize.width());
  const int h = std::max(1, imageSize.height());
  const int longer = std::max(w, h);
  // Below 6000 the longer side is capped at 3000, from there on at half: 4000 × 3000 decodes as
  // 3000 × 2250, and 8000 × 6000 as 4000 × 3000. Both rules give 3000 at 6000, so there is no
  // jump.
  const int cap = longer < 6000 ? 3000 : longer / 2;
  if (longer <= cap) return QSize(w, h);
  // The shorter side keeps the proportion and is at least 1, so a very thin photo does not round
  // to an empty size.
  if (w >= h) return QSize(cap, std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * cap / w))));
  return QSize(std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * cap / h))), cap);
}
