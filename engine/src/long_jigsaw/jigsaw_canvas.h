// The long jigsaw's canvas: a memory check before it is made, its background, and tiles pasted onto it.
#pragma once

#include <cstdint>
#include <expected>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// Refuses a canvas whose 3 × width × height bytes pass half of the available memory, so one export cannot
// push the machine into swapping or the OOM killer. An available figure of 0 means the system gave none,
// and nothing is refused. Error: "长图画布 {w}x{h} 需要 {n} MB 内存，超过可用内存 {m} MB
// 的一半，请减少照片数量或缩小尺寸".
std::expected<void, EngineError> check_jigsaw_canvas_memory(uint32_t width, uint32_t height, uint64_t available_bytes);

// width × height filled with the colour's bits 16–23, 8–15 and 0–7 as red, green and blue; alpha ignored.
Rgb8Image jigsaw_canvas(uint32_t width, uint32_t height, uint32_t argb);

// Copies the tile with its corner at (left, top), clipped to the canvas.
void paste_jigsaw_tile(Rgb8Image& canvas, const Rgb8Image& tile, uint64_t left, uint64_t top);

}  // namespace engine
