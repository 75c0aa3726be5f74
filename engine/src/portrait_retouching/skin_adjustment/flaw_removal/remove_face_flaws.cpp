#include "portrait_retouching/skin_adjustment/flaw_removal/remove_face_flaws.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "image/grid_parallel.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/model_output_check.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_maps.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_refill_scale.h"
#include "runtime/logging.h"

namespace engine {

namespace {

constexpr std::size_t kFlawTilePlane = static_cast<std::size_t>(kFlawTileSide) * kFlawTileSide;
constexpr float kFlawTextureReturn = 0.3f;

uint8_t flaw_byte(float value) { return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value))); }

// What every tile reads: the input as signed planes and the keep map (1 keep, 0 refill entirely).
struct FlawTileSource {
  const std::vector<float>& planes;
  const std::vector<float>& keep;
  uint32_t width;
  uint32_t height;
};

// The inpainting inputs of one tile: the masked image planes and the keep plane. Outside the image
// (the 32-pixel frame and the extension to whole tiles) both are 0.
struct FlawTileInput {
  std::vector<float> masked = std::vector<float>(3 * kFlawTilePlane);
  std::vector<float> keep = std::vector<float>(kFlawTilePlane);
};

FlawTileInput cut_flaw_tile(const FlawTileSource& source, uint32_t ty, uint32_t tx) {
  FlawTileInput tile;
  const std::size_t plane = std::size_t{source.width} * source.height;
  grid_for_each_row(kFlawTileSide, [&](std::size_t row) {
    const auto r = static_cast<int64_t>(row);
    const int64_t y = int64_t{ty} * kFlawTileStep + r - kFlawTileMargin;
    if (y < 0 || y >= source.height) return;
    for (int64_t c = 0; c < kFlawTileSide; ++c) {
      const int64_t x = int64_t{tx} * kFlawTileStep + c - kFlawTileMargin;
      if (x < 0 || x >= source.width) continue;
      const std::size_t at = static_cast<std::size_t>(y) * source.width + static_cast<std::size_t>(x);
      const std::size_t here = static_cast<std::size_t>(r * kFlawTileSide + c);
      const float keep = source.keep[at];
      tile.keep[here] = keep;
      for (std::size_t p = 0; p < 3; ++p) tile.masked[p * kFlawTilePlane + here] = source.planes[p * plane + at] * keep;
    }
  });
  return tile;
}

// The tile's own 512 × 512 area of the prediction, into the refill planes of the tiles' image (the margins
// and whatever lies beyond the image are dropped).
void store_flaw_tile(std::span<const float> prediction, uint32_t ty, uint32_t tx, const FlawTileSource& source,
                     std::vector<float>& refill) {
  const std::size_t plane = std::size_t{source.width} * source.height;
  const uint32_t first_row = ty * kFlawTileStep;
  const uint32_t rows = first_row < source.height ? std::min<uint32_t>(kFlawTileStep, source.height - first_row) : 0;
  grid_for_each_row(rows, [&](std::size_t row) {
    const auto r = static_cast<uint32_t>(row);
    const std::size_t y = first_row + r;
    for (uint32_t c = 0; c < kFlawTileStep; ++c) {
      const uint32_t x = tx * kFlawTileStep + c;
      if (x >= source.width) break;
      const std::size_t here = std::size_t{r + kFlawTileMargin} * kFlawTileSide + (c + kFlawTileMargin);
      for (std::size_t p = 0; p < 3; ++p) refill[p * plane + y * source.width + x] = prediction[p * kFlawTilePlane + here];
    }
  });
}

// The cells of one axis whose refill a tile's own area holds, widened by `halo` cells on each side and
// cut to the image.
struct TileSpan {
  uint32_t first = 0;
  uint32_t end = 0;
};

TileSpan tile_span(uint32_t tile, uint32_t halo, uint32_t size) {
  const uint32_t start = tile * kFlawTileStep;
  return {start > halo ? start - halo : 0, std::min(size, start + kFlawTileStep + halo)};
}

// Whether the composition reads the tile's refill: only a cell to refill (keep below 1) does, and with a
// reduced refill also its neighbours up to `halo` cells away, which its bilinear sample reaches. A tile no
// one reads is left out; its planes stay 0 and are weighted by 0.
bool tile_refill_is_read(const FlawTileSource& source, uint32_t ty, uint32_t tx, uint32_t halo) {
  const TileSpan rows = tile_span(ty, halo, source.height);
  const TileSpan columns = tile_span(tx, halo, source.width);
  for (uint32_t y = rows.first; y < rows.end; ++y) {
    const auto row = source.keep.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * source.width);
    if (std::any_of(row + columns.first, row + columns.end, [](float keep) { return keep < 1.0f; })) return true;
  }
  return false;
}

// Every tile the composition reads, in order, rows of tiles from the top: the refill planes of the
// source's size. `halo`: how far beyond its own cell a refilled cell's sample reaches.
std::expected<std::vector<float>, EngineError> inpaint_flaw_tiles(const FlawTileSource& source,
                                                                  const FlawModels& models, uint32_t halo) {
  std::vector<float> refill(3 * std::size_t{source.width} * source.height);
  const uint32_t rows = flaw_tile_count(source.height);
  const uint32_t columns = flaw_tile_count(source.width);
  for (uint32_t ty = 0; ty < rows; ++ty) {
    for (uint32_t tx = 0; tx < columns; ++tx) {
      if (!tile_refill_is_read(source, ty, tx, halo)) continue;
      const FlawTileInput tile = cut_flaw_tile(source, ty, tx);
      auto prediction = models.inpaint(tile.masked, tile.keep);
      if (!prediction) return std::unexpected(std::move(prediction.error()));
      if (auto full = require_model_output("flaw_inpainting", *prediction, 3 * kFlawTilePlane); !full) {
        return std::unexpected(std::move(full.error()));
      }
      store_flaw_tile(*prediction, ty, tx, source, refill);
    }
  }
  return refill;
}

// The image kept where the keep map says so and refilled elsewhere, the refill read from planes of the
// working scale (`factor` times smaller).
Rgb8Image compose_flaw_refill(const FlawTileSource& image, std::span<const float> refill, uint32_t refill_width,
                              uint32_t refill_height, uint32_t factor) {
  Rgb8Image out{image.width, image.height, std::vector<uint8_t>(std::size_t{image.width} * image.height * 3)};
  const std::size_t plane = std::size_t{image.width} * image.height;
  grid_for_each_row(image.height, [&](std::size_t y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const std::size_t at = y * image.width + x;
      const float keep = image.keep[at];
      for (std::size_t p = 0; p < 3; ++p) {
        const float fill = sample_flaw_refill(refill, refill_width, refill_height, factor, p, x, static_cast<uint32_t>(y));
        const float value = image.planes[p * plane + at] * keep + (1.0f - keep) * fill;
        out.pixels[at * 3 + p] = flaw_byte(((value + 1.0f) * 0.5f) * 255.0f);
      }
    }
  });
  return out;
}

// The refill at its working scale, composed at the image's size.
std::expected<Rgb8Image, EngineError> refill_flaws(const FlawTileSource& image, const FlawModels& models) {
  const uint32_t factor = flaw_refill_factor(image.width, image.height);
  if (factor == 1) {
    auto refill = inpaint_flaw_tiles(image, models, 0);
    if (!refill) return std::unexpected(std::move(refill.error()));
    return compose_flaw_refill(image, *refill, image.width, image.height, 1);
  }
  const FlawPlanes reduced = reduce_flaw_planes(image.planes, image.keep, image.width, image.height, factor);
  // A full-size pixel samples the two cells about its position on each axis: its own and one neighbour.
  auto refill = inpaint_flaw_tiles({reduced.planes, reduced.keep, reduced.width, reduced.height}, models, 1);
  if (!refill) return std::unexpected(std::move(refill.error()));
  return compose_flaw_refill(image, *refill, reduced.width, reduced.height, factor);
}

// Blends the refill by a = m^1.5 and returns 30 % of the input's detail (input minus its 3 × 3 mean),
// scaled by m, on every pixel with a strength.
void blend_flaw_refill(const Rgb8Image& input, std::span<const float> strength, Rgb8Image& refilled) {
  grid_for_each_row(input.height, [&](std::size_t y) {
    for (std::size_t i = y * input.width; i < (y + 1) * input.width; ++i) {
      const float m = strength[i];
      if (!(m > 0.0f)) continue;
      const float a = std::pow(m, 1.5f);
      const auto x = static_cast<uint32_t>(i - y * input.width);
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t at = i * 3 + c;
        const float original = input.pixels[at];
        const uint8_t blended = flaw_byte((1.0f - a) * original + a * static_cast<float>(refilled.pixels[at]));
        const uint8_t mean = box_mean_3x3_at(input, x, static_cast<uint32_t>(y), static_cast<int>(c));
        const float detail = original - static_cast<float>(mean);
        refilled.pixels[at] = flaw_byte(static_cast<float>(blended) + (kFlawTextureReturn * m) * detail);
      }
    }
  });
}

}  // namespace

uint32_t flaw_tile_count(uint32_t side) { return (side + kFlawTileStep - 1) / kFlawTileStep; }

std::expected<Rgb8Image, EngineError> remove_face_flaws(const Rgb8Image& image, const FlawModels& models) {
  if (image.width == 0 || image.height == 0) return std::unexpected(EngineError{"祛瑕疵输入图像尺寸为 0", {}});
  const std::vector<float> view_tensor = signed_unit_planes(flaw_detection_view(image));
  auto detection = models.detect(view_tensor);
  if (!detection) return std::unexpected(std::move(detection.error()));
  constexpr auto detection_values = static_cast<std::size_t>(kFlawDetectionSide * kFlawDetectionSide);
  if (auto full = require_model_output("flaw_detection", *detection, detection_values); !full) {
    return std::unexpected(std::move(full.error()));
  }
  std::vector<float> strength = flaw_probability_map(*detection, image.width, image.height);
  if (std::ranges::none_of(strength, [](float p) { return p >= 0.35f; })) {
    log_info(kRetouchLogModule, "未检测到瑕疵");
    return image;
  }
  std::vector<float> keep(strength.size());
  grid_for_each_row(image.height, [&](std::size_t y) {
    for (std::size_t i = y * image.width; i < (y + 1) * image.width; ++i) {
      strength[i] = flaw_strength(strength[i]);
      keep[i] = 1.0f - strength[i];
    }
  });
  log_info(kRetouchLogModule, "检测到瑕疵像素: {}", std::ranges::count_if(keep, [](float k) { return k < 0.999f; }));

  const std::vector<float> planes = signed_unit_planes(image);
  auto refilled = refill_flaws({planes, keep, image.width, image.height}, models);
  if (!refilled) return refilled;
  blend_flaw_refill(image, strength, *refilled);
  return refilled;
}

std::expected<Rgb8Image, EngineError> remove_face_flaws(const Rgb8Image& image, SessionSlot detection,
                                                        SessionSlot inpainting) {
  return remove_face_flaws(image, flaw_models_from_slots(std::move(detection), std::move(inpainting)));
}

}  // namespace engine
