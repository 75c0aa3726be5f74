// Smart replace of one face pair at full resolution. Very large upright JPEG photos are fused on a region
// decoded around the face and pasted back into one full decode, instead of running on the whole photo.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "face/detection/detected_face.h"
#include "image/exif/exif_orientation.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint64_t kRegionFusionMinPixels = 80'000'000;

// Whether a photo of that displayed size, orientation and name is fused on a region: at least 80 megapixels,
// upright, and named .jpg or .jpeg in any case.
bool region_fusion_applies(uint32_t width, uint32_t height, ExifOrientation orientation, std::string_view path);

// A photo of a fusion opened as 8-bit RGB (alpha dropped); open_image's error.
std::expected<Rgb8Image, EngineError> open_fusion_photo(const std::string& path);

// The full-size fused base photo.
std::expected<Rgb8Image, EngineError> fuse_replace_roi(const std::string& base_path, const std::string& donor_path,
                                                       const DetectedFace& target_face, const DetectedFace& donor_face);

// The fusion written as a JPEG with the base's EXIF; a long side of 0 keeps the full size. "ok".
std::expected<std::string, EngineError> compose_single_face_to_jpeg(const std::string& base_path,
                                                                    const std::string& donor_path,
                                                                    const std::string& output_path,
                                                                    const DetectedFace& target_face,
                                                                    const DetectedFace& donor_face,
                                                                    uint32_t max_long_side, uint32_t jpeg_quality);

}  // namespace engine
