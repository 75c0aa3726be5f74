// The second look that a face of the whole-photo pass of a windowed search needs before it is kept. That pass
// sees a large photo at 640 pixels, where a cat's face or a shape on a motorcycle can read as a face. Each of its
// faces is cut out of the photo again in a square where it fills the share of the view at which the detector
// judges faces best, and detected there and in the square's mirror image; a real face is found in both, surely
// and turned aside or not, while those shapes lose much of their score in one of the two. The face is kept when
// the mean of the best scores there of a detection on it reaches the bound; the windows' faces on the same spot
// go with it.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "face/alignment/square_crop.h"
#include "face/detection/detected_face.h"
#include "face/detection/detector_session_pool.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

// The face's long side over the side of the square it is looked at again in.
inline constexpr float kSecondLookFaceShare = 0.45f;
// How much a detection of the square must overlap the face (IoU) to be a detection of it.
inline constexpr float kSecondLookOverlap = 0.3f;
// The mean of the square's and the mirror's best scores that keeps a face: halfway, on the logistic curve,
// between the surest shape (0.70) and the least sure real face (0.79, its eyes painted over with skin) of the
// photos it was set on. Real faces looked again at 0.83 and more elsewhere, also turned 30 to 35 degrees aside.
inline constexpr float kWholePassFaceConfirmScore = 0.74f;

// The square about `box` whose side is its long side over kSecondLookFaceShare, at most the photo's shorter
// side (at least one pixel), pushed inside the width × height photo.
SquareRegion second_look_square(uint32_t width, uint32_t height, const FaceBox& box);

// The mean of the best score of a detection overlapping `face` in `in_square` and of one overlapping the
// face's mirror image in `in_mirror`, all in the pixels of a square `side` pixels wide (a missing one counts 0).
float second_look_score(const FaceBox& face, const std::vector<DetectedFace>& in_square,
                        const std::vector<DetectedFace>& in_mirror, uint32_t side);

// The whole pass's faces after their second looks: those kept, in their order, and the boxes of those dropped.
// A window's face that overlaps a dropped box as much as the search merges boxes by is the same shape seen
// larger, and is dropped with it.
struct WholePassCheck {
  std::vector<DetectedFace> confirmed;
  std::vector<FaceBox> dropped;
  bool drops(const FaceBox& window_face) const;
};

// The second look at one face of the whole pass in `photo`: second_look_score in its square and the mirror of it.
std::expected<float, EngineError> whole_pass_second_look(const SlotModel& detector, const Rgb8Image& photo,
                                                         const DetectedFace& face);
std::expected<float, EngineError> whole_pass_second_look(const SlotModel& detector, const DecodedImage& photo,
                                                         const DetectedFace& face);

// The check of `faces` from the score of each one's second look (`looks[i]` that of `faces[i]`), each kept when
// its score reaches kWholePassFaceConfirmScore; the first failed look in the faces' order gives its error.
std::expected<WholePassCheck, EngineError> judge_whole_pass_faces(
    std::vector<DetectedFace> faces, const std::vector<std::expected<float, EngineError>>& looks);

// The check of `faces`, each kept when its second look in `photo` reaches kWholePassFaceConfirmScore. The looks
// run side by side on `sessions` when it holds any (else one after another on `detector`), with the same result;
// the first error in the faces' order (the crop's, the detector's) ends the check with it.
std::expected<WholePassCheck, EngineError> check_whole_pass_faces(const SlotModel& detector, const Rgb8Image& photo,
                                                                  std::vector<DetectedFace> faces,
                                                                  const DetectorSessionPool& sessions = {});
std::expected<WholePassCheck, EngineError> check_whole_pass_faces(const SlotModel& detector,
                                                                  const DecodedImage& photo,
                                                                  std::vector<DetectedFace> faces,
                                                                  const DetectorSessionPool& sessions = {});

}  // namespace engine
