/*
 * Turns the bytes at the cursor into a checked PsdHeader, or into a message about the first rule
 * that fails. read_psd_header takes the fields strictly in file order, tests signature, version
 * and reserved bytes as it meets them, and judges the remaining fields once the last of them is
 * in. The two check helpers only return a verdict; the header struct is filled after all tests
 * have passed.
 */
#include "psd_template/psd_header.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace engine::psd {
namespace {

constexpr std::array<uint8_t, 4> kSignature = {'8', 'B', 'P', 'S'};

std::expected<void, std::string> check_size(uint32_t width, uint32_t height) {
  const auto in_range = [](uint32_t side) { return side >= 1 && side <= kMaxCanvasSide; };
  if (in_range(width) && in_range(height)) return {};
  return std::unexpected(fmt::format("PSD 画布尺寸超出 1…{}: {}x{}", kMaxCanvasSide, width, height));
}

// Depth 1 gets through the first test so that a file in an unsupported mode is reported for its
// mode; only greyscale or RGB at depth 1 reaches the last refusal.
std::expected<void, std::string> check_depth_and_mode(uint16_t depth, uint16_t mode) {
  if (depth != 1 && depth != 8 && depth != 16 && depth != 32) {
    return std::unexpected(fmt::format("PSD 位深无效: {}", depth));
  }
  if (mode != static_cast<uint16_t>(ColorMode::Grayscale) && mode != static_cast<uint16_t>(ColorMode::Rgb)) {
    return std::unexpected(fmt::format("不支持的 PSD 颜色模式: {}（只读取灰度和 RGB）", mode));
  }
  // One bit per sample belongs to the bitmap mode alone.
  if (depth == 1) return std::unexpected(std::string("不支持 1 位的灰度或 RGB PSD"));
  return {};
}

}  // namespace

std::expected<PsdHeader, std::string> read_psd_header(PsdCursor& cursor) {
  auto signature = cursor.bytes(4, "文件头");
  if (!signature) return std::unexpected(std::move(signature.error()));
  if (!std::equal(signature->begin(), signature->end(), kSignature.begin())) {
    return std::unexpected(std::string("PSD 签名不是 8BPS"));
  }
  auto version = cursor.u16("文件头");
  if (!version) return std::unexpected(std::move(version.error()));
  if (*version != 1) return std::unexpected(fmt::format("不支持的 PSD 版本: {}（只读取版本 1）", *version));
  auto reserved = cursor.bytes(6, "文件头");
  if (!reserved) return std::unexpected(std::move(reserved.error()));
  if (std::any_of(reserved->begin(), reserved->end(), [](uint8_t b) { return b != 0; })) {
    return std::unexpected(std::string("PSD 文件头的保留字节不为 0"));
  }
  PsdHeader header;
  auto channels = cursor.u16("文件头");
  // Each read runs only if the one before it succeeded and otherwise takes over its error, so the
  // single test of mode covers all five fields. Height is stored before width.
  auto height = channels ? cursor.u32("文件头") : std::unexpected(channels.error());
  auto width = height ? cursor.u32("文件头") : std::unexpected(height.error());
  auto depth = width ? cursor.u16("文件头") : std::unexpected(width.error());
  auto mode = depth ? cursor.u16("文件头") : std::unexpected(depth.error());
  if (!mode) return std::unexpected(std::move(mode.error()));
  if (*channels < 1 || *channels > kMaxChannels) {
    return std::unexpected(fmt::format("PSD 通道数超出 1…{}: {}", kMaxChannels, *channels));
  }
  if (auto ok = check_size(*width, *height); !ok) return std::unexpected(std::move(ok.error()));
  if (auto ok = check_depth_and_mode(*depth, *mode); !ok) return std::unexpected(std::move(ok.error()));
  // The merged image reader takes three colour planes from an RGB file, so fewer channels could
  // not supply them.
  if (*mode == static_cast<uint16_t>(ColorMode::Rgb) && *channels < 3) {
    return std::unexpected(fmt::format("RGB 模式的 PSD 至少需要 3 个通道，实际 {}", *channels));
  }
  header.channels = *channels;
  header.width = *width;
  header.height = *height;
  header.depth = *depth;
  // The cast can only give Grayscale or Rgb, since check_depth_and_mode has refused other values.
  header.color_mode = static_cast<ColorMode>(*mode);
  return header;
}

}  // namespace engine::psd
