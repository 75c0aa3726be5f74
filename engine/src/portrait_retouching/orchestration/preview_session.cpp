/*
 * Picks the picture a session currently shows and packs it for a reply as width, height and four
 * bytes per pixel. A working image is converted only when the reply is filled, and the same pass
 * writes a second copy to keep. That kept copy can answer a later request as long as the session
 * still holds the very picture it was packed from.
 */
#include "portrait_retouching/orchestration/preview_session.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstddef>
#include <cstring>

namespace engine {
namespace {

// Lowest byte first: 258 is written as 2, 1, 0, 0.
void put_preview_u32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Copied in slices on the data-parallel pool, so that fresh pages (a reply's, a kept copy's) are faulted in
// by several threads rather than one.
void copy_in_slices(std::span<const uint8_t> from, std::span<uint8_t> to) {
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, from.size(), kSlice),
                    [&](const tbb::blocked_range<std::size_t>& slice) {
                      std::memcpy(to.data() + slice.begin(), from.data() + slice.begin(), slice.size());
                    });
}

}  // namespace

// Looks from the last stage back to the first, so the most processed output present wins; with no
// stage output, the base image is shown.
const WorkingRgb& current_picture(const PreviewSession& session) {
  const PipelineContext& context = session.context;
  if (context.color_output) return *context.color_output;
  if (context.skin_output) return *context.skin_output;
  if (context.warp_output) return *context.warp_output;
  if (context.stage_a_output) return *context.stage_a_output;
  return context.base_image;
}

std::vector<uint8_t> pack_rgb_preview(const Rgb8Image& image) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  // The 255 fill supplies each pixel's fourth byte, which the loop never writes; pixels missing
  // from a short source stay white.
  std::vector<uint8_t> packed(8 + pixels * 4, 255);
  put_preview_u32(packed, 0, image.width);
  put_preview_u32(packed, 4, image.height);
  for (std::size_t i = 0; i < pixels && i * 3 + 2 < image.pixels.size(); ++i) {
    packed[8 + i * 4] = image.pixels[i * 3];
    packed[8 + i * 4 + 1] = image.pixels[i * 3 + 1];
    packed[8 + i * 4 + 2] = image.pixels[i * 3 + 2];
  }
  return packed;
}

std::expected<KeptPacking, std::string> pack_working_preview(std::shared_ptr<const WorkingRgb> image) {
  const std::size_t pixels = std::size_t{image->width} * image->height;
  if (image->data.size() < pixels * 3) return std::unexpected(std::string("working rgb size"));
  const std::size_t size = 8 + pixels * 4;
  // Left uninitialised: these bytes hold the picture only after the reply's fill function has run.
  std::shared_ptr<uint8_t[]> kept = std::make_shared_for_overwrite<uint8_t[]>(size);
  // The lambda shares ownership of the image and the kept buffer, so both live until the fill,
  // even if the session drops them.
  bridge::FilledBytes reply{size, [image = std::move(image), kept](std::span<uint8_t> packed) {
                              for (std::size_t i = 0; i < 4; ++i) {
                                packed[i] = static_cast<uint8_t>(image->width >> (8 * i));
                                packed[4 + i] = static_cast<uint8_t>(image->height >> (8 * i));
                              }
                              std::memcpy(kept.get(), packed.data(), 8);
                              // Sizes were checked when the value was made, so this cannot fail.
                              (void)working_rgb_into_rgba_twice(*image, packed.subspan(8),
                                                                {kept.get() + 8, packed.size() - 8});
                            }};
  return KeptPacking{std::move(reply), PackedBytes{std::move(kept), size}};
}

bridge::FilledBytes filled_bytes_of(std::vector<uint8_t> bytes) {
  auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  // Read before the move below empties the pointer.
  const std::size_t size = owned->size();
  return bridge::FilledBytes{size, [owned = std::move(owned)](std::span<uint8_t> out) { copy_in_slices(*owned, out); }};
}

bridge::FilledBytes filled_bytes_of(PackedBytes bytes) {
  const std::size_t size = bytes.size;
  return bridge::FilledBytes{size, [bytes = std::move(bytes)](std::span<uint8_t> out) {
                               copy_in_slices({bytes.data.get(), bytes.size}, out);
                             }};
}

std::optional<PackedBytes> kept_preview_of(const PreviewSession& session) {
  const std::optional<KeptPreview>& kept = session.kept_preview;
  const std::shared_ptr<const WorkingRgb>& picture = session.context.color_output;
  // Compares identity, not pixels: a new colour output misses even if it looks the same, and an
  // expired picture locks to null, which cannot match the non-null one.
  if (!kept || !picture || kept->picture.lock() != picture) return std::nullopt;
  return kept->packed;
}

}  // namespace engine
