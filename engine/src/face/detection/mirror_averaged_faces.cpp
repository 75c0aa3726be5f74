/*
 * Averages two detector passes over one letterboxed input, the second on the same tensor with its
 * image columns reversed. The mirror detections are first brought back into the photo's own
 * orientation, then paired with the first pass's faces by box overlap, and each pair is blended.
 * The first pass decides which faces exist: a face seen only in the mirror is dropped.
 */
#include "face/detection/mirror_averaged_faces.h"

#include <algorithm>
#include <memory>

#include "face/detection/face_box_filters.h"

namespace engine {
namespace {

constexpr float kMinMirrorOverlap = 0.5f;

FacePoint mirrored_point(FacePoint p, float width) { return {width - p.x, p.y}; }

FacePoint mean(FacePoint a, FacePoint b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// The optional dense points are not averaged; those of the first argument, the face of the
// unmirrored pass, are kept.
FaceLandmark mean(const FaceLandmark& a, const FaceLandmark& b) {
  return {mean(a.left_eye, b.left_eye), mean(a.right_eye, b.right_eye), mean(a.nose, b.nose),
          mean(a.left_mouth, b.left_mouth), mean(a.right_mouth, b.right_mouth), a.points};
}

FaceBox mean(const FaceBox& a, const FaceBox& b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.width + b.width) * 0.5f, (a.height + b.height) * 0.5f};
}

}  // namespace

LetterboxedInput mirrored_letterboxed_input(const LetterboxedInput& input) {
  const size_t side = kScrfdInputSide;
  // The input's tensor is shared and const, so the reversal works on a copy, which fills every
  // float of the uninitialised buffer.
  auto tensor = std::make_shared_for_overwrite<float[]>(kLetterboxTensorSize);
  std::copy_n(input.tensor.get(), kLetterboxTensorSize, tensor.get());
  const LetterboxGeometry& g = input.geometry;
  const size_t first = std::min<size_t>(g.pad_x, side);
  const size_t last = std::min<size_t>(first + g.new_width, side);
  for (size_t row = 0; row < 3 * side; ++row) {
    float* values = tensor.get() + row * side;
    // Reversing in place keeps pad_x valid even when the padding is uneven: with new_width 427 the
    // image stays in columns 106 to 532, so the same geometry maps the detections back.
    std::reverse(values + first, values + last);
  }
  return LetterboxedInput{std::move(tensor), g, input.width, input.height};
}

DetectedFace mirrored_face(const DetectedFace& face, uint32_t width) {
  const auto w = static_cast<float>(width);
  DetectedFace mirror = face;
  // The old right edge becomes the new left one: in a width of 100, x 10 with width 30 gives 60.
  mirror.box.x = w - face.box.x - face.box.width;
  if (face.landmarks) {
    const FaceLandmark& p = *face.landmarks;
    mirror.landmarks = FaceLandmark{mirrored_point(p.right_eye, w), mirrored_point(p.left_eye, w),
                                    mirrored_point(p.nose, w),      mirrored_point(p.right_mouth, w),
                                    mirrored_point(p.left_mouth, w), std::nullopt};
  }
  return mirror;
}

std::vector<DetectedFace> average_with_mirror_faces(std::vector<DetectedFace> faces,
                                                    const std::vector<DetectedFace>& mirror_faces, uint32_t width) {
  std::vector<DetectedFace> back;
  back.reserve(mirror_faces.size());
  for (const DetectedFace& face : mirror_faces) back.push_back(mirrored_face(face, width));
  std::vector<bool> taken(back.size(), false);
  // Matching is greedy in the order of the faces, so an earlier face takes a contested mirror
  // detection.
  for (DetectedFace& face : faces) {
    float best_overlap = kMinMirrorOverlap;
    std::optional<size_t> best;
    for (size_t m = 0; m < back.size(); ++m) {
      const float overlap = face_box_iou(face.box, back[m].box);
      // An overlap of exactly one half counts, and on a tie the later detection wins.
      if (!taken[m] && overlap >= best_overlap) {
        best_overlap = overlap;
        best = m;
      }
    }
    // Skipping here leaves the mirror detection untaken, so a later face can still use it.
    if (!best || (back[*best].landmarks.has_value() != face.landmarks.has_value())) continue;
    taken[*best] = true;
    const DetectedFace& match = back[*best];
    face.box = mean(face.box, match.box);
    // Averaged scores can leave the list out of descending order: 0.9 with 0.5 falls to 0.7, below
    // a following 0.8 with 0.8.
    face.score = (face.score + match.score) * 0.5f;
    if (face.landmarks) face.landmarks = mean(*face.landmarks, *match.landmarks);
  }
  return faces;
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once_mirror_averaged_rgb8(const SlotModel& model,
                                                                                             const Rgb8Image& image,
                                                                                             float threshold) {
  auto input = letterbox_as_rgba_f32(image);
  if (!input) return std::unexpected(std::move(input.error()));
  auto faces = detect_in_letterboxed(model, *input, threshold);
  if (!faces) return faces;
  auto mirror_faces = detect_in_letterboxed(model, mirrored_letterboxed_input(*input), threshold);
  if (!mirror_faces) return mirror_faces;
  return average_with_mirror_faces(std::move(*faces), *mirror_faces, image.width);
}

}  // namespace engine
