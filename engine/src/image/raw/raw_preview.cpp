#include "image/raw/raw_preview.h"

#include <libraw/libraw.h>

#include <fmt/format.h>

#include "image/jpeg/jpeg_encode.h"
#include "image/raw/raw_extensions.h"
#include "image/raw/raw_handle.h"
#include "image/raw/raw_working_preview.h"
#include "image/rgb8_image.h"

namespace engine {
namespace {

constexpr float kBitmapThumbnailQuality = 80;
constexpr uint32_t kDevelopedPreviewSide = 512;
constexpr uint8_t kDevelopedPreviewQuality = 80;

std::optional<std::vector<uint8_t>> encode_bitmap_thumbnail(const libraw_processed_image_t& thumb) {
  const size_t needed = static_cast<size_t>(thumb.width) * thumb.height * 3;
  if (thumb.colors != 3 || thumb.bits != 8 || thumb.data_size < needed) return std::nullopt;
  const Rgb8Image rgb{thumb.width, thumb.height, std::vector<uint8_t>(thumb.data, thumb.data + needed)};
  auto jpeg = encode_jpeg_turbo(rgb, 2, kBitmapThumbnailQuality);
  if (!jpeg) return std::nullopt;
  return std::move(*jpeg);
}

}  // namespace

std::optional<std::vector<uint8_t>> extract_raw_embedded_jpeg(LibRaw& raw) {
  int rc = LIBRAW_SUCCESS;
  const ProcessedImagePtr thumb(raw.dcraw_make_mem_thumb(&rc));
  if (!thumb || thumb->data_size == 0) return std::nullopt;
  switch (thumb->type) {
    case LIBRAW_IMAGE_JPEG: return std::vector<uint8_t>(thumb->data, thumb->data + thumb->data_size);
    case LIBRAW_IMAGE_BITMAP: return encode_bitmap_thumbnail(*thumb);
  }
  return std::nullopt;
}

std::expected<std::vector<uint8_t>, EngineError> extract_camera_raw_embedded_jpeg(const std::string& path) {
  if (!is_raw_extension(path)) return std::unexpected(EngineError{fmt::format("非相机 RAW 路径: {}", path), {}});
  {
    // The open's failures are the call's; only a missing or unusable thumbnail falls through. LibRaw 0.20
    // keeps no thumbnail list, so its default thumbnail is the only candidate.
    const auto raw = open_raw_file(path);
    if (!raw) return std::unexpected(raw.error());
    if ((*raw)->unpack_thumb() == LIBRAW_SUCCESS) {
      if (auto jpeg = extract_raw_embedded_jpeg(raw->get())) return std::move(*jpeg);
    }
  }  // the handle is closed before the fall-back opens its own
  return raw_preview_for_color_space(path, kDevelopedPreviewSide, kDevelopedPreviewQuality, 0);
}

}  // namespace engine
