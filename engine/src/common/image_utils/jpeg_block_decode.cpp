/*
 * Loads the JPEG bytes of a photo and decodes a single block of it. The block is first cut out
 * losslessly as a small JPEG, and that one is then decoded at the given denominator, so the full
 * picture is not turned into pixels. Failures carry the step they happened in, which
 * block_decode_error turns into the caller's wording.
 */
#include "common/image_utils/jpeg_block_decode.h"

#include <fmt/format.h>

#include "common/image_utils/file_bytes.h"
#include "common/image_utils/raw_extensions.h"

namespace engine {

std::expected<std::optional<RegionPayload>, EngineError> read_region_payload(const std::string& path) {
  if (is_raw_extension(path)) return std::nullopt;
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const auto start = find_jpeg_start(*bytes);
  // An empty optional means the file holds no JPEG to cut from, which is not an error; a failed
  // read is.
  if (!start) return std::nullopt;
  // Drops what precedes the JPEG, so the payload begins at its first byte. The flag stored beside
  // it tells whether there was nothing to drop.
  bytes->erase(bytes->begin(), bytes->begin() + static_cast<ptrdiff_t>(*start));
  return RegionPayload{std::move(*bytes), *start == 0};
}

std::expected<Rgb8Image, BlockDecodeFailure> decode_jpeg_block(std::span<const uint8_t> jpeg, StoredRect block,
                                                               uint32_t denominator) {
  auto transformer = TjHandle::transformer();
  if (!transformer) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::create_transformer, transformer.error()});
  const auto cropped = lossless_crop(*transformer, jpeg, block);
  if (!cropped) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::crop, cropped.error()});

  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::open_block, decompressor.error()});
  const auto header = read_jpeg_header(*decompressor, *cropped);
  if (!header) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::open_block, header.error()});
  auto image = decode_rgb8_scaled(*decompressor, *cropped, *header, denominator);
  if (!image) {
    const BlockDecodeStep step = image.error().buffer_mismatch ? BlockDecodeStep::buffer : BlockDecodeStep::decode;
    return std::unexpected(BlockDecodeFailure{step, std::move(image.error().text)});
  }
  return std::move(*image);
}

EngineError block_decode_error(const BlockDecodeFailure& failure, const BlockDecodeTexts& texts) {
  switch (failure.step) {
    case BlockDecodeStep::crop: return {fmt::format(fmt::runtime(texts.crop_failed), failure.text), {}};
    // The templates are known only at run time, so a malformed one makes fmt throw here instead of
    // failing the build.
    case BlockDecodeStep::decode: return {fmt::format(fmt::runtime(texts.decode_failed), failure.text), {}};
    case BlockDecodeStep::buffer: return {texts.buffer_mismatch, {}};
    case BlockDecodeStep::create_transformer:
    case BlockDecodeStep::open_block: break;
  }
  return {failure.text, {}};
}

}  // namespace engine
