#include "image/jpeg/jpeg_encode.h"

#include <fmt/format.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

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

std::expected<std::vector<uint8_t>, EngineError> compress(const Rgb8Image& image, int32_t subsampling, int quality) {
  auto compressor = TjHandle::compressor();
  if (!compressor) return std::unexpected(EngineError{"JPEG 压缩器初始化失败: " + compressor.error(), {}});
  if (auto checked = check_parameters(quality, subsampling); !checked) return std::unexpected(checked.error());
  unsigned char* output = nullptr;
  unsigned long output_size = 0;
  const int rc = tjCompress2(compressor->get(), image.pixels.data(), static_cast<int>(image.width),
                             static_cast<int>(image.width * 3), static_cast<int>(image.height), TJPF_RGB, &output,
                             &output_size, subsampling, quality, 0);
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(output, tjFree);
  if (rc != 0) return std::unexpected(EngineError{"JPEG 压缩失败: " + compressor->error_text(), {}});
  return std::vector<uint8_t>(output, output + output_size);
}

uint32_t big_endian_16(const std::vector<uint8_t>& bytes, size_t at) {
  return (static_cast<uint32_t>(bytes[at]) << 8) | bytes[at + 1];
}

bool is_jfif_app0(const std::vector<uint8_t>& jpeg, size_t at) {
  const size_t length = big_endian_16(jpeg, at + 2);
  static constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};
  return length >= 14 && at + 2 + length <= jpeg.size() &&
         std::equal(std::begin(kJfif), std::end(kJfif), jpeg.begin() + static_cast<ptrdiff_t>(at + 4));
}

// The offset of the FF of the JFIF APP0 segment, scanning the markers before the scan.
std::optional<size_t> find_jfif_app0(const std::vector<uint8_t>& jpeg) {
  size_t i = 2;
  while (i + 4 < jpeg.size()) {
    if (jpeg[i] != 0xFF) {
      ++i;
      continue;
    }
    const uint8_t marker = jpeg[i + 1];
    if (marker == 0xE0 && is_jfif_app0(jpeg, i)) return i;
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (marker >= 0xD0 && marker <= 0xD8) {
      i += 2;
      continue;
    }
    if (i + 3 >= jpeg.size()) return std::nullopt;
    const size_t length = big_endian_16(jpeg, i + 2);
    if (length < 2) return std::nullopt;
    i += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

PixelSize jpeg_encoder_size(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  if (long_side <= kJpegMaxSide) return {width, height};
  const float scale = static_cast<float>(kJpegMaxSide) / static_cast<float>(long_side);
  return {std::max<uint32_t>(saturate_u32(std::floor(static_cast<float>(width) * scale)), 1),
          std::max<uint32_t>(saturate_u32(std::floor(static_cast<float>(height) * scale)), 1)};
}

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
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
    return std::unexpected(EngineError{"无效的 JPEG 数据", {}});
  const auto app0 = find_jfif_app0(jpeg);
  if (!app0) return std::unexpected(EngineError{"JPEG 中未找到 JFIF APP0 段", {}});
  const uint8_t high = static_cast<uint8_t>((dpi >> 8) & 0xFF);
  const uint8_t low = static_cast<uint8_t>(dpi & 0xFF);
  const size_t i = *app0;
  jpeg[i + 11] = 1;  // density units: dots per inch
  jpeg[i + 12] = high;
  jpeg[i + 13] = low;
  jpeg[i + 14] = high;
  jpeg[i + 15] = low;
  return {};
}

std::expected<std::vector<uint8_t>, EngineError> encode_jpeg_with_dpi(const Rgb8Image& image, uint32_t dpi,
                                                                      float quality) {
  auto jpeg = encode_jpeg_turbo(image, kSubsamp444, quality);
  if (!jpeg) return jpeg;
  if (auto patched = set_jfif_density(*jpeg, dpi); !patched) return std::unexpected(patched.error());
  return jpeg;
}

int32_t jpeg_subsampling_at_quality(float quality, int32_t reduced) {
  return quality_parameter(quality) == 100 ? kSubsamp444 : reduced;
}

}  // namespace engine
