#include "psd_template/psd_slot_geometry.h"

#include <algorithm>

#include "psd_template/psd_allocation_limit.h"

namespace engine::psd {

std::optional<SlotRect> opaque_bounds(const DecodedImage& rgba) {
  const auto& px = rgba.u8();
  uint32_t min_x = rgba.width, min_y = rgba.height, max_x = 0, max_y = 0;
  bool any = false;
  for (uint32_t y = 0; y < rgba.height; ++y) {
    for (uint32_t x = 0; x < rgba.width; ++x) {
      if (px[(size_t{y} * rgba.width + x) * 4 + 3] == 0) continue;
      any = true;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  if (!any) return std::nullopt;
  return SlotRect{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

SlotRect fallback_rect(const PsdRect& bounds) {
  const auto as_reader_side = [](int64_t side) { return static_cast<uint16_t>(side + 1); };
  return SlotRect{std::max<int64_t>(bounds.left, 0), std::max<int64_t>(bounds.top, 0),
                  std::max<uint32_t>(as_reader_side(bounds.width()), 1),
                  std::max<uint32_t>(as_reader_side(bounds.height()), 1)};
}

std::expected<DecodedImage, std::string> slot_mask(const DecodedImage& flattened, const SlotRect& rect) {
  if (auto ok = check_allocation(uint64_t{rect.width} * rect.height, 4, "照片位蒙版"); !ok) {
    return std::unexpected(ok.error());
  }
  DecodedImage mask{rect.width, rect.height, PixelLayout::RGBA8,
                    std::vector<uint8_t>(size_t{rect.width} * rect.height * 4)};
  auto& out = mask.u8();
  const auto& in = flattened.u8();
  for (uint32_t y = 0; y < rect.height; ++y) {
    const int64_t cy = rect.top + y;
    for (uint32_t x = 0; x < rect.width; ++x) {
      const int64_t cx = rect.left + x;
      const bool inside = cx >= 0 && cy >= 0 && cx < flattened.width && cy < flattened.height;
      uint8_t* pixel = &out[(size_t{y} * rect.width + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = 255;
      pixel[3] = inside ? in[(static_cast<size_t>(cy) * flattened.width + static_cast<size_t>(cx)) * 4 + 3] : 0;
    }
  }
  return mask;
}

}  // namespace engine::psd
