// The five reference points of a face (refined by the 106-point landmarks when that model is loaded) and
// the similarity that aligns them onto the 512 × 512 face template.
#pragma once

#include <cstdint>
#include <expected>

#include "face/alignment/affine_transform.h"
#include "face/alignment/square_crop.h"
#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Left eye, right eye, nose tip, left and right mouth corner in pixels of the 512 × 512 aligned face.
inline constexpr FivePointTemplate kFaceTemplate512{{{192.98138f, 239.94708f},
                                                     {318.90277f, 240.19360f},
                                                     {256.63416f, 314.01935f},
                                                     {201.26117f, 371.41043f},
                                                     {313.08905f, 371.15118f}}};

// The square around the face box that the landmark model sees: side ⌈2 · max(r + w/2, r + h/2)⌉ with
// r = max(max(w, h) / 2, 16), at least 48 and at most the image's sides, centred on the box and moved inside.
SquareRegion refinement_square(const FaceBox& box, uint32_t image_width, uint32_t image_height);

// The face's five points: the 106-point refinement when landmark_106 is loaded and answers, else the
// detector's key points (silently). Error "人脸没有关键点信息" when the face has none.
std::expected<FaceLandmark, EngineError> face_five_points(const Rgb8Image& image, const DetectedFace& face);

// The five points of 106 landmarks: eye means of 33/35/39/40 and 87/89/93/94, nose 86, mouth 52 and 61.
FaceLandmark five_points_of_106(const std::vector<FacePoint>& points);

}  // namespace engine
