/*
 * Finds a pose for each face in a photo and words a notice about the people without one. Each face
 * gives a box that is cropped out and passed to the pose model; the keypoints are moved back into
 * photo pixels and kept when they form a torso under that face. A face without such a torso still
 * gets an entry, so results line up with the faces by index, and the notice is built from those
 * gaps.
 */
#include "portrait_retouching/body_reshaping/person_poses.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "image/image_crop.h"
#include "portrait_retouching/body_reshaping/body_pose_detection.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {

namespace {

constexpr float kBodyBoxHalfWidthInFaces = 3.0f;
constexpr float kBodyBoxAboveInFaces = 0.5f;
constexpr float kBodyBoxBelowInFaces = 8.0f;

FacePoint midpoint(const BodyPose& pose, std::size_t a, std::size_t b) {
  return {(pose.keypoints[a].x + pose.keypoints[b].x) / 2.0f, (pose.keypoints[a].y + pose.keypoints[b].y) / 2.0f};
}

// The model places keypoints it does not see beyond the crop's edge; a hip outside the photo is a guess.
bool inside(FacePoint p, uint32_t width, uint32_t height) {
  return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(width) && p.y < static_cast<float>(height);
}

// The offset is the crop's corner, which body_box_of_face rounds to whole pixels, so crop and
// photo coordinates differ by exactly this shift.
BodyPose moved_by(BodyPose pose, float dx, float dy) {
  for (FacePoint& point : pose.keypoints) point = {point.x + dx, point.y + dy};
  return pose;
}

}  // namespace

// The lower reach counts from the face's top edge. In a 1000 × 1500 photo a 100 × 120 face at
// (450, 200) gives columns 200 to 800 and rows 140 to 1160.
FaceBox body_box_of_face(const FaceBox& face, uint32_t width, uint32_t height) {
  const float centre_x = face.x + face.width / 2.0f;
  const float left = std::max(centre_x - kBodyBoxHalfWidthInFaces * face.width, 0.0f);
  const float right = std::min(centre_x + kBodyBoxHalfWidthInFaces * face.width, static_cast<float>(width));
  const float top = std::max(face.y - kBodyBoxAboveInFaces * face.height, 0.0f);
  const float bottom = std::min(face.y + kBodyBoxBelowInFaces * face.height, static_cast<float>(height));
  // Written as negations so that NaN edges give the empty box too.
  if (!(right > left) || !(bottom > top)) return {};
  // Rounding outwards keeps partly covered pixels and cannot leave the photo, whose edges are
  // whole numbers.
  return {std::floor(left), std::floor(top), std::ceil(right) - std::floor(left), std::ceil(bottom) - std::floor(top)};
}

bool torso_under_face(const BodyPose& pose, const FaceBox& face, uint32_t width, uint32_t height) {
  // Shoulders are 5 and 6, hips 11 and 12; all four must be usable before their midpoints mean
  // anything.
  for (std::size_t k : {5, 6, 11, 12})
    if (!keypoint_usable(pose, k)) return false;
  const FacePoint shoulders = midpoint(pose, 5, 6);
  const FacePoint hips = midpoint(pose, 11, 12);
  const float face_centre_x = face.x + face.width / 2.0f;
  const float face_centre_y = face.y + face.height / 2.0f;
  // For a 100 × 120 face centred on column 500, the shoulders' middle must lie between columns 350
  // and 650 and the hips more than 60 px below it.
  return shoulders.y > face_centre_y && std::abs(shoulders.x - face_centre_x) <= 1.5f * face.width &&
         hips.y > shoulders.y + 0.5f * face.height && inside(pose.keypoints[11], width, height) &&
         inside(pose.keypoints[12], width, height);
}

std::expected<std::vector<PersonPose>, EngineError> detect_person_poses(const Rgb8Image& image,
                                                                         std::span<const FaceBox> faces,
                                                                         const RtmposeModel& model) {
  std::vector<PersonPose> persons;
  persons.reserve(faces.size());
  for (const FaceBox& face : faces) {
    PersonPose person{face, std::nullopt};
    const FaceBox box = body_box_of_face(face, image.width, image.height);
    // An empty box skips the model, and the person is still added, without a pose.
    if (box.width >= 1.0f && box.height >= 1.0f) {
      const Rgb8Image crop = crop_rgb8(image, saturating_u32(box.x), saturating_u32(box.y),
                                       saturating_u32(box.width), saturating_u32(box.height));
      auto pose = detect_body_pose(crop, model);
      // One failed run discards the poses already found; a crop without a torso is not a failure.
      if (!pose) return std::unexpected(std::move(pose.error()));
      // The move comes before the check because the face box and the photo's bounds are in photo
      // pixels.
      const BodyPose placed = moved_by(*pose, box.x, box.y);
      if (torso_under_face(placed, face, image.width, image.height)) person.pose = placed;
    }
    persons.push_back(person);
  }
  return persons;
}

std::string skipped_persons_notice(std::span<const PersonPose> persons) {
  std::vector<std::size_t> order(persons.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indices, leaving the persons as they are; equal centres keep their input order. With
  // centres at 700, 200 and 450 and no pose for the first, the notice names person 3.
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return persons[i].face.x + persons[i].face.width / 2.0f; });
  std::vector<std::string> skipped;
  for (std::size_t rank = 0; rank < order.size(); ++rank)
    if (!persons[order[rank]].pose) skipped.push_back(fmt::format("{}", rank + 1));
  // Also covers an empty list, which would otherwise match the next test and report zero people.
  if (skipped.empty()) return {};
  if (skipped.size() == persons.size()) return fmt::format("照片中 {} 人均未识别到完整的肩部和胯部，身体塑形不生效", persons.size());
  return fmt::format("从左数第 {} 人未识别到完整的肩部和胯部，身体塑形对其不生效", fmt::join(skipped, "、"));
}

}  // namespace engine
