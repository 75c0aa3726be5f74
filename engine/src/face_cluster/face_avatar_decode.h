// Decoding photos for face avatars at a size that is enough for a thumbnail, and what each decode books
// from the decode budget (one unit per pixel).
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/decoded_image.h"
#include "runtime/engine_error.h"

namespace engine {

// A single avatar of a file other than camera RAW books at most this many units.
inline constexpr uint64_t kSingleAvatarChargeCap = 16'777'216;
// A batch decodes to half the long side, but never below this.
inline constexpr uint32_t kBatchAvatarMinDecodeSide = 2000;

// The booking of a single avatar of a width × height photo: w × h limited to 200,000,000 for camera RAW
// files, to kSingleAvatarChargeCap for others; at least 1.
uint64_t single_avatar_charge(bool camera_raw, uint32_t width, uint32_t height);

// TurboJPEG's scaling denominator for a stored long side: up to 4096 → 1, 8192 → 2, 16384 → 4, else 8.
uint32_t avatar_jpeg_denominator(uint32_t stored_long_side);

struct AvatarBatchDecodePlan {
  // T: the long side the photo is decoded to.
  uint32_t decode_side = 0;
  // w′ × h′, the reduced size the booking is computed from.
  uint32_t charge_width = 0;
  uint32_t charge_height = 0;
  uint64_t charge = 0;
  bool operator==(const AvatarBatchDecodePlan&) const = default;
};

// For the photo's displayed size: T = max(long side ÷ 2, 2000); when the long side exceeds T the size
// scaled by T / long side (f32, rounded half away from zero, each at least 1, the width at most T), else
// the size itself; the charge is their product, at least 1.
AvatarBatchDecodePlan plan_avatar_batch_decode(uint32_t width, uint32_t height);

// The JPEG file decoded by TurboJPEG at 1/avatar_jpeg_denominator, converted to sRGB, turned upright and
// limited to a long side of 4096. Errors: "无损 JPEG 不可用 TurboJPEG 缩放解码",
// "TurboJPEG RGB 缓冲区与宽高不一致", TurboJPEG's texts and those of reading the file, its orientation and
// its colour profile.
std::expected<DecodedImage, EngineError> decode_jpeg_for_avatar(const std::string& path);

// The photo of a single avatar: camera RAW files developed at full size (errors final); any other file
// through decode_jpeg_for_avatar, falling back to open_image (logged at debug level) when that fails.
std::expected<DecodedImage, EngineError> decode_single_avatar_photo(const std::string& path);

// The photo of a batch group, its long side reduced to decode_side: camera RAW files developed to fit it
// (errors final); JPEG files through decode_jpeg_scaled, falling back (logged) to the general way; the
// general way open_image and a Lanczos3 resize. width × height: the displayed size.
std::expected<DecodedImage, EngineError> decode_batch_avatar_photo(const std::string& path, uint32_t width,
                                                                   uint32_t height, uint32_t decode_side);

}  // namespace engine
