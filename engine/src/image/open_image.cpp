/*
 * Reads the file into memory once and offers the same bytes to up to three decoders in turn:
 * TurboJPEG, libspng, then the general codec. Both fast paths give an empty optional when the
 * content is not theirs and also when their decoder fails, so control falls through to the next
 * step. Only decode_general turns a decoding failure into an error for the caller. The fast paths
 * use the orientation that open_image reads up front, while decode_general asks its own decoder
 * for it.
 */
#include "image/open_image.h"

#include "image/exif/exif_orientation.h"
#include "image/file_bytes.h"
#include "image/general_decoder.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "image/jpeg_icc.h"
#include "image/png_fast_decode.h"
#include "runtime/logging.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

constexpr std::string_view kLogModule = "vexilo_ai_native::common::image_utils";

// An upright picture only hands its pixels over by move; any other orientation builds a second
// image from the first.
DecodedImage upright(Rgb8Image&& image, ExifOrientation orientation) {
  if (orientation == ExifOrientation::Normal) return to_decoded_image(std::move(image));
  return to_decoded_image(apply_orientation(image, orientation));
}

std::optional<DecodedImage> try_jpeg_fast_path(const std::string& path, std::span<const uint8_t> bytes,
                                               ExifOrientation orientation) {
  // The picture may start after some leading bytes, so the decoder gets the span from the start
  // that was found rather than the whole file.
  const auto start = find_jpeg_start(bytes);
  if (!start) return std::nullopt;
  auto decoded = decode_jpeg_turbo_rgb8(bytes.subspan(*start));
  if (decoded) return upright(std::move(*decoded), orientation);
  log_debug(kLogModule, "TurboJPEG 整图解码失败，改用通用解码器: {} | {}", path, decoded.error().text());
  return std::nullopt;
}

std::optional<DecodedImage> try_png_fast_path(const std::string& path, std::span<const uint8_t> bytes,
                                              ExifOrientation orientation) {
  if (!has_png_signature(bytes)) return std::nullopt;
  auto decoded = decode_png_rgb8(bytes);
  if (decoded) return upright(std::move(*decoded), orientation);
  log_debug(kLogModule, "libspng 解码失败，改用通用解码器: {} | {}", path, decoded.error().text());
  return std::nullopt;
}

std::expected<DecodedImage, EngineError> decode_general(const std::string& path, std::span<const uint8_t> bytes) {
  codec::MemorySource source(bytes);
  auto decoder = make_file_decoder(path, source, shared_errors::cannot_create_decoder);
  if (!decoder) return std::unexpected(std::move(decoder.error()));
  // A decoder that reports no orientation counts as code 1, the EXIF value for an upright picture.
  const ExifOrientation orientation = exif_orientation_from_code((*decoder)->orientation().value_or(1));
  auto image = (*decoder)->decode();
  if (!image) return std::unexpected(shared_errors::cannot_decode_image(path, image.error()));
  const bool truncated = image->truncated;  // the conversions below make new images

  // The bytes decide this, not the extension, so a JPEG that TurboJPEG rejected still gets its
  // colours converted here. Other formats skip the block and keep the layout they were decoded to.
  if (const auto start = find_jpeg_start(bytes)) {
    auto converted = jpeg_icc_to_srgb(to_rgb8(std::move(*image)), bytes.subspan(*start));
    if (!converted) return std::unexpected(std::move(converted.error()));
    *image = to_decoded_image(std::move(*converted));
  }
  image->truncated = truncated;
  if (orientation == ExifOrientation::Normal) return std::move(*image);
  // The unturned image stays alive next to the turned one because the log line prints the sizes of
  // both.
  DecodedImage turned = apply_orientation(*image, orientation);
  turned.truncated = truncated;
  log_debug(kLogModule, "[EXIF] open_image: {} | orientation={} | raw={}x{} -> corrected={}x{}", path,
            orientation_code(orientation), image->width, image->height, turned.width, turned.height);
  return turned;
}

}  // namespace

std::expected<DecodedImage, EngineError> open_image(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (bytes->empty()) return std::unexpected(EngineError{fmt::format("图片文件为空 {}", path), {}});
  // Every file passes the probe, so content the codec cannot identify fails here.
  auto orientation = read_exif_orientation(path);
  if (!orientation) return std::unexpected(std::move(orientation.error()));
  if (auto image = try_jpeg_fast_path(path, *bytes, *orientation)) return std::move(*image);
  if (auto image = try_png_fast_path(path, *bytes, *orientation)) return std::move(*image);
  return decode_general(path, *bytes);
}

std::expected<DecodedImage, EngineError> refuse_truncated(std::expected<DecodedImage, EngineError> opened) {
  // The first test lets an error through untouched and keeps the flag from being read where there
  // is no image.
  if (opened && opened->truncated) return std::unexpected(EngineError{"照片数据不完整：文件在图像中途结束", {}});
  return opened;
}

std::expected<DecodedImage, EngineError> open_whole_image(const std::string& path) {
  return refuse_truncated(open_image(path));
}

}  // namespace engine
