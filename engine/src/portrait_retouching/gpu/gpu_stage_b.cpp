// The skin colour pass on the GPU: one pass over an sRGB-encoded copy of the image, left on the GPU for
// the export chain or read back for the preview.
#include <array>
#include <bit>

#include <fmt/format.h>

#include "gpu/gpu_device.h"
#include "gpu/gpu_operation.h"
#include "gpu/gpu_recording.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/shared/white_balance_adaptation.h"

namespace engine {
namespace {

// The scalars, then the white-balance adaptation of the sliders, a row in each 16-byte slot.
std::array<uint32_t, 28> stage_b_params(uint32_t width, uint32_t height, const StageBValues& v,
                                        const std::optional<SkinUnifyParams>& unify) {
  // Without a record the unify words are all zero, and word 6 below tells the shader whether they
  // count.
  const SkinUnifyParams u = unify.value_or(SkinUnifyParams{0, 0, 0, 0, 0, 0, 0});
  // Fourteen words are listed, 0 to 13; words 14 and 15 stay zero so that the matrix below starts
  // on a 16-byte boundary, at word 16. The order has to match the shader's uniform.
  std::array<uint32_t, 28> out = {std::bit_cast<uint32_t>(v.brightness_degree),
                                  std::bit_cast<uint32_t>(v.whitening_degree),
                                  std::bit_cast<uint32_t>(v.temperature),
                                  std::bit_cast<uint32_t>(v.tint),
                                  width,
                                  height,
                                  unify ? 1u : 0u,
                                  u.face_reference != 0 ? 1u : 0u,
                                  std::bit_cast<uint32_t>(u.reference_luma),
                                  std::bit_cast<uint32_t>(u.strength),
                                  std::bit_cast<uint32_t>(u.gamma),
                                  std::bit_cast<uint32_t>(u.reference_hue),
                                  std::bit_cast<uint32_t>(u.median_luma),
                                  std::bit_cast<uint32_t>(u.degree)};
  const std::array<float, 9> rows = white_balance_adaptation_rows(v.temperature, v.tint);
  // Each row of three takes four words. Element 5 is row 1, column 2, and goes to 16 + 4 + 2 =
  // word 22; words 19, 23 and 27 stay zero as padding.
  for (size_t e = 0; e < 9; ++e) out[16 + (e / 3) * 4 + e % 3] = std::bit_cast<uint32_t>(rows[e]);
  return out;
}

// The first buffer past the binding limit, in the order image, skin mask, body mask.
std::optional<std::string> stage_b_over_limit(uint64_t limit, std::initializer_list<uint64_t> sizes) {
  // A size equal to the limit passes. Only the first one over it is reported, so the list order
  // decides which buffer the message names.
  for (uint64_t size : sizes)
    if (size > limit) return fmt::format("缓冲 {} 字节超过 GPU 上限 {} 字节", size, limit);
  return std::nullopt;
}

std::expected<WorkingRgb, std::string> read_back_stage_b(const GpuComputeContext& context, GpuRgbBuffer out) {
  // With the conversion pipeline the GPU makes the working form and only the result is read;
  // otherwise the sRGB pixels are read and decoded on the CPU. Both layouts are three floats a
  // pixel, so byte_size fits either route.
  if (context.has_slot("srgb01_pp")) {
    // Only the buffer is moved out; the size fields of out are still read below.
    auto resident = gpu_srgb01_to_prophoto(context, std::move(out.buffer), out.width, out.height);
    if (!resident) return std::unexpected(std::move(resident.error()));
    return gpu_read_resident(context, resident->current, out.byte_size, out.width, out.height);
  }
  auto values = gpu_read_back_f32(*context.device, out.buffer, out.byte_size, "staging_s01");
  if (!values) return std::unexpected(std::move(values.error()));
  auto image = gpu_srgb01_to_working_rgb(*values, out.width, out.height);
  if (!image) return std::unexpected("GPU WorkingRgb 转换失败: " + image.error());
  return image;
}

}  // namespace

std::expected<GpuRgbBuffer, std::string> gpu_stage_b(const GpuComputeContext& context, const WorkingRgb& image,
                                                     const FloatGrid& skin_mask, const FloatGrid& body_mask,
                                                     const StageBValues& values,
                                                     const std::optional<SkinUnifyParams>& unify) {
  // Looked up first, so a context without the pipeline fails before any encoding or upload.
  auto pipeline = require_pipeline(context, "stage_b");
  if (!pipeline) return std::unexpected(std::move(pipeline.error()));
  const uint32_t pixels = image.width * image.height;
  // Three floats of four bytes a pixel, widened to 64 bits before multiplying: 6000 x 4000 is
  // 24,000,000 pixels and 288,000,000 bytes.
  const uint64_t image_bytes = uint64_t{pixels} * 12;
  // The limit is tested before the shapes, so an image that is both too large and mismatched gets
  // the limit message.
  if (auto over = stage_b_over_limit(context.storage_limit(), {image_bytes, uint64_t{skin_mask.values.size()} * 4,
                                                               uint64_t{body_mask.values.size()} * 4}))
    return std::unexpected(*over);
  // Nothing reaches the shader that it would read past.
  if (pixels == 0 || image.data.size() != uint64_t{pixels} * 3 || skin_mask.values.size() != pixels ||
      (unify && body_mask.values.size() != pixels))
    return std::unexpected(std::string("stage_b 图像或遮罩尺寸不符"));
  gpu_test_fault_point("stage_b");
  GpuDevice& device = *context.device;
  // The sRGB encoding is done on the CPU, after the checks, since it walks the whole image.
  const std::vector<float> encoded = working_rgb_to_gpu_srgb01(image.data);
  const auto params = stage_b_params(image.width, image.height, values, unify);
  GpuRecording recording(device);
  auto in = recording.upload_new(std::as_bytes(std::span(encoded)), GpuBufferKind::input_storage, "sb_in");
  auto skin = recording.upload_new(std::as_bytes(std::span(skin_mask.values)), GpuBufferKind::input_storage, "sb_skin");
  // Bound with or without a unify record, as the pass has one fixed list of five bindings; the
  // size check above covers it only when the shader will read it.
  auto body = recording.upload_new(std::as_bytes(std::span(body_mask.values)), GpuBufferKind::input_storage, "sb_body");
  // Created as resident_pixels, like the conversion's output, because it is either bound as the
  // input of the next pass or copied out for reading.
  auto out = GpuBuffer::create(device, image_bytes, GpuBufferKind::resident_pixels, "sb_out");
  auto params_buffer = recording.upload_new(std::as_bytes(std::span(params)), GpuBufferKind::uniform, "sb_params");
  recording.dispatch(**pipeline, {in, skin, body, out, params_buffer}, pixels);
  // Nothing waits here, so the returned buffer may still be being filled; its pixels are for later
  // GPU work or a read-back.
  recording.submit();
  return GpuRgbBuffer{std::move(out), image.width, image.height, image_bytes};
}

std::expected<WorkingRgb, std::string> gpu_stage_b_read_back(const WorkingRgb& image, const FloatGrid& skin_mask,
                                                             const FloatGrid& body_mask, const StageBValues& values,
                                                             const std::optional<SkinUnifyParams>& unify) {
  // The pass and its read-back share one context, so the buffer is read on the device that made
  // it.
  return with_gpu_context([&](const GpuComputeContext& context) -> std::expected<WorkingRgb, std::string> {
    auto out = gpu_stage_b(context, image, skin_mask, body_mask, values, unify);
    if (!out) return std::unexpected(std::move(out.error()));
    return read_back_stage_b(context, std::move(*out));
  });
}

}  // namespace engine
