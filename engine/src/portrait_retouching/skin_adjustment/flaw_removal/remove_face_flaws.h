// Removes small skin blemishes from an 8-bit RGB image: a detection model finds them on a 768 × 768 view,
// an inpainting model refills the tiles that hold one (512 × 512 with 32 pixels of context on every side; an
// image longer than 1536 pixels on a side is refilled on a copy reduced to that, and the refill read back
// at full size), and the refill is blended by the flaw's strength with some of the input's fine detail put
// back.
#pragma once

#include <expected>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_model_runs.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kFlawTileStep = 512;
inline constexpr uint32_t kFlawTileMargin = 32;

// A new image of the input's size; an exact copy when no flaw is found. A failed model run (or an output
// shorter than its contract) ends the call with that model's error and no image.
std::expected<Rgb8Image, EngineError> remove_face_flaws(const Rgb8Image& image, const FlawModels& models);
std::expected<Rgb8Image, EngineError> remove_face_flaws(const Rgb8Image& image, SessionSlot detection,
                                                        SessionSlot inpainting);

// ⌈side / 512⌉: the tiles along one side of the image the tiles cover.
uint32_t flaw_tile_count(uint32_t side);

}  // namespace engine
