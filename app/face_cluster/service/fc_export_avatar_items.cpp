/*
 * Turns a stored face into the records that the engine's avatar calls take, narrowing its
 * coordinates from double to float on the way. The box and the landmarks are converted separately,
 * and the batch item is put together from those same two results, so a face gives equal
 * coordinates whichever form is asked for. Nothing is clamped or checked against the photo's size.
 */
#include "face_cluster/service/fc_export_avatar_items.h"

#include <optional>

namespace {

// An absent coordinate stays absent; turning it into 0 would make it look like a real point on the
// photo's edge.
std::optional<float> asFloat(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return static_cast<float>(*value);
}

}  // namespace

bridge::FaceBox fcAvatarBox(const FaceModel& face) {
  return {static_cast<float>(face.x), static_cast<float>(face.y), static_cast<float>(face.width),
          static_cast<float>(face.height)};
}

FaceAvatarLandmarks fcAvatarLandmarks(const FaceModel& face) {
  const FaceLandmarks& points = face.landmarks;
  return {.leftEyeX = asFloat(points.leftEyeX()),
          .leftEyeY = asFloat(points.leftEyeY()),
          .rightEyeX = asFloat(points.rightEyeX()),
          .rightEyeY = asFloat(points.rightEyeY()),
          .noseX = asFloat(points.noseX()),
          .noseY = asFloat(points.noseY()),
          .leftMouthX = asFloat(points.leftMouthX()),
          .leftMouthY = asFloat(points.leftMouthY()),
          .rightMouthX = asFloat(points.rightMouthX()),
          .rightMouthY = asFloat(points.rightMouthY())};
}

bridge::FaceAvatarBatchItem fcAvatarBatchItem(const FaceModel& face, std::uint32_t outputSize) {
  const bridge::FaceBox box = fcAvatarBox(face);
  const FaceAvatarLandmarks points = fcAvatarLandmarks(face);
  bridge::FaceAvatarBatchItem item;
  // A face without its photo yields an item with an empty path, not a null dereference.
  item.image_path = face.image ? face.image->path.toStdString() : std::string();
  item.x = box.x;
  item.y = box.y;
  item.width = box.width;
  item.height = box.height;
  item.left_eye_x = points.leftEyeX;
  item.left_eye_y = points.leftEyeY;
  item.right_eye_x = points.rightEyeX;
  item.right_eye_y = points.rightEyeY;
  item.nose_x = points.noseX;
  item.nose_y = points.noseY;
  item.left_mouth_x = points.leftMouthX;
  item.left_mouth_y = points.leftMouthY;
  item.right_mouth_x = points.rightMouthX;
  item.right_mouth_y = points.rightMouthY;
  item.output_size = outputSize;
  return item;
}
