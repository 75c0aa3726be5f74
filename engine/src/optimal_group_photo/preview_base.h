// The base photo of a group-photo preview decoded at preview size by the cheapest path for its file type,
// kept in a single-entry process-wide cache keyed by path, file length and modification time.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_size_rules.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

struct OgpPreviewBase {
  std::shared_ptr<const Rgb8Image> image;
  float scale_x = 1.0f;  // preview over full size per axis
  float scale_y = 1.0f;
  uint32_t max_side = 0;
  uint64_t decode_ms = 0;  // 0 when the image came from the cache
};

// 3000 up to a long side of 6000, else half the long side.
uint32_t preview_max_side(uint32_t width, uint32_t height);
// The planned preview size of a photo of that full size.
PixelSize preview_size(uint32_t width, uint32_t height);

std::expected<OgpPreviewBase, EngineError> decode_preview_base(const std::string& path);
// Drops the cached entry; a poisoned lock is left alone.
void clear_preview_base_cache();

// "ok" once the base is cached; "底图不存在: {path}" for a path that is not a regular file.
std::expected<std::string, EngineError> warm_preview_base(const std::string& path);
// A saved fused-preview JPEG at the preview size of the full width × height, packed RGBA; no fall-back for a
// JPEG. Any other file (a photo's own PNG, TIFF or RAW) through the general downscaled load, fitted to the same
// long side.
std::expected<std::vector<uint8_t>, EngineError> load_fused_preview_jpeg_packed(const std::string& path,
                                                                               uint32_t width, uint32_t height);

}  // namespace engine
