// Embedded preview extraction from camera RAW files (extractCameraRawEmbeddedJpeg's path) over a folder of
// 200 DNG files with 1600 × 1067 JPEG previews, one thread.
// Peer: one `exiftool -b -PreviewImage -w` run over the same folder. Limit: at least 10× its files per second.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "image/raw/raw_preview.h"
#include "support/bench_process.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "support/dng_writer.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

constexpr int kFiles = 200;
constexpr int kOwnRounds = 5;
constexpr int kPeerRounds = 3;
constexpr double kRequiredSpeedup = 10.0;

// Smooth colours with a fine texture, so the JPEG has the weight of a camera preview.
std::vector<uint8_t> camera_like_preview() {
  engine::Rgb8Image rgb{1600, 1067, {}};
  rgb.pixels.reserve(size_t{rgb.width} * rgb.height * 3);
  for (uint32_t y = 0; y < rgb.height; ++y) {
    for (uint32_t x = 0; x < rgb.width; ++x) {
      const double texture = 20 * std::sin(x * 0.7) * std::cos(y * 0.45);
      rgb.pixels.push_back(static_cast<uint8_t>(std::clamp(60 + 150.0 * x / rgb.width + texture, 0.0, 255.0)));
      rgb.pixels.push_back(static_cast<uint8_t>(std::clamp(90 + 80.0 * y / rgb.height - texture, 0.0, 255.0)));
      rgb.pixels.push_back(static_cast<uint8_t>(std::clamp(120 + texture * 1.5, 0.0, 255.0)));
    }
  }
  auto jpeg = engine::encode_jpeg_turbo(rgb, 2, 92);
  if (!jpeg) throw std::runtime_error(jpeg.error().text());
  return engine::testing::with_exif_segment(*jpeg);
}

struct Folder {
  bench::TempDir dir{"bench_raw_preview"};
  std::vector<std::string> files;
};

void make_folder(Folder& folder, const std::vector<uint8_t>& preview) {
  fs::create_directory(folder.dir.root() / "raw");
  engine::testing::DngSpec spec{.width = 640, .height = 480, .preview_jpeg = preview,
                                .thumbnail = engine::testing::gradient_thumbnail(160, 120, 8)};
  for (int i = 0; i < kFiles; ++i) {
    folder.files.push_back(folder.dir.path("raw/IMG_" + std::to_string(1000 + i) + ".dng"));
    engine::testing::write_dng(folder.files.back(), spec);
  }
}

// One pass over the folder; fails unless every file gave exactly its embedded preview.
double own_pass(const Folder& folder, size_t preview_size) {
  const auto start = Clock::now();
  size_t matched = 0;
  for (const std::string& file : folder.files) {
    const auto jpeg = engine::extract_camera_raw_embedded_jpeg(file);
    if (jpeg && jpeg->size() == preview_size) ++matched;
  }
  const double elapsed = seconds_since(start);
  if (matched != folder.files.size()) throw std::runtime_error("an extraction did not give the embedded preview");
  return elapsed;
}

// The wall time of one exiftool run writing every preview into a fresh folder; negative when it cannot run.
double exiftool_pass(const Folder& folder, int round) {
  const fs::path out = folder.dir.root() / ("exiftool_" + std::to_string(round));
  fs::create_directory(out);
  const std::string pattern = (out / "%f.jpg").string();
  const std::string input = folder.dir.path("raw");
  const auto elapsed = bench::run_timed({.args = {"exiftool", "-q", "-b", "-PreviewImage", "-w", pattern, input}});
  if (!elapsed) return -1;
  const auto written = std::distance(fs::directory_iterator(out), {});
  if (written != kFiles) throw std::runtime_error("exiftool wrote " + std::to_string(written) + " previews");
  return *elapsed;
}

}  // namespace

int main() {
  const std::vector<uint8_t> preview = camera_like_preview();
  const size_t preview_size = preview.size();
  Folder folder;
  make_folder(folder, preview);
  std::printf("%d DNG files of 640 x 480 with a %zu-byte JPEG preview and a 160 x 120 bitmap thumbnail\n", kFiles,
              preview_size);

  own_pass(folder, preview_size);  // warm the page cache for both sides
  double own_best = 1e9;
  for (int i = 0; i < kOwnRounds; ++i) own_best = std::min(own_best, own_pass(folder, preview_size));
  double peer_best = 1e9;
  bench::Verdicts verdicts;
  for (int i = 0; i < kPeerRounds; ++i) {
    const double elapsed = exiftool_pass(folder, i);
    if (elapsed < 0) {
      std::printf("extractCameraRawEmbeddedJpeg: %.0f files/s\n", kFiles / own_best);
      verdicts.not_measured("speed-up over exiftool", "exiftool is not available (scripts/bench.sh installs it)");
      return verdicts.finish();
    }
    peer_best = std::min(peer_best, elapsed);
  }

  const double own_rate = kFiles / own_best;
  const double peer_rate = kFiles / peer_best;
  const double speedup = own_rate / peer_rate;
  std::printf("extractCameraRawEmbeddedJpeg: %8.0f files/s (best of %d passes, %.1f ms a pass)\n", own_rate,
              kOwnRounds, own_best * 1e3);
  std::printf("exiftool -b -PreviewImage -w: %8.0f files/s (best of %d runs, %.1f ms a run)\n", peer_rate,
              kPeerRounds, peer_best * 1e3);
  verdicts.at_least("speed-up over exiftool, files a second", speedup, kRequiredSpeedup, "x");
  return verdicts.finish();
}
