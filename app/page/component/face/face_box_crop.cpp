#include "page/component/face/face_box_crop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int kMaxDecodeWidth = 8192;
constexpr std::array<int, 11> kDecodeTiers{256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192};
constexpr double kMinPixelRatio = 1.5;
constexpr double kDecodeMargin = 1.45;

// min and max that carry a NaN through instead of picking the other side.
double minOf(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  return std::min(a, b);
}
double maxOf(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  return std::max(a, b);
}

// Places a square of `side` centred at (cx, cy) inside the photo and returns what is left of it.
FaceCropSquare fitSquare(double cx, double cy, double side, double imageWidth, double imageHeight) {
  const double left = maxOf(cx - side / 2, 0);
  const double right = minOf(left + side, imageWidth);
  const double top = maxOf(cy - side / 2, 0);
  const double bottom = minOf(top + side, imageHeight);
  return {left, top, minOf(right - left, bottom - top)};
}

std::optional<FaceCropSquare> landmarkSquare(const FaceLandmarks& marks, double imageWidth, double imageHeight) {
  if (!marks.leftEyeX() || !marks.leftEyeY() || !marks.rightEyeX() || !marks.rightEyeY() || !marks.noseX() ||
      !marks.noseY())
    return std::nullopt;
  const double eyeDistance = std::hypot(*marks.rightEyeX() - *marks.leftEyeX(), *marks.rightEyeY() - *marks.leftEyeY());
  const bool hasMouth = marks.leftMouthX() && marks.leftMouthY() && marks.rightMouthX() && marks.rightMouthY();
  const double mouthLine =
      hasMouth ? (*marks.leftMouthY() + *marks.rightMouthY()) / 2 : *marks.noseY() + 0.35 * eyeDistance;
  const double eyeX = (*marks.leftEyeX() + *marks.rightEyeX()) / 2;
  const double eyeY = (*marks.leftEyeY() + *marks.rightEyeY()) / 2;
  const double top = maxOf(eyeY - 2.5 * eyeDistance, 0);
  const double bottom = minOf(mouthLine + 1.5 * eyeDistance, imageHeight);
  const double left = maxOf(eyeX - 2 * eyeDistance, 0);
  const double right = minOf(eyeX + 2 * eyeDistance, imageWidth);
  const double firstSide = maxOf(right - left, bottom - top);
  const double centreY = (top + bottom) / 2;
  const FaceCropSquare first = fitSquare(eyeX, centreY, firstSide, imageWidth, imageHeight);
  return fitSquare(eyeX, centreY, first.side, imageWidth, imageHeight);
}

FaceCropSquare boxSquare(const FaceModel& face, double imageWidth, double imageHeight) {
  const double unit = maxOf(face.width, face.height) / 1.3;
  const double centreX = face.x + face.width / 2;
  const double top = maxOf(face.y + 0.4 * face.height - 2.5 * unit, 0);
  const double bottom = minOf(face.y + 0.7 * face.height + 1.5 * unit, imageHeight);
  const double left = maxOf(centreX - 2 * unit, 0);
  const double right = minOf(centreX + 2 * unit, imageWidth);
  return fitSquare(centreX, (top + bottom) / 2, maxOf(right - left, bottom - top), imageWidth, imageHeight);
}

// The face box's own square, as large as the photo allows, centred on the box where it fits.
FaceCropSquare fallbackSquare(const FaceModel& face, double imageWidth, double imageHeight) {
  const double side = minOf(maxOf(face.width, face.height), minOf(imageWidth, imageHeight));
  const auto keepInside = [side](double centre, double extent) {
    return maxOf(side / 2, minOf(centre, extent - side / 2));
  };
  const double centreX = keepInside(face.x + face.width / 2, imageWidth);
  const double centreY = keepInside(face.y + face.height / 2, imageHeight);
  return {centreX - side / 2, centreY - side / 2, side};
}

}  // namespace

FaceCropSquare computeIdPhotoCropSquareLogical(const FaceModel& face, double imageWidth, double imageHeight) {
  const FaceCropSquare square =
      landmarkSquare(face.landmarks, imageWidth, imageHeight).value_or(boxSquare(face, imageWidth, imageHeight));
  if (square.side > 0 && std::isfinite(square.side)) return square;
  return fallbackSquare(face, imageWidth, imageHeight);
}

int snapDecodeWidthForImageCacheShareTier(int width, int imageWidth) {
  const int wanted = std::max(1, std::min(width, std::min(imageWidth, kMaxDecodeWidth)));
  for (const int tier : kDecodeTiers) {
    if (tier >= wanted) return std::min(tier, imageWidth);
  }
  return wanted;
}

std::optional<FaceBoxAvatarPlan> planFaceBoxAvatar(const FaceModel& face, int imageWidth, int imageHeight, double size,
                                                   int minDecodeWidth, double devicePixelRatio) {
  if (!face.image || face.image->path.isEmpty() || imageWidth <= 0 || imageHeight <= 0) return std::nullopt;
  if (face.width <= 0 || face.height <= 0) return std::nullopt;
  const FaceCropSquare crop = computeIdPhotoCropSquareLogical(face, imageWidth, imageHeight);
  const double needed =
      std::ceil(std::max(devicePixelRatio, kMinPixelRatio) * size * imageWidth / crop.side * kDecodeMargin);
  // A crop of no size asks for an endless width: the cap holds it.
  const double target = std::min(std::max(static_cast<double>(minDecodeWidth), needed), double{kMaxDecodeWidth});
  const int decodeWidth = snapDecodeWidthForImageCacheShareTier(
      std::max(static_cast<int>(std::min<double>(imageWidth, target)), 1), imageWidth);
  const int decodeHeight =
      std::max(static_cast<int>(std::lround(static_cast<double>(imageHeight) * decodeWidth / imageWidth)), 1);
  const double k = static_cast<double>(decodeWidth) / imageWidth;
  const double cropInDecoded = crop.side * k;
  if (!(cropInDecoded > 0) || !std::isfinite(cropInDecoded)) return std::nullopt;
  const double scale = size / cropInDecoded;
  const QRectF imageRect(-crop.left * k * scale, -crop.top * k * scale, decodeWidth * scale, decodeHeight * scale);
  return FaceBoxAvatarPlan{crop, decodeWidth, decodeHeight, imageRect};
}
