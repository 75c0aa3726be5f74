// A parsing entry's classes carried from the 512 × 512 face space into image-sized masks.
#pragma once

#include <cstdint>
#include <span>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine {

// The classes of `ids` that the entry holds, each over an image of width × height but held only over the
// pixels the face's crop reaches (the GPU expansion when a context is there, else the CPU one); empty for a
// zero size. A grid reduced from the image by `scale` (0.25 for a quarter)
// shows image point (x / scale, y / scale) at (x, y).
FaceClassMap expand_parsing_classes(const FaceParsingEntry& entry, std::span<const uint64_t> ids, uint32_t width,
                                    uint32_t height, float scale = 1.0f);

}  // namespace engine
