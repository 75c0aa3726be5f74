#include "image/jpeg/jpeg_block_decode.h"

#include <fmt/format.h>

#include "image/file_bytes.h"
#include "image/image_crop.h"
#include "image/raw/raw_extensions.h"

namespace engine {

std::expected<std::optional<RegionPayload>, EngineError> read_region_payload(const std::string& path) {
  if (is_raw_extension(path)) return std::nullopt;
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const auto start = find_jpeg_start(*bytes);
  if (!start) return std::nullopt;
  bytes->erase(bytes->begin(), bytes->begin() + static_cast<ptrdiff_t>(*start));
  return RegionPayload{std::move(*bytes), *start == 0};
}

namespace {

BlockDecodeFailure decode_failure(RgbDecodeFailure failure) {
  return {failure.buffer_mismatch ? BlockDecodeStep::buffer : BlockDecodeStep::decode, std::move(failure.text)};
}

// At 1/8 each output pixel comes from its own MCU alone: the library then uses no context rows and no
// smoothing upsampling (chroma is brought to size by the IDCT). So the block cut out of the whole picture
// decoded at 1/8 has exactly the pixels of the cropped block decoded at 1/8, and costs less: the lossless
// crop reads every coefficient of the file into memory and re-encodes the block, while a 1/8 decode does
// little more than read them once.
bool whole_eighth_serves(const JpegHeader& whole, StoredRect block, uint32_t denominator) {
  return denominator == 8 && block.x % 8 == 0 && block.y % 8 == 0 && uint64_t{block.x} + block.width <= whole.width &&
         uint64_t{block.y} + block.height <= whole.height;
}

std::expected<Rgb8Image, BlockDecodeFailure> decode_block_from_whole_eighth(std::span<const uint8_t> jpeg,
                                                                            const JpegHeader& whole, StoredRect block) {
  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::open_block, decompressor.error()});
  auto image = decode_rgb8_scaled(*decompressor, jpeg, whole, 8);
  if (!image) return std::unexpected(decode_failure(std::move(image.error())));
  return crop_rgb8(*image, block.x / 8, block.y / 8, scaled_side(block.width, 8), scaled_side(block.height, 8));
}

}  // namespace

std::expected<Rgb8Image, BlockDecodeFailure> decode_jpeg_block_by_crop(std::span<const uint8_t> jpeg, StoredRect block,
                                                                       uint32_t denominator) {
  auto transformer = TjHandle::transformer();
  if (!transformer)
    return std::unexpected(BlockDecodeFailure{BlockDecodeStep::create_transformer, transformer.error()});
  const auto cropped = lossless_crop(*transformer, jpeg, block);
  if (!cropped) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::crop, cropped.error()});

  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::open_block, decompressor.error()});
  const auto header = read_jpeg_header(*decompressor, *cropped);
  if (!header) return std::unexpected(BlockDecodeFailure{BlockDecodeStep::open_block, header.error()});
  auto image = decode_rgb8_scaled(*decompressor, *cropped, *header, denominator);
  if (!image) return std::unexpected(decode_failure(std::move(image.error())));
  return std::move(*image);
}

std::expected<Rgb8Image, BlockDecodeFailure> decode_jpeg_block(std::span<const uint8_t> jpeg, const JpegHeader& whole,
                                                               StoredRect block, uint32_t denominator) {
  if (whole_eighth_serves(whole, block, denominator)) return decode_block_from_whole_eighth(jpeg, whole, block);
  return decode_jpeg_block_by_crop(jpeg, block, denominator);
}

EngineError block_decode_error(const BlockDecodeFailure& failure, const BlockDecodeTexts& texts) {
  switch (failure.step) {
    case BlockDecodeStep::crop:
      return {fmt::format(fmt::runtime(texts.crop_failed), failure.text), {}};
    case BlockDecodeStep::decode:
      return {fmt::format(fmt::runtime(texts.decode_failed), failure.text), {}};
    case BlockDecodeStep::buffer:
      return {texts.buffer_mismatch, {}};
    case BlockDecodeStep::create_transformer:
    case BlockDecodeStep::open_block:
      break;
  }
  return {failure.text, {}};
}

}  // namespace engine
