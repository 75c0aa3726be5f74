/*
 * Gives each face of a whole-photo detection a second detection at close range and sorts the faces
 * by the result. A face's square is placed and cut out of the photo, the face's box is carried
 * into that square's pixels, and the detector runs on the square and on its mirror image. The mean
 * of the two best overlapping scores then decides in judge_whole_pass_faces. Both photo types
 * share this path through templates, with small overloads for the steps that differ. Looks may run
 * in parallel, but judging starts after all of them and follows the faces' order.
 */
#include "face/detection/whole_pass_confirmation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "face/detection/face_box_filters.h"
#include "face/detection/large_photo_windows.h"
#include "face/detection/letterboxed_input.h"
#include "face/detection/mirror_averaged_faces.h"

namespace engine {
namespace {

// Detections under this score cannot change whether a face is kept.
constexpr float kSecondLookFloor = 0.05f;

// Detections elsewhere in the square are ignored however high they score, so a neighbouring person
// cannot vouch for this face. With no overlapping detection the result is 0, which pulls the mean
// down instead of failing the look.
float best_score_on(const FaceBox& face, const std::vector<DetectedFace>& found) {
  float best = 0;
  for (const DetectedFace& d : found) {
    if (face_box_iou(d.box, face) > kSecondLookOverlap) best = std::max(best, d.score);
  }
  return best;
}

// The second look in the square cut out and scaled to kRoiSide, the face given in its pixels.
std::expected<float, EngineError> look_in_square(const SlotModel& detector, const Rgb8Image& square,
                                                 const FaceBox& face) {
  // Both detections use this one letterboxed input, the second after mirroring it, so the photo is
  // cropped and scaled once per face.
  const auto input = letterbox_as_rgba_f32(square);
  if (!input) return std::unexpected(input.error());
  const auto in_square = detect_in_face_square(detector, *input, kSecondLookFloor);
  if (!in_square) return std::unexpected(in_square.error());
  const auto in_mirror = detect_in_face_square(detector, mirrored_letterboxed_input(*input), kSecondLookFloor);
  if (!in_mirror) return std::unexpected(in_mirror.error());
  // The detections in the mirror stay in mirrored pixels; second_look_score mirrors the face's box
  // to meet them, which is why it needs the square's width.
  return second_look_score(face, *in_square, *in_mirror, square.width);
}

Rgb8Image as_rgb8(Rgb8Image&& square) { return std::move(square); }
// Conversion to 8 bits happens after the crop, so only the small square is converted and not the
// whole photo.
Rgb8Image as_rgb8(DecodedImage&& square) { return to_rgb8(std::move(square)); }

std::expected<Rgb8Image, EngineError> square_of(const Rgb8Image& photo, SquareRegion region) {
  return crop_square_to_1024_rgb8(photo, region);
}
std::expected<DecodedImage, EngineError> square_of(const DecodedImage& photo, SquareRegion region) {
  return crop_square_to_1024(photo, region);
}

// The same region must serve the crop and the mapping of the face's box. With two different
// regions the box would lie beside the face in the square, and its detections would miss the
// overlap bound.
template <class Photo>
std::expected<float, EngineError> second_look_of(const SlotModel& detector, const Photo& photo,
                                                 const DetectedFace& face) {
  const SquareRegion region = second_look_square(photo.width, photo.height, face.box);
  auto square = square_of(photo, region);
  if (!square) return std::unexpected(std::move(square.error()));
  return look_in_square(detector, as_rgb8(std::move(*square)), face_into_roi_1024(face, region).box);
}

template <class Photo>
std::expected<WholePassCheck, EngineError> check_of(const DetectorSessionPool& sessions, const SlotModel& detector,
                                                    const Photo& photo, std::vector<DetectedFace> faces) {
  // The looks are independent: side by side on the pool's sessions, judged below in the faces' order.
  std::vector<std::optional<std::expected<float, EngineError>>> scores(faces.size());
  // Each look writes only its own slot and reads `faces` without changing it, so the looks need no
  // lock. `faces` may be moved from only after this call. An empty optional marks a look not yet
  // run, where a default expected would pass for a score of 0.
  run_on_pool_or(sessions, detector, faces.size(), [&](size_t i, const SlotModel& session) {
    scores[i] = second_look_of(session, photo, faces[i]);
  });
  std::vector<std::expected<float, EngineError>> looks;
  looks.reserve(scores.size());
  // Relies on every index having been run, since each optional is dereferenced unchecked.
  for (auto& score : scores) looks.push_back(std::move(*score));
  return judge_whole_pass_faces(std::move(faces), looks);
}

}  // namespace

// A 90 × 180 box at (100, 1000) in a 4000 × 3000 photo wants a side of 180 / 0.45 = 400. Its
// centre is (145, 1090), so the start would be (-55, 890) and is pushed to (0, 890).
SquareRegion second_look_square(uint32_t width, uint32_t height, const FaceBox& box) {
  const uint32_t shorter = std::max(std::min(width, height), 1u);
  const float wanted = std::max(box.width, box.height) / kSecondLookFaceShare;
  const auto side = static_cast<uint32_t>(std::clamp(std::lround(wanted), 1l, static_cast<long>(shorter)));
  const auto start = [side](float centre, uint32_t length) {
    // The subtraction is unsigned, so it is guarded: a photo side of 0 still gets a square of 1,
    // and the room is then 0 instead of wrapping round.
    const float room = static_cast<float>(length > side ? length - side : 0);
    return static_cast<uint32_t>(std::clamp(std::lround(centre - static_cast<float>(side) / 2), 0l,
                                            static_cast<long>(room)));
  };
  return {start(box.x + box.width / 2, width), start(box.y + box.height / 2, height), side};
}

float second_look_score(const FaceBox& face, const std::vector<DetectedFace>& in_square,
                        const std::vector<DetectedFace>& in_mirror, uint32_t side) {
  // In a square 1024 wide, a face at x 300 and 400 wide has its mirror image at 1024 - 300 - 400 =
  // 324; y and the size stay.
  const FaceBox mirror{static_cast<float>(side) - face.x - face.width, face.y, face.width, face.height};
  // Scores of 0.90 and 0.50 give 0.70, under the 0.74 bound, so one sure look does not carry a
  // weak one.
  return (best_score_on(face, in_square) + best_score_on(mirror, in_mirror)) / 2;
}

std::expected<float, EngineError> whole_pass_second_look(const SlotModel& detector, const Rgb8Image& photo,
                                                         const DetectedFace& face) {
  return second_look_of(detector, photo, face);
}

std::expected<float, EngineError> whole_pass_second_look(const SlotModel& detector, const DecodedImage& photo,
                                                         const DetectedFace& face) {
  return second_look_of(detector, photo, face);
}

std::expected<WholePassCheck, EngineError> judge_whole_pass_faces(
    std::vector<DetectedFace> faces, const std::vector<std::expected<float, EngineError>>& looks) {
  // The loop indexes both lists with one counter, so unequal lengths are refused first. Two empty
  // lists pass and give an empty check.
  if (looks.size() != faces.size()) {
    return std::unexpected(
        EngineError{fmt::format("整图人脸复核结果数 {} 与人脸数 {} 不符", looks.size(), faces.size()), {}});
  }
  WholePassCheck check;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!looks[i]) return std::unexpected(looks[i].error());
    // A score exactly at the bound keeps the face.
    if (*looks[i] >= kWholePassFaceConfirmScore) {
      check.confirmed.push_back(std::move(faces[i]));
    } else {
      check.dropped.push_back(faces[i].box);
    }
  }
  return check;
}

// `window_face` must be in the same pixels as the faces that were judged. With nothing dropped the
// answer is false.
bool WholePassCheck::drops(const FaceBox& window_face) const {
  return std::ranges::any_of(dropped,
                             [&](const FaceBox& box) { return face_box_iou(box, window_face) > kWindowMergeIou; });
}

std::expected<WholePassCheck, EngineError> check_whole_pass_faces(const SlotModel& detector, const Rgb8Image& photo,
                                                                  std::vector<DetectedFace> faces,
                                                                  const DetectorSessionPool& sessions) {
  return check_of(sessions, detector, photo, std::move(faces));
}

std::expected<WholePassCheck, EngineError> check_whole_pass_faces(const SlotModel& detector,
                                                                  const DecodedImage& photo,
                                                                  std::vector<DetectedFace> faces,
                                                                  const DetectorSessionPool& sessions) {
  return check_of(sessions, detector, photo, std::move(faces));
}

}  // namespace engine
