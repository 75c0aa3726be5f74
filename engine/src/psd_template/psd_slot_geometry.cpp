/*
 * Works out rectangles on a canvas and cuts images to them. Alpha decides what counts as painted:
 * opaque_bounds encloses the pixels where it is not zero, slot_mask keeps it while turning the
 * colour white, and paints_nothing stops at the first such pixel. Pixels are indexed as 4 bytes
 * with alpha last, so the images must be RGBA8.
 */
#include "psd_template/psd_slot_geometry.h"

#include <algorithm>

#include "psd_template/psd_allocation_limit.h"

namespace engine::psd {

std::optional<SlotRect> opaque_bounds(const DecodedImage& rgba) {
  const auto& px = rgba.u8();
  // The limits start inverted, so the first painted pixel sets all four.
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
  // Both limits are inclusive, hence the + 1: columns 3 to 7 give a width of 5.
  return SlotRect{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

SlotRect fallback_rect(const PsdRect& bounds) {
  // The side plus one is cut to 16 bits: 99 gives 100, while 65535 wraps to 0 and is then raised
  // to 1 by the lower limit below.
  const auto as_reader_side = [](int64_t side) { return static_cast<uint16_t>(side + 1); };
  return SlotRect{std::max<int64_t>(bounds.left, 0), std::max<int64_t>(bounds.top, 0),
                  std::max<uint32_t>(as_reader_side(bounds.width()), 1),
                  std::max<uint32_t>(as_reader_side(bounds.height()), 1)};
}

std::expected<DecodedImage, std::string> canvas_crop(const DecodedImage& flattened, const SlotRect& rect) {
  if (auto ok = check_allocation(uint64_t{rect.width} * rect.height, 4, "照片位蒙版"); !ok) {
    return std::unexpected(ok.error());
  }
  DecodedImage crop{rect.width, rect.height, PixelLayout::RGBA8,
                    std::vector<uint8_t>(size_t{rect.width} * rect.height * 4, 0)};
  auto& out = crop.u8();
  const auto& in = flattened.u8();
  for (uint32_t y = 0; y < rect.height; ++y) {
    const int64_t cy = rect.top + y;
    for (uint32_t x = 0; x < rect.width; ++x) {
      const int64_t cx = rect.left + x;
      // Positions off the canvas keep the zeros the crop was filled with, so a rectangle reaching
      // over the edge gets transparent pixels there.
      if (cx < 0 || cy < 0 || cx >= flattened.width || cy >= flattened.height) continue;
      const size_t from = (static_cast<size_t>(cy) * flattened.width + static_cast<size_t>(cx)) * 4;
      std::copy_n(&in[from], 4, &out[(size_t{y} * rect.width + x) * 4]);
    }
  }
  return crop;
}

std::expected<DecodedImage, std::string> slot_mask(const DecodedImage& flattened, const SlotRect& rect) {
  auto mask = canvas_crop(flattened, rect);
  if (!mask) return mask;
  auto& px = mask->u8();
  for (size_t at = 0; at < px.size(); at += 4) px[at] = px[at + 1] = px[at + 2] = 255;
  return mask;
}

bool paints_nothing(const DecodedImage& rgba) {
  const auto& px = rgba.u8();
  for (size_t at = 3; at < px.size(); at += 4) {
    if (px[at] != 0) return false;
  }
  return true;
}

}  // namespace engine::psd
