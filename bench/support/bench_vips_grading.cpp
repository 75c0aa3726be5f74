#include "support/bench_vips_grading.h"

#include <cstdint>
#include <string>

#include "support/bench_process.h"

namespace bench {
namespace {

// A portable float map, bottom row first, which vips reads as float RGB.
std::string write_pfm(const TempDir& folder, const engine::WorkingRgb& image) {
  const std::string header = "PF\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n-1.0\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  const size_t row_bytes = size_t{image.width} * 3 * sizeof(float);
  for (uint32_t y = image.height; y-- > 0;) {
    const auto* row = reinterpret_cast<const uint8_t*>(image.data.data() + size_t{y} * image.width * 3);
    bytes.insert(bytes.end(), row, row + row_bytes);
  }
  return folder.write("photo.pfm", bytes);
}

std::optional<double> vips_seconds(const std::vector<std::string>& args, int threads) {
  auto seconds = run_timed({.args = args, .extra_env = {"VIPS_CONCURRENCY=" + std::to_string(threads)}});
  if (!seconds) return std::nullopt;
  return *seconds;
}

}  // namespace

std::optional<std::vector<double>> vips_grading_chain_seconds(const TempDir& folder, const engine::WorkingRgb& image,
                                                              int threads, int rounds) {
  const std::string photo = folder.path("photo.v");
  const std::string lab = folder.path("lab.v");
  const std::string back = folder.path("back.v");
  const std::string sharp = folder.path("sharp.v");
  if (!vips_seconds({"vips", "copy", write_pfm(folder, image), photo}, threads)) return std::nullopt;
  std::vector<double> totals;
  for (int round = 0; round <= rounds; ++round) {
    const auto to_lab = vips_seconds({"vips", "colourspace", photo, lab, "lab"}, threads);
    const auto to_rgb = to_lab ? vips_seconds({"vips", "colourspace", lab, back, "scrgb"}, threads) : std::nullopt;
    const auto sharpened = to_rgb ? vips_seconds({"vips", "sharpen", back, sharp}, threads) : std::nullopt;
    if (!sharpened) return std::nullopt;
    if (round > 0) totals.push_back(*to_lab + *to_rgb + *sharpened);  // round 0 warms the caches
  }
  return totals;
}

}  // namespace bench
