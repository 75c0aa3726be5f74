/*
 * Reads the EXIF block and print resolution of a source, writes them into a newly encoded JPEG,
 * and measures how many bytes that adds. The measurement uses the same with_carried_metadata as
 * the real write, so a change to what gets embedded is counted as well.
 */
#include "compression/carried_metadata.h"

#include "image/exif/exif_jpeg_segment.h"
#include "image/jpeg/jfif_density.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/rgb8_image.h"
#include "image/source_print_resolution.h"

namespace engine::compress {
namespace {

constexpr uint32_t kProbeSide = 16;
constexpr float kProbeQuality = 90.0f;

}  // namespace

CarriedMetadata read_carried_metadata(const std::string& path) {
  return {read_exif_block(path), read_source_print_resolution(path)};
}

std::expected<std::vector<uint8_t>, EngineError> with_carried_metadata(std::vector<uint8_t> jpeg,
                                                                       const CarriedMetadata& metadata,
                                                                       uint32_t width, uint32_t height) {
  if (metadata.resolution) {
    if (auto stated = write_jfif_density(jpeg, jfif_density(*metadata.resolution)); !stated) {
      return std::unexpected(std::move(stated.error()));
    }
  }
  if (!metadata.exif) return jpeg;
  return embed_exif_in_jpeg(std::move(jpeg), *metadata.exif, width, height);
}

uint64_t carried_metadata_bytes(const CarriedMetadata& metadata) {
  if (!metadata.exif) return 0;  // the density is written in place
  // The cost is found by embedding into a plain grey 16×16 JPEG and comparing sizes. A failed
  // encode or embed, or a result that did not grow, counts as 0.
  const Rgb8Image probe{kProbeSide, kProbeSide, std::vector<uint8_t>(size_t{kProbeSide} * kProbeSide * 3, 128)};
  auto plain = encode_jpeg_turbo(probe, kSubsamp420, kProbeQuality);
  if (!plain) return 0;
  const uint64_t plain_bytes = plain->size();
  const auto carried = with_carried_metadata(std::move(*plain), metadata, kProbeSide, kProbeSide);
  return carried && carried->size() > plain_bytes ? carried->size() - plain_bytes : 0;
}

}  // namespace engine::compress
