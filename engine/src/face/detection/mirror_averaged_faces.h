// Faces whose box and five points are the mean of what the detector finds in the image and, mirrored back,
// in its mirror image. The detector places the points of a face and of its mirror image a few pixels apart,
// and the recogniser is that sensitive to them: with the mean, a photo and its mirrored copy give one set of
// points (mirrored), so one face is aligned alike in both and embeds alike.
#pragma once

#include <cstdint>
#include <vector>

#include <expected>

#include "face/detection/detected_face.h"
#include "face/detection/letterboxed_input.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

// The detector input of the image mirrored left to right, made from the image's own input: the image's
// columns reversed in every plane between the padding, which lies alike on both sides. Equal, up to the
// rounding of the resampler's sums, to the input made from a mirrored copy, at no resampling.
LetterboxedInput mirrored_letterboxed_input(const LetterboxedInput& input);

// `face` (in an image `width` pixels wide) as it lies in the mirror image: the box mirrored, the points
// mirrored with left and right swapped so that "left eye" stays the eye on the image's left.
DetectedFace mirrored_face(const DetectedFace& face, uint32_t width);

// Each face averaged with the detection of the mirror image that covers it best (overlap of at least one
// half), mirrored back: box, points and score. A face without such a match, or without points while its
// match has them, is kept as it is. Each mirror detection serves one face at most; the faces keep their order.
std::vector<DetectedFace> average_with_mirror_faces(std::vector<DetectedFace> faces,
                                                    const std::vector<DetectedFace>& mirror_faces, uint32_t width);

// One detector pass over the photo and one over its mirror image (mirrored_letterboxed_input), averaged.
// Errors: the photo's size not matching its pixels, the detector's of either pass.
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_once_mirror_averaged_rgb8(const SlotModel& model,
                                                                                             const Rgb8Image& image,
                                                                                             float threshold);

}  // namespace engine
