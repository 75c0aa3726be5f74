// The layered PSD writer on a 6000 × 4000 photo: build_layered_psd of one full-canvas base layer (RGBA, opaque)
// with the composite beside ImageMagick's convert writing the same picture as an RLE-compressed PSD, in the same
// run. convert's time includes its start and the read of a raw RGBA file, so it is generous to the peer by a few
// milliseconds at most. Limit: no slower than convert.
// PackBits alone over the four planes of the layer (one row at a time, as the writer packs them) beside memcpy
// of the same bytes, in MB/s.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ogp_psd_write/rle.h"
#include "ogp_psd_write/writer.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kRounds = 5;
constexpr int kPeerRuns = 3;

struct Picture {
  std::vector<uint8_t> rgba;
  std::vector<uint8_t> rgb;
};

Picture photo_picture() {
  const engine::Rgb8Image photo = bench::detailed_photo(kWidth, kHeight, 3);
  Picture picture{std::vector<uint8_t>(size_t{kWidth} * kHeight * 4), photo.pixels};
  for (size_t i = 0, j = 0; i < photo.pixels.size(); i += 3, j += 4) {
    std::copy_n(photo.pixels.begin() + static_cast<ptrdiff_t>(i), 3, picture.rgba.begin() + static_cast<ptrdiff_t>(j));
    picture.rgba[j + 3] = 255;
  }
  return picture;
}

// The planes of an interleaved RGBA picture, one after the other: what PackBits reads.
std::vector<uint8_t> planar(const std::vector<uint8_t>& rgba) {
  const size_t pixels = rgba.size() / 4;
  std::vector<uint8_t> planes(rgba.size());
  for (size_t i = 0; i < pixels; ++i) {
    for (size_t c = 0; c < 4; ++c) planes[c * pixels + i] = rgba[i * 4 + c];
  }
  return planes;
}

std::optional<double> convert_ms(const bench::TempDir& folder, const std::vector<uint8_t>& rgba) {
  const std::string input = folder.write("picture.rgba", rgba);
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const bench::Command convert{.args = {"convert", "-size", size, "-depth", "8", "rgba:" + input, "-compress", "RLE",
                                        folder.path("convert.psd")},
                               .output_file = folder.path("convert.txt"),
                               .errors_to_output = true};
  double best = 1e9;
  for (int i = 0; i < kPeerRuns; ++i) {
    const auto seconds = bench::run_timed(convert);
    if (!seconds) return std::nullopt;
    best = std::min(best, *seconds * 1e3);
  }
  return best;
}

}  // namespace

int main() {
  const bench::TempDir folder("bench_ogp_psd_write");
  const Picture picture = photo_picture();
  ogp_psd::PsdLayerInput base;
  base.name = "底图";
  base.width = kWidth;
  base.height = kHeight;
  base.rgba = picture.rgba;
  const std::vector<ogp_psd::PsdLayerInput> layers{base};

  size_t file_size = 0;
  const bench::BestAndMedian psd = bench::time_rounds(kRounds, [&] {
    auto bytes = ogp_psd::build_layered_psd(kWidth, kHeight, layers, picture.rgb);
    if (!bytes) throw std::runtime_error(bytes.error());
    file_size = bytes->size();
  });
  std::printf("build_layered_psd 6000x4000, base layer + composite: best %.1f ms, median %.1f ms (%zu bytes)\n",
              psd.best * 1e3, psd.median * 1e3, file_size);
  bench::Verdicts verdicts;
  if (const auto peer = convert_ms(folder, picture.rgba)) {
    std::printf("convert rgba -> RLE PSD, same picture:           best %.1f ms (process, read and write)\n", *peer);
    verdicts.at_most("build_layered_psd / convert (best)", psd.best * 1e3 / *peer, 1.0, "x");
  } else {
    verdicts.not_measured("build_layered_psd / convert (best)", "convert (ImageMagick) is not available");
  }

  const std::vector<uint8_t> planes = planar(picture.rgba);
  std::vector<uint8_t> packed;
  packed.reserve(planes.size() + planes.size() / 64);
  const bench::BestAndMedian packbits = bench::time_rounds(kRounds, [&] {
    packed.clear();
    for (size_t row = 0; row < planes.size() / kWidth; ++row) {
      ogp_psd::packbits_encode_row_into(std::span(planes).subspan(row * kWidth, kWidth), packed);
    }
  });
  std::vector<uint8_t> copy(planes.size());
  const bench::BestAndMedian memcpy_time =
      bench::time_rounds(kRounds, [&] { std::memcpy(copy.data(), planes.data(), planes.size()); });
  const double megabytes = planes.size() / 1e6;
  std::printf("PackBits over the 4 planes (%.0f MB -> %.0f MB): %.0f MB/s; memcpy %.0f MB/s (ratio %.1f)\n", megabytes,
              packed.size() / 1e6, megabytes / packbits.best, megabytes / memcpy_time.best,
              packbits.best / memcpy_time.best);
  return verdicts.finish();
}
