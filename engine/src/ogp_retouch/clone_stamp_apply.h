// Applying a call's retouch strokes to a canvas, and the original photo they restore from.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Stroke kinds: 0 clone, 1 and 3 restore along the resampled path, 2 blur, 4 restore dabs at the given points;
// any other kind clones.
inline constexpr uint32_t kStrokeKindBlur = 2;
bool stroke_needs_restore_source(const bridge::OgpCloneStampStroke& stroke);
bool is_clone_stroke(const bridge::OgpCloneStampStroke& stroke);

// Clone strokes read what they need of the canvas as it was on entry; restore strokes are skipped without a restore source; blur
// strokes, wherever listed, are applied together last. `restore_source` has the canvas's size when given.
void apply_clone_stamp_strokes(Rgb8Image& canvas, const Rgb8Image* restore_source,
                               std::span<const bridge::OgpCloneStampStroke> strokes, float blur_scale);

// The original photo upright as RGB. Error: "open original for restore: {reader's error}".
std::expected<Rgb8Image, EngineError> open_restore_source(const std::string& path);

// The original resized with Lanczos-3 to width × height when its size differs.
Rgb8Image fit_restore_source(Rgb8Image original, uint32_t width, uint32_t height);

// The preview buffer: u32 width and height little-endian, then RGBA with alpha 255.
std::vector<uint8_t> clone_stamp_pack_rgba(const Rgb8Image& canvas);

}  // namespace engine
