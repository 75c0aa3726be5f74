/*
 * Compresses 8-bit RGB images to JPEG in memory and can stamp a print density into the result. An
 * encode checks the buffer size, shrinks an image whose long side is over the encoder's limit,
 * turns the float quality into an integer, checks the parameters and then calls TurboJPEG. The
 * density is patched into the finished bytes afterwards, because it lives in the JFIF header and
 * does not affect the compressed picture.
 */
#include "image/jpeg/jpeg_encode.h"

#include <fmt/format.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "image/jpeg/jfif_density.h"
#include "image/jpeg/jpeg_log.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/resample.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

EngineError parameter_error(std::string cause) { return EngineError{"JPEG 参数设置失败: " + cause, {}}; }

// The image shrunk so that its long side fits TurboJPEG; none when it already fits.
std::optional<Rgb8Image> shrink_to_encoder_limit(const Rgb8Image& image) {
  const PixelSize size = jpeg_encoder_size(image.width, image.height);
  if (size.width == image.width && size.height == image.height) return std::nullopt;
  log_warn(kImageUtilsLogModule, "JPEG 编码前缩小 {}x{} → {}x{}（TurboJPEG 上限 {}）", image.width, image.height,
           size.width, size.height, kJpegMaxSide);
  return resize_rgb8(image, size.width, size.height, ResampleFilter::Triangle);
}

// 0 for a value that is not a number, which the parameter check then refuses.
int quality_parameter(float quality) {
  if (std::isnan(quality)) return 0;
  // Clamped before rounding: 84.5 gives 85, 0.2 gives 1 and 250 gives 100.
  return static_cast<int>(std::round(std::min(std::max(quality, 1.0f), 100.0f)));
}

// TurboJPEG 2 takes its parameters with the call and accepts quality 0, so they are checked here, in the
// order quality, subsampling.
std::expected<void, EngineError> check_parameters(int quality, int32_t subsampling) {
  if (quality < 1 || quality > 100) {
    return std::unexpected(parameter_error(fmt::format("quality {} is outside 1…100", quality)));
  }
  if (subsampling < 0 || subsampling >= TJ_NUMSAMP) {
    return std::unexpected(parameter_error(fmt::format("subsampling {} is not supported", subsampling)));
  }
  return {};
}

// Expects an image already within the encoder's side limit, which keeps the casts of width, row
// length and height to int in range.
std::expected<std::vector<uint8_t>, EngineError> compress(const Rgb8Image& image, int32_t subsampling, int quality) {
  auto compressor = TjHandle::compressor();
  if (!compressor) return std::unexpected(EngineError{"JPEG 压缩器初始化失败: " + compressor.error(), {}});
  if (auto checked = check_parameters(quality, subsampling); !checked) return std::unexpected(checked.error());
  unsigned char* output = nullptr;
  unsigned long output_size = 0;
  const int rc = tjCompress2(compressor->get(), image.pixels.data(), static_cast<int>(image.width),
                             static_cast<int>(image.width * 3), static_cast<int>(image.height), TJPF_RGB, &output,
                             &output_size, subsampling, quality, 0);
  // TurboJPEG allocates the output itself because the pointer goes in null, so it must be released
  // with tjFree. Taking ownership before the result check frees it on failure as well.
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(output, tjFree);
  if (rc != 0) return std::unexpected(EngineError{"JPEG 压缩失败: " + compressor->error_text(), {}});
  return std::vector<uint8_t>(output, output + output_size);
}

}  // namespace

PixelSize jpeg_encoder_size(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  if (long_side <= kJpegMaxSide) return {width, height};
  const float scale = static_cast<float>(kJpegMaxSide) / static_cast<float>(long_side);
  // Rounding down could take the short side of a very narrow image to 0, so each side is kept at 1
  // or more: at scale 0.5 a width of 1 becomes 0.5, then 0, then 1.
  return {std::max<uint32_t>(saturate_u32(std::floor(static_cast<float>(width) * scale)), 1),
          std::max<uint32_t>(saturate_u32(std::floor(static_cast<float>(height) * scale)), 1)};
}

// The buffer check divides instead of multiplying, so large sides cannot overflow it, and a width
// of 0 does not divide by zero. For 10 × 4 pixels, 119 bytes hold only 3 whole rows and are
// refused; 120 hold 4 and pass.
std::expected<std::vector<uint8_t>, EngineError> encode_jpeg_turbo(const Rgb8Image& image, int32_t subsampling,
                                                                   float quality) {
  // TurboJPEG, like the resize, reads width × height × 3 bytes whatever the vector holds.
  if (image.pixels.size() / 3 / std::max<uint32_t>(image.width, 1) < image.height) {
    return std::unexpected(EngineError{"JPEG 压缩失败: RGB 缓冲区小于宽高", {}});
  }
  if (auto shrunk = shrink_to_encoder_limit(image)) return compress(*shrunk, subsampling, quality_parameter(quality));
  return compress(image, subsampling, quality_parameter(quality));
}

std::expected<void, EngineError> set_jfif_density(std::vector<uint8_t>& jpeg, uint32_t dpi) {
  // Each density field is two bytes wide, so only a dpi up to 65535 is stored unchanged. Units 1
  // means dots per inch.
  const auto low_bits = static_cast<uint16_t>(dpi & 0xFFFF);
  return write_jfif_density(jpeg, JfifDensity{.units = 1, .x = low_bits, .y = low_bits});
}

std::expected<std::vector<uint8_t>, EngineError> encode_jpeg_with_dpi(const Rgb8Image& image, uint32_t dpi,
                                                                      float quality) {
  auto jpeg = encode_jpeg_turbo(image, kSubsamp444, quality);
  if (!jpeg) return jpeg;
  if (auto patched = set_jfif_density(*jpeg, dpi); !patched) return std::unexpected(patched.error());
  return jpeg;
}

// Uses the encoder's own rounding, so the choice matches the quality really encoded: 99.5 counts
// as 100 and gets 4:4:4, while 99.4 becomes 99 and gets the reduced value.
int32_t jpeg_subsampling_at_quality(float quality, int32_t reduced) {
  return quality_parameter(quality) == 100 ? kSubsamp444 : reduced;
}

}  // namespace engine
