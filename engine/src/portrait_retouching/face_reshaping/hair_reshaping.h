// Hair reshaping of one face: the hair boundary pushed out or in (crown, either side) and the hairline moved
// along the face axis, both weakened over the brows, eyes and other features.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/float_grid.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/face_reshaping/warp_primitives.h"
#include "portrait_retouching/orchestration/retouch_face.h"
#include "portrait_retouching/shared/displacement_field.h"
#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine {

struct HairValues {
  float crown = 0.0f;
  float volume_left = 0.0f;
  float volume_right = 0.0f;
  float hairline = 0.0f;
};

// The face's frame from its 106 landmarks.
struct HairFrame {
  float e = 0.0f;     // eye distance
  WarpPoint centre;   // between the eyes
  WarpPoint axis;     // unit, chin towards brows
  WarpPoint across;   // (−axis.y, axis.x)
  float brow_top = 0.0f;  // least y of the brow landmarks
  float brow_t = 0.0f;    // along coordinate of the brow line
  float half_diagonal = 0.0f;
  float left_eye_side = 0.0f;   // across coordinates of landmarks 35 and 93
  float right_eye_side = 0.0f;
  float along(WarpPoint q) const { return dot(axis, q - centre); }
  float side(WarpPoint q) const { return dot(across, q - centre); }
};

HairFrame hair_face_frame(std::span<const FacePoint> landmarks, uint32_t width, uint32_t height);

// The face's field, or none when every value is below 0.001 in magnitude, the landmarks are not 106, the
// face has no mask holding hair, or neither layer moves anything.
std::optional<DisplacementField> hair_field_for_face(const RetouchFace& face, uint32_t width, uint32_t height,
                                                     const HairValues& values);

// One push point per boundary point and set slider whose push is at least 0.01 px.
std::vector<PushPt> hair_volume_push_points(const FaceParsingEntry& hair_source, const HairFrame& frame, uint32_t width,
                                            uint32_t height, const HairValues& values);

// 1 over the features (classes 1–5 and 10) built at a quarter size, dilated and softened, read at W × H.
std::optional<FloatGrid> hair_protect_weight(const FaceParsingEntry& face_parsing, uint32_t width, uint32_t height);

// Where hair ends above skin along lines parallel to the face axis; far outliers dropped.
std::vector<WarpPoint> hairline_points(const FaceParsingEntry& hair_source, const FaceParsingEntry* face_parsing,
                                       const HairFrame& frame, uint32_t width, uint32_t height);

// The band between the brows and the hair top shifted along the axis so the hairline moves by
// 0.1 × e × value; none when the band has no room or moves less than 0.1 px.
std::optional<DisplacementField> hairline_band_field(std::span<const WarpPoint> points,
                                                     const FaceParsingEntry& hair_source,
                                                     const FaceParsingEntry* face_parsing, const HairFrame& frame,
                                                     uint32_t width, uint32_t height, float value);

// 1 − the softened features (classes 2–5 and 10, built at half size) over the region, row-major.
std::optional<std::vector<float>> features_protect_weight(const FaceParsingEntry& face_parsing, uint32_t width,
                                                          uint32_t height, int32_t x0, int32_t y0, std::size_t region_width,
                                                          std::size_t region_height);

}  // namespace engine
