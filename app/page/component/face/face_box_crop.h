// The arithmetic of a live face avatar: the square around the head cut from the photo (by the eye
// distance when the eyes and the nose are known, else by the face box), the decode width snapped to a few
// shared sizes so that avatars of one photo reuse one decoded image, and where the decoded photo lands in
// the avatar.
#pragma once

#include <QRectF>
#include <optional>

#include "app_export.h"
#include "data/face/face_model.h"

// A square in photo pixels: [left, left + side] × [top, top + side].
struct FaceCropSquare {
  double left = 0;
  double top = 0;
  double side = 0;

  bool operator==(const FaceCropSquare&) const = default;
};

// The head square of `face` on a photo of imageWidth × imageHeight; it lies inside the photo.
APP_EXPORT FaceCropSquare computeIdPhotoCropSquareLogical(const FaceModel& face, double imageWidth, double imageHeight);

// The decode width for a wanted width: the first of the shared tiers that is at least the wanted width,
// never more than the photo's width.
APP_EXPORT int snapDecodeWidthForImageCacheShareTier(int width, int imageWidth);

// How an avatar of `size` logical pixels shows its photo.
struct FaceBoxAvatarPlan {
  FaceCropSquare crop;
  int decodeWidth = 0;
  int decodeHeight = 0;
  // The decoded photo's rectangle in avatar coordinates: the crop square fills 0..size exactly.
  QRectF imageRect;
};

// None when the avatar shows its placeholder (no photo path, unknown size, an empty box or crop).
APP_EXPORT std::optional<FaceBoxAvatarPlan> planFaceBoxAvatar(const FaceModel& face, int imageWidth, int imageHeight,
                                                              double size, int minDecodeWidth, double devicePixelRatio);
