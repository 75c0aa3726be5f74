// Body poses of a photo with several people: a body box below each face, the pose model run on that crop
// alone, and a check that the pose found there is the torso under that face. The pose model on a whole group
// photo finds one body at most, often made of several people's limbs.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "portrait_retouching/body_reshaping/body_pose.h"
#include "runtime/engine_error.h"

namespace engine {

// One person's pose in photo pixels; none when the crop held no torso under the face.
struct PersonPose {
  FaceBox face;
  std::optional<BodyPose> pose;
  bool operator==(const PersonPose&) const = default;
};

// Where the body under a face can be: six face widths wide (a person leaning into a camera reaches far),
// from half a face above it to eight faces below, clipped to the photo (empty when the face lies outside it).
FaceBox body_box_of_face(const FaceBox& face, uint32_t width, uint32_t height);

// The shoulders and hips are found, the shoulders' middle lies below the face's centre and within a face
// width and a half of it sideways (a leaning body), and the hips lie below the shoulders, inside the photo.
bool torso_under_face(const BodyPose& pose, const FaceBox& face, uint32_t width, uint32_t height);

// One entry per face, in the faces' order; a failed model run is the error.
std::expected<std::vector<PersonPose>, EngineError> detect_person_poses(const Rgb8Image& image,
                                                                         std::span<const FaceBox> faces,
                                                                         const RtmposeModel& model);

// For the page: which persons, counted from the left, the body sliders leave alone; empty when none.
std::string skipped_persons_notice(std::span<const PersonPose> persons);

}  // namespace engine
