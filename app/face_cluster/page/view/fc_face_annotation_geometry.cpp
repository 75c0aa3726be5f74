/*
 * Works out where face frames go on a scaled photo and paints them. Sizes pass through three
 * spaces: recorded pixels, decoded pixels and the display area. The painter asks the layout for
 * each face's frame and picks its colour by the highlighted cluster; whole-photo faces must be
 * filtered out beforehand.
 */
#include "face_cluster/page/view/fc_face_annotation_geometry.h"

#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

#include "page/component/common/image_fit.h"

namespace {

bool positive(QSizeF size) { return size.width() > 0 && size.height() > 0; }

}  // namespace

// Scales down to the decode width but never up: 4000 x 3000 at 1000 gives 1000 x 750, while 800 x
// 600 stays. Missing or non-positive dimensions give an empty size.
QSize fcDecodedImageLayoutSize(std::optional<std::int64_t> width, std::optional<std::int64_t> height, int decodeWidth) {
  if (!width || !height || *width <= 0 || *height <= 0) return {0, 0};
  if (*width <= decodeWidth) return {static_cast<int>(*width), static_cast<int>(*height)};
  const double scaledHeight = static_cast<double>(*height) * decodeWidth / static_cast<double>(*width);
  return {decodeWidth, static_cast<int>(std::lround(scaledHeight))};
}

// Shrinks by one factor for both sides, so the proportions hold: 400 x 200 within 300 x 300 takes
// 0.75 and becomes 300 x 150. The factor starts at 1, so nothing is enlarged, and an infinite
// limit does not count.
QSizeF fcDisplaySizeRespectingConstraints(QSizeF limits, double wantedWidth, double wantedHeight) {
  if (wantedWidth <= 0 || wantedHeight <= 0) return {wantedWidth, wantedHeight};
  double factor = 1;
  if (std::isfinite(limits.width())) factor = std::min(factor, limits.width() / wantedWidth);
  if (std::isfinite(limits.height())) factor = std::min(factor, limits.height() / wantedHeight);
  return {wantedWidth * factor, wantedHeight * factor};
}

// A face counts as the whole photo only if it has neither a confidence nor a single landmark
// value.
bool fcIsWholePhotoFace(const FaceModel& face) {
  const auto& points = face.landmarks.values;
  return !face.confidence &&
         std::none_of(points.begin(), points.end(), [](const auto& value) { return value.has_value(); });
}

std::vector<FaceModel> fcFramedFaces(std::vector<FaceModel> faces) {
  std::erase_if(faces, &fcIsWholePhotoFace);
  return faces;
}

bool fcFaceFrameHighlighted(const FaceModel& face, std::optional<std::int64_t> highlightClusterId) {
  // Without a highlighted person, the faces that belong to no cluster are the highlighted ones.
  if (!highlightClusterId) return !face.clusterId.has_value();
  return face.clusterId == highlightClusterId;
}

// The result is relative to the display area's top left corner. With 4000 recorded, 1000 decoded
// and 500 destination pixels across, a side of 160 becomes 160 * 0.25 * 0.5 = 20.
std::optional<QRectF> FcFaceAnnotationLayout::faceFrame(const FaceModel& face) const {
  // These sizes are divisors below, so an empty one gives no frame.
  if (!positive(imageSize) || !positive(decodedSize) || !positive(displaySize)) return std::nullopt;
  const QRectF destination = fittedRect(decodedSize, QRectF(QPointF(0, 0), displaySize), ImageFit::Contain);
  if (!positive(destination.size())) return std::nullopt;
  // A square around the face's centre, in recorded pixels.
  const double side = std::max(face.width, face.height) + kFcFaceFrameMargin;
  const double left = face.x + face.width / 2 - side / 2;
  const double top = face.y + face.height / 2 - side / 2;
  // Recorded pixels to decoded pixels, then decoded pixels onto the destination.
  const double toDecodedX = decodedSize.width() / imageSize.width();
  const double toDecodedY = decodedSize.height() / imageSize.height();
  const double toDestX = destination.width() / decodedSize.width();
  const double toDestY = destination.height() / decodedSize.height();
  return QRectF(destination.left() + left * toDecodedX * toDestX, destination.top() + top * toDecodedY * toDestY,
                side * toDecodedX * toDestX, side * toDecodedY * toDestY);
}

void paintFcFaceAnnotations(QPainter& painter, const std::vector<FaceModel>& faces,
                            const FcFaceAnnotationLayout& layout, std::optional<std::int64_t> highlightClusterId) {
  if (faces.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  for (const FaceModel& face : faces) {
    const std::optional<QRectF> frame = layout.faceFrame(face);
    // One face without a frame is skipped and the others are still drawn.
    if (!frame) continue;
    const QColor colour =
        fcFaceFrameHighlighted(face, highlightClusterId) ? QColor::fromRgba(kFcFaceFrameAccent) : QColor(Qt::white);
    painter.setPen(QPen(colour, 2));
    painter.drawRoundedRect(*frame, 4, 4);
  }
  painter.restore();
}
