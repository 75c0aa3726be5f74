// Whether one face of a photo has its eyes closed: context crop, alignment to a 256 × 256 frontal face,
// eye contours from the face mesh, one classifier run per eye.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "bridge/records/eye.h"
#include "face/detection/detected_face.h"
#include "face/detection/face_context_square.h"
#include "face/eyes/eye_classifier.h"
#include "face/saliency/saliency_map.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"

namespace engine {

struct FaceEyeResult {
  // Empty unless closed; then the eye on the right of the image, then the one on the left.
  std::vector<bridge::ClosedEyeRegion> closed_regions;
  // The lower of the two eyes' open probabilities; absent when either eye could not be classified.
  std::optional<float> min_open_prob;
  FaceBox bbox;
  // False when a saliency map puts the face outside the photo's main subject.
  bool on_subject = true;
  bool closed = false;
};

// Five key points placed on a box at fixed fractions: eyes, nose, mouth corners.
FaceLandmark default_keypoints_on_box(const FaceBox& box);

// Whether the map marks `point` (photo pixels of a width × height photo) as subject: a value of at least
// 0.5 there. An empty photo or map is never subject.
bool point_on_subject(const SaliencyMap& map, uint32_t width, uint32_t height, FacePoint point);

// Both eyes closed beyond the threshold, the lower open probability.
struct EyeVerdict {
  float min_open_prob = 0;
  bool closed = false;
};
EyeVerdict eye_verdict(const EyeProbabilities& first, const EyeProbabilities& second, float threshold);

struct EyeModels {
  const SlotModel& classifier;
  const SlotModel* face_mesh = nullptr;  // without it no face can be judged
};

// Never fails: a face that cannot be judged has no probability, is not closed and has no regions.
// `prepared_crops[face_index]`, when present, is used as the face's context crop. The threshold is the
// already normalised closed threshold.
FaceEyeResult classify_face_eyes(size_t face_index, const DetectedFace& face, const Rgb8Image& image,
                                 std::span<const FaceRoiCrop> prepared_crops, float threshold, uint32_t image_width,
                                 uint32_t image_height, const SaliencyMap* saliency, const EyeModels& models);

}  // namespace engine
