/*
 * Moves the pixels of the working image by displacement fields, trying the GPU first and falling
 * back to 8-bit rows on the CPU when there is no context or the GPU call fails. For faces and hair
 * the GPU takes the merged field, while the CPU applies the fields one after another, so results
 * can differ where fields interact. A full-image flow takes the same two routes but is resampled
 * in one pass on either.
 */
#include "portrait_retouching/orchestration/flow_warp.h"

#include <algorithm>
#include <chrono>

#include "gpu/gpu_context.h"
#include "image/grid_parallel.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/field_union.h"
#include "portrait_retouching/orchestration/rgb8_bilinear.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using WarpClock = std::chrono::steady_clock;

int64_t warp_ms_since(WarpClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(WarpClock::now() - start).count();
}

Rgb8Image rgb8_for_warp(const WorkingRgb& image) {
  auto bytes = working_rgb_to_rgb8(image);
  // The stage's images always hold their pixels; a short buffer warps as black rather than failing.
  if (!bytes) return Rgb8Image{image.width, image.height, std::vector<uint8_t>(std::size_t{image.width} * image.height * 3)};
  return std::move(*bytes);
}

// Fields are applied in place from the caller's view: `current` holds the result of the earlier
// fields on entry and includes this one on return.
void warp_field_on_cpu(Rgb8Image& current, const DisplacementField& field, uint32_t width, uint32_t height) {
  // Only the part of the region inside the image is written.
  const int64_t i_begin = std::max<int64_t>(0, -int64_t{field.x0});
  // In region columns: a field 20 wide at x0 = −5 over an image 10 wide gives 5 … 14, which are
  // image columns 0 … 9.
  const int64_t i_end = std::min<int64_t>(static_cast<int64_t>(field.width), int64_t{current.width} - field.x0);
  const int64_t j_begin = std::max<int64_t>(0, -int64_t{field.y0});
  const int64_t j_end = std::min<int64_t>(static_cast<int64_t>(field.height), int64_t{current.height} - field.y0);
  // The row function indexes dx and dy unchecked, so a field with too few values is skipped here.
  if (i_end <= i_begin || j_end <= j_begin || field.dx.size() < field.width * field.height ||
      field.dy.size() < field.width * field.height)
    return;
  // Rows read `current` while others write `next`, so no row sees warped pixels; the copy also
  // keeps what lies outside the region.
  Rgb8Image next = current;
  const auto rows = static_cast<std::size_t>(j_end - j_begin);
  grid_for_each_row(rows, [&](std::size_t r) {
    const auto j = static_cast<std::size_t>(j_begin) + r;
    const auto y = static_cast<std::size_t>(int64_t{field.y0} + static_cast<int64_t>(j));
    uint8_t* out = next.pixels.data() + (y * next.width + static_cast<std::size_t>(field.x0 + i_begin)) * 3;
    face_hair_warp_row(current, field, width, height, j, static_cast<std::size_t>(i_begin),
                       static_cast<std::size_t>(i_end), std::span<uint8_t>(out, static_cast<std::size_t>(i_end - i_begin) * 3));
  });
  current = std::move(next);
}

}  // namespace

void face_hair_warp_row(const Rgb8Image& source, const DisplacementField& field, uint32_t width, uint32_t height,
                        std::size_t j, std::size_t i_begin, std::size_t i_end, std::span<uint8_t> out) {
  // Unsigned subtraction: both sizes must be at least 1, or the limit wraps round to a huge value.
  const float last_x = static_cast<float>(std::min(width, source.width) - 1);
  const float last_y = static_cast<float>(std::min(height, source.height) - 1);
  const auto y = static_cast<float>(int64_t{field.y0} + static_cast<int64_t>(j));
  for (std::size_t i = i_begin; i < i_end; ++i) {
    const std::size_t k = j * field.width + i;
    const auto x = static_cast<float>(int64_t{field.x0} + static_cast<int64_t>(i));
    // Positions beyond the edge repeat the edge pixel. With 0 as the first argument, max also
    // turns a NaN into 0.
    const float sx = std::min(last_x, std::max(0.0f, x + field.dx[k]));
    const float sy = std::min(last_y, std::max(0.0f, y + field.dy[k]));
    const Rgb8BilinearTaps t = rgb8_bilinear_taps(source, sx, sy);
    uint8_t* o = out.data() + (i - i_begin) * 3;
    for (int c = 0; c < 3; ++c) {
      const float top = static_cast<float>(t.p00[c]) * (1.0f - t.fx) + static_cast<float>(t.p10[c]) * t.fx;
      const float bottom = static_cast<float>(t.p01[c]) * (1.0f - t.fx) + static_cast<float>(t.p11[c]) * t.fx;
      o[c] = warp_to_byte(top * (1.0f - t.fy) + bottom * t.fy);
    }
  }
}

WorkingRgb face_hair_warp(WorkingRgb image, std::span<const DisplacementField> face_fields,
                          std::span<const DisplacementField> hair_fields, uint32_t width, uint32_t height) {
  // The CPU route uses the merged field just for this early exit and the log line.
  const auto merged = union_warp_roi(face_fields, hair_fields, width, height);
  if (!merged) {
    log_info(kRetouchLogModule, "[Warp] 脸发合并warp: 无位移，跳过");
    return image;
  }
  log_info(kRetouchLogModule, "[Warp] 脸发 flow 合并(CPU): ROI {}x{}@({},{}), {} 场", merged->width, merged->height,
           merged->x0, merged->y0, face_fields.size() + hair_fields.size());
  // Taken before the GPU attempt, so the time logged for the CPU includes a GPU call that failed.
  const auto start = WarpClock::now();
  if (gpu_context_available()) {
    auto warped = gpu_flow_warp(image, merged->flow, merged->x0, merged->y0, merged->width, merged->height);
    if (warped) {
      log_info(kRetouchLogModule, "[Warp] 脸发 flow_warp: {} ms [GPU]", warp_ms_since(start));
      return std::move(*warped);
    }
    log_warn(kRetouchLogModule, "[face_hair_warp] GPU 失败，回退 CPU: {}", warped.error());
  }
  Rgb8Image current = rgb8_for_warp(image);
  // The order matters, as a hair field samples the image already warped by the face fields.
  for (const DisplacementField& field : face_fields) warp_field_on_cpu(current, field, width, height);
  for (const DisplacementField& field : hair_fields) warp_field_on_cpu(current, field, width, height);
  log_info(kRetouchLogModule, "[Warp] 脸发 flow_warp: {} ms [CPU 逐脸]", warp_ms_since(start));
  // The warped bytes go back into the image's own buffer, which nothing reads any more.
  working_rgb_from_rgb8_into(current, image);
  return image;
}

WorkingRgb flow_warp(const WorkingRgb& image, const DenseFlow& flow, uint32_t width, uint32_t height) {
  if (gpu_context_available()) {
    // The flow covers the whole image, hence the region at 0, 0.
    auto warped = gpu_flow_warp(image, flow.values, 0, 0, width, height);
    if (warped) return std::move(*warped);
    log_warn(kRetouchLogModule, "[flow_warp] GPU 失败，回退 CPU: {}", warped.error());
  }
  const Rgb8Image source = rgb8_for_warp(image);
  // The row code reads two floats per source pixel and subtracts 1 from the sizes, so an empty
  // image or a short flow has to leave here, with the image unchanged.
  if (source.width == 0 || source.height == 0 || flow.values.size() < std::size_t{source.width} * source.height * 2)
    return image;
  Rgb8Image out{source.width, source.height, std::vector<uint8_t>(source.pixels.size())};
  const std::size_t stride = std::size_t{source.width} * 3;
  // Each row writes its own stride of `out` and reads `source`, which stays as it is, so rows can
  // run in any order.
  grid_for_each_row(source.height, [&](std::size_t y) {
    flow_warp_row(source, flow, static_cast<uint32_t>(y), std::span<uint8_t>(out.pixels.data() + y * stride, stride));
  });
  return working_rgb_from_rgb8(out);
}

}  // namespace engine
