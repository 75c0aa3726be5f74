/*
 * Applies the whitening kernel to each pixel with its mask value and the degree, either on a copy
 * or over the image itself; the copying form delegates to the in-place one, so both give the same
 * pixels.
 */
#include "portrait_retouching/skin_adjustment/skin_whitening.h"

#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/skin_adjustment/skin_color_kernels.h"
#include "portrait_retouching/skin_adjustment/skin_pixel_map.h"
#include "runtime/huge_pages.h"
#include "runtime/logging.h"

namespace engine {

WorkingRgb whiten_skin(const WorkingRgb& image, const FloatGrid& mask, float degree) {
  WorkingRgb out{advised_copy(image.data), image.width, image.height};
  whiten_skin_in_place(out, mask, degree);
  return out;
}

void whiten_skin_in_place(WorkingRgb& image, const FloatGrid& mask, float degree) {
  log_info(kRetouchLogModule, "=== 美白 WorkingRgb ===");
  log_info(kRetouchLogModule, "尺寸 {}×{}, 强度 {}", image.width, image.height, degree);
  // Overwriting is possible because the kernel gets only its own pixel. The mask is read at the
  // same index i, so it must be as large as the image.
  update_working_pixels(image, [&](Rgb3f pixel, std::size_t i) { return whitening_kernel(pixel, mask.values[i], degree); });
}

}  // namespace engine
