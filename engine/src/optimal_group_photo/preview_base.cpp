/*
 * Decodes photos to reduced RGB images for preview and keeps the latest base in one process-wide
 * slot. decode_preview_base reads the dimensions, plans the size and takes the file key, then,
 * holding the slot's lock, returns the kept image or decodes with the decoder chosen by extension.
 * Because the lock is held during decoding, simultaneous requests wait for each other, and a
 * second one for the same unchanged file finds it kept. warm_preview_base fills the slot ahead of
 * use, while load_fused_preview_jpeg_packed bypasses it.
 */
#include "optimal_group_photo/preview_base.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "image/downscaled_load.h"
#include "image/exif/exif_orientation.h"
#include "image/file_bytes.h"
#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_scaled_decode.h"
#include "image/open_image.h"
#include "image/png_fast_decode.h"
#include "image/raw/raw_extensions.h"
#include "image/resample.h"
#include "live_portrait/packed_rgba.h"
#include "runtime/file_mtime_key.h"
#include "runtime/kept_result_slot.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"
#include "runtime/poisonable.h"

namespace engine {

namespace {

constexpr std::string_view kPreviewLogModule = "vexilo_ai_native::optimal_group_photo::preview_base";

// An entry is valid only for its path and file key together. The pixels are const and shared, so
// callers can keep using them after the slot is replaced or cleared.
struct PreviewBaseEntry {
  std::string path;
  FileKey key;
  std::shared_ptr<const Rgb8Image> image;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
};

Poisonable<std::optional<PreviewBaseEntry>>& preview_base_slot() {
  static NoDestructor<Poisonable<std::optional<PreviewBaseEntry>>> slot;
  return slot.get();
}

uint64_t preview_elapsed_ms(std::chrono::steady_clock::time_point start) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

bool has_png_extension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.rfind('.');
  // A leading dot marks a hidden file rather than an extension, so a file named just .png does not
  // count as a PNG.
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // UTF-8 bytes can be in a plain char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "png";
}

std::expected<Rgb8Image, EngineError> decode_downscaled_rgb8(const std::string& path, uint32_t max_side) {
  auto image = decode_jpeg_downscaled(path, max_side);
  if (!image) return std::unexpected(std::move(image.error()));
  return to_rgb8(std::move(*image));
}

// Tries the scaled JPEG decoder first. Its error is only logged, so the caller sees an error only
// when the second decoder fails as well.
std::expected<Rgb8Image, EngineError> decode_preview_jpeg(const std::string& path, uint32_t width, uint32_t height,
                                                          uint32_t max_side) {
  auto image = decode_jpeg_scaled(path, width, height, max_side);
  if (image) return to_rgb8(std::move(*image));
  log_info(kPreviewLogModule, "OGP 预览 TurboJPEG 失败，回退降压解码: {} | {}", path, image.error().text());
  return decode_downscaled_rgb8(path, max_side);
}

// The capped libspng decode, its EXIF orientation applied; the general decoders behind it.
std::expected<Rgb8Image, EngineError> decode_preview_png(const std::string& path, uint32_t max_side) {
  const auto start = std::chrono::steady_clock::now();
  auto bytes = read_file_bytes(path);
  // A read failure is put into the same result type as a decode failure, so both take the fallback
  // path below.
  std::expected<Rgb8Image, EngineError> image =
      bytes ? decode_png_rgb8(*bytes)
            : std::unexpected(EngineError{fmt::format("无法打开 PNG {}: {}", path, bytes.error().text()), {}});
  if (image) {
    log_info(kPreviewLogModule, "[ogp] preview_decode format=png decoder=spng decode_ms={} path={}",
             preview_elapsed_ms(start), path);
    const auto orientation = read_exif_orientation(path);
    // A photo whose orientation cannot be read is kept as stored; that is not treated as an error.
    if (orientation && *orientation != ExifOrientation::Normal) {
      // Taken before the image is replaced, since the log line reports both sizes and a rotation
      // by 90° swaps them.
      const uint32_t raw_w = image->width, raw_h = image->height;
      *image = apply_orientation(*image, *orientation);
      log_debug(kPreviewLogModule, "[EXIF] ogp_preview: {} | orientation={} | raw={}x{} -> corrected={}x{}", path,
                static_cast<int>(*orientation), raw_w, raw_h, image->width, image->height);
    }
    return image;
  }
  log_info(kPreviewLogModule, "[ogp] preview_decode format=png decoder=image_fallback spng_err={} path={}",
           image.error().text(), path);
  auto opened = open_image(path);
  if (opened) return to_rgb8(std::move(*opened));
  log_info(kPreviewLogModule, "OGP 预览 PNG 快速解码失败，回退: {} | {}", path, opened.error().text());
  // Last resort after two failed decoders, and the only one here that is given max_side; its error
  // is the one returned.
  return decode_downscaled_rgb8(path, max_side);
}

void resize_png_to_plan(Rgb8Image& image, PixelSize plan) {
  if (image.width == plan.width && image.height == plan.height) return;
  const auto start = std::chrono::steady_clock::now();
  // The input size is saved for the log because the next statement overwrites the image.
  const uint32_t in_w = image.width, in_h = image.height;
  image = resize_rgb8(image, plan.width, plan.height, ResampleFilter::Lanczos3);
  log_info(kPreviewLogModule, "[ogp] preview_decode format=png resize_ms={} in={}x{} out={}x{}",
           preview_elapsed_ms(start), in_w, in_h, plan.width, plan.height);
}

}  // namespace

// Long sides up to 6000 share the limit 3000, and beyond that it is half the side: 8000 gives
// 4000. The two rules meet at 6000, so the limit does not jump.
uint32_t preview_max_side(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  return long_side <= 6000 ? 3000 : long_side / 2;
}

PixelSize preview_size(uint32_t width, uint32_t height) {
  return fit_within_max_side(width, height, preview_max_side(width, height));
}

std::expected<OgpPreviewBase, EngineError> decode_preview_base(const std::string& path) {
  const auto full = read_image_dimensions(path);
  if (!full) return std::unexpected(full.error());
  const uint32_t max_side = preview_max_side(full->width, full->height);
  const PixelSize plan = preview_size(full->width, full->height);
  // Read before decoding. If the file is rewritten meanwhile, the entry carries the older key, and
  // a later call with a newer one decodes again instead of serving stale pixels.
  const FileKey key = file_mtime_key(path);

  auto guard = preview_base_slot().lock();
  // A poisoned slot is reported as an error before its contents are looked at.
  if (guard.poisoned()) return std::unexpected(EngineError{fmt::format("ogp preview base slot: {}", kPoisonedSlotText), {}});
  if (*guard && (*guard)->path == path && (*guard)->key == key) {
    const PreviewBaseEntry& entry = **guard;
    // A hit shares the kept pixels without copying them and reports 0 ms of decoding.
    return OgpPreviewBase{entry.image, entry.scale_x, entry.scale_y, max_side, 0};
  }
  const auto start = std::chrono::steady_clock::now();
  std::expected<Rgb8Image, EngineError> image = has_jpeg_extension(path) ? decode_preview_jpeg(path, full->width, full->height, max_side)
                                                : has_png_extension(path)  ? decode_preview_png(path, max_side)
                                                                           : decode_downscaled_rgb8(path, max_side);
  // Returns before the slot is written, so a failed decode leaves the previous entry in place.
  if (!image) return std::unexpected(std::move(image.error()));
  // The first two PNG decoders take no size limit, so the image is brought to the planned size
  // here; nothing happens if it already matches.
  if (has_png_extension(path)) resize_png_to_plan(*image, plan);
  // The axes have separate factors because each planned side is a whole number and rounding may
  // differ. A side of 6000 planned at 3000 gives 0.5; the lower bound of 1 prevents a division by
  // zero.
  const float scale_x = static_cast<float>(plan.width) / static_cast<float>(std::max(full->width, 1u));
  const float scale_y = static_cast<float>(plan.height) / static_cast<float>(std::max(full->height, 1u));
  // One reference goes into the slot and the other is moved to the caller, so both hold the same
  // pixels.
  auto shared = std::make_shared<const Rgb8Image>(std::move(*image));
  *guard = PreviewBaseEntry{path, key, shared, scale_x, scale_y};
  return OgpPreviewBase{std::move(shared), scale_x, scale_y, max_side, preview_elapsed_ms(start)};
}

void clear_preview_base_cache() {
  auto guard = preview_base_slot().lock();
  // A poisoned slot is left as it is, and decode_preview_base goes on reporting it.
  if (!guard.poisoned()) guard->reset();
}

std::expected<std::string, EngineError> warm_preview_base(const std::string& path) {
  std::error_code error;
  // The error_code overload returns false instead of throwing, so a missing file, a directory and
  // an inaccessible path all give the same message.
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::unexpected(EngineError{fmt::format("底图不存在: {}", path), {}});
  }
  // The returned image is dropped; the useful effect is the entry left in the slot for the next
  // request.
  auto base = decode_preview_base(path);
  if (!base) return std::unexpected(std::move(base.error()));
  return std::string("ok");
}

std::expected<std::vector<uint8_t>, EngineError> load_fused_preview_jpeg_packed(const std::string& path,
                                                                               uint32_t width, uint32_t height) {
  // A photo without a fused preview is loaded from its own file, which may be a PNG, a TIFF or a RAW.
  if (!has_jpeg_extension(path)) {
    // Here width and height only set the size limit, whereas the JPEG branch also passes them to
    // the decoder.
    auto other = decode_downscaled_rgb8(path, preview_max_side(width, height));
    if (!other) return std::unexpected(std::move(other.error()));
    return pack_rgba(*other);
  }
  // Unlike decode_preview_jpeg, a failure here is returned at once, with no second decoder tried.
  auto image = decode_jpeg_scaled(path, width, height, preview_max_side(width, height));
  if (!image) return std::unexpected(std::move(image.error()));
  return pack_rgba(to_rgb8(std::move(*image)));
}

}  // namespace engine
