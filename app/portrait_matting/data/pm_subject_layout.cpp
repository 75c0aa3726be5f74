/*
 * Turns a stored offset and scale into rectangles, and pointer positions back into a scale, a
 * corner or a pixel of the person. The drawing side and the hit tests both build on
 * subjectRectInContent, so the person is found where the frame is placed. The alpha scan and the
 * foreground test share one opacity threshold, which keeps the bounds and the clickable area in
 * agreement. No state is kept between calls.
 */
#include "portrait_matting/data/pm_subject_layout.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

#include "portrait_matting/data/pm_project.h"

namespace {

constexpr double kNear = 1e-4;
constexpr double kHandleReach = 10;
constexpr int kOpaqueAlpha = 20;

// The argument order matters for a NaN: std::max returns its first argument when the comparison
// fails, so a NaN scale comes out as 0.05.
double clampScale(double scale) {
  return std::min(PortraitMattingSubjectLayout::kMaxScale, std::max(PortraitMattingSubjectLayout::kMinScale, scale));
}

}  // namespace

PortraitMattingSubjectLayout PortraitMattingSubjectLayout::of(const PmImage& image) {
  return {.offset = QPointF(image.subjectOffsetX, image.subjectOffsetY), .scale = image.subjectScale};
}

bool PortraitMattingSubjectLayout::isDefault() const {
  // Written so that a NaN fails every comparison.
  return std::abs(offset.x()) < kNear && std::abs(offset.y()) < kNear && std::abs(scale - 1) < kNear;
}

PortraitMattingSubjectLayout PortraitMattingSubjectLayout::clamped() const {
  return {.offset = offset, .scale = clampScale(scale)};
}

// Scaling happens around the centre, so a change of scale alone does not move the person. Content
// of 400 × 300 with scale 0.5 and offset (20, 0) gives a 200 × 150 frame centred at (220, 150),
// with its top left at (120, 75).
QRectF PortraitMattingSubjectLayout::subjectRectInContent(double contentWidth, double contentHeight) const {
  const double width = contentWidth * scale;
  const double height = contentHeight * scale;
  const QPointF center(contentWidth / 2 + offset.x(), contentHeight / 2 + offset.y());
  return {center.x() - width / 2, center.y() - height / 2, width, height};
}

QRectF PortraitMattingSubjectLayout::opaqueBoundsInContent(const QRectF& boundsNorm, double contentWidth,
                                                           double contentHeight) const {
  const QRectF frame = subjectRectInContent(contentWidth, contentHeight);
  return QRectF(QPointF(frame.left() + boundsNorm.left() * frame.width(), frame.top() + boundsNorm.top() * frame.height()),
                QPointF(frame.left() + boundsNorm.right() * frame.width(),
                        frame.top() + boundsNorm.bottom() * frame.height()));
}

QRectF computeOpaqueBoundsNorm(const QByteArray& rgba, int width, int height) {
  // The cast widens the product before multiplying, so large sizes do not overflow int.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<qsizetype>(width) * height * 4) return kPmUnitBounds;
  // The minima start past the last pixel and the maxima before the first; a maxX still at -1 after
  // the scan means no pixel was opaque enough.
  int minX = width, minY = height, maxX = -1, maxY = -1;
  const auto* pixels = reinterpret_cast<const unsigned char*>(rgba.constData());
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = pixels + static_cast<qsizetype>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      if (row[x * 4 + 3] < kOpaqueAlpha) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return kPmUnitBounds;
  // The + 1 takes in the whole last pixel: one opaque pixel at x = 3 in a width of 10 spans 0.3 to
  // 0.4 instead of having no width.
  return QRectF(QPointF(double(minX) / width, double(minY) / height),
                QPointF(double(maxX + 1) / width, double(maxY + 1) / height));
}

double exportOffsetFromPreview(double offset, double targetSize, double previewSize) {
  return previewSize > 0 ? offset * targetSize / previewSize : offset;
}

QRectF contentRectToViewport(const QRectF& content, double scale, QPointF offset) {
  return QRectF(QPointF(content.left() * scale + offset.x(), content.top() * scale + offset.y()),
                QPointF(content.right() * scale + offset.x(), content.bottom() * scale + offset.y()));
}

PortraitMattingSubjectLayout layoutAfterScale(const PortraitMattingSubjectLayout& layout, double scale) {
  return PortraitMattingSubjectLayout{.offset = layout.offset, .scale = scale}.clamped();
}

double scaleFromCornerDrag(QPointF anchor, QPointF current, QPointF start, double startScale) {
  const double startDistance = QLineF(start, anchor).length();
  // Guards the division below. Otherwise a drag from 100 to 150 away from the anchor turns a start
  // scale of 1 into 1.5.
  if (startDistance < 0.001) return startScale;
  return clampScale(startScale * QLineF(current, anchor).length() / startDistance);
}

std::optional<int> hitTestCornerHandle(QPointF point, const QRectF& bounds) {
  const QPointF corners[] = {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()};
  // On small bounds several corners can be within reach; the lowest index wins, not the nearest
  // corner.
  for (int corner = 0; corner < 4; ++corner) {
    if (QLineF(point, corners[corner]).length() <= kHandleReach) return corner;
  }
  return std::nullopt;
}

bool hitTestForegroundAtContent(QPointF point, const PortraitMattingSubjectLayout& layout, const QByteArray& rgba,
                                int rgbaWidth, int rgbaHeight, double contentWidth, double contentHeight) {
  const QRectF frame = layout.subjectRectInContent(contentWidth, contentHeight);
  // The right and bottom edges are excluded, so a frame without width or height contains no point
  // and the divisions below never see a zero.
  const bool inside = point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() &&
                      point.y() < frame.bottom();
  if (!inside || rgbaWidth <= 0 || rgbaHeight <= 0) return false;
  // Maps the point to a buffer column: 50 into a frame 200 wide, with 800 columns, is column 200.
  // The limits catch rounding at the edges.
  const int x = std::min(rgbaWidth - 1, std::max(0, int(std::floor((point.x() - frame.left()) / frame.width() * rgbaWidth))));
  const int y =
      std::min(rgbaHeight - 1, std::max(0, int(std::floor((point.y() - frame.top()) / frame.height() * rgbaHeight))));
  const qsizetype index = (static_cast<qsizetype>(y) * rgbaWidth + x) * 4 + 3;
  if (index >= rgba.size()) return false;
  return static_cast<unsigned char>(rgba[index]) >= kOpaqueAlpha;
}

bridge::SubjectPlacement pmSubjectPlacement(const PortraitMattingSubjectLayout& layout, double targetWidth,
                                            double targetHeight, double previewWidth, double previewHeight) {
  bridge::SubjectPlacement placement;
  // A layout that is only nearly default also leaves the placement as constructed, so tiny
  // leftovers of a drag are ignored.
  if (layout.isDefault()) return placement;
  placement.offset_x = static_cast<float>(exportOffsetFromPreview(layout.offset.x(), targetWidth, previewWidth));
  placement.offset_y = static_cast<float>(exportOffsetFromPreview(layout.offset.y(), targetHeight, previewHeight));
  placement.scale = static_cast<float>(layout.scale);
  return placement;
}
