// A small JPEG of the rectangle a face would be pasted into, for the expression edit's preview.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/rgb8_image.h"
#include "live_portrait/paste.h"
#include "runtime/engine_error.h"

namespace engine {

// The size the preview is encoded at: unchanged up to a long side of 640, else scaled to it (each side
// rounded, at least 1).
PixelSize roi_preview_size(uint32_t width, uint32_t height);

// The rectangle cut to fit a width × height image.
PasteRoi clip_paste_roi(PasteRoi roi, uint32_t width, uint32_t height);

// Shrunk to roi_preview_size with a triangle filter, JPEG quality 92, 4:2:0. The encoder's error.
std::expected<std::vector<uint8_t>, EngineError> encode_roi_preview_jpeg(const Rgb8Image& image);

// The paste rectangle (margin 2) of the face's own crop, cut from the photo and encoded as above.
// `crop_scale`: not finite 2.3, else within [1.5, 2.8]. The crop warp's or the encoder's error.
std::expected<std::vector<uint8_t>, EngineError> face_roi_preview_jpeg(const Rgb8Image& photo,
                                                                       std::span<const FacePoint> points,
                                                                       float crop_scale);

}  // namespace engine
