// Batch compression of 50 camera-sized JPEGs (6000 × 4000, quality 92) to a 3000 px long side at quality 90,
// the compression tool's size mode, beside `vips resize in.jpg out.jpg[Q=90] 0.5 --kernel lanczos3` on the
// same files at the same concurrency: ours runs the photos on a task arena of N threads (the resampler's
// own parallel loops share it), vips runs N single-threaded processes (VIPS_CONCURRENCY=1) side by side.
// Limit: no slower than vips (images per second at least vips's) at every concurrency measured.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "compression/compress_tool.h"
#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "support/bench_process.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kPhotos = 50;
constexpr uint32_t kLongSide = 3000;
constexpr uint8_t kQuality = 90;
constexpr int kConcurrencies[] = {1, 4};

// Shading, fine stripes of two frequencies, blocks and hashed noise: about 3 bits a pixel at quality 92, as
// a detailed camera photo.
engine::Rgb8Image camera_like_photo() {
  engine::Rgb8Image rgb{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
  tbb::parallel_for(uint32_t{0}, kHeight, [&](uint32_t y) {
    uint8_t* row = rgb.pixels.data() + size_t{y} * kWidth * 3;
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t hash = (x * 73856093u) ^ (y * 19349663u);
      const double grain = static_cast<double>((hash >> 7) % 29) - 14;
      const double shade = 120 + 60 * std::cos(x * 0.0013 + y * 0.0007);
      const double stripes = 16 * std::sin(x * 0.23 + 2 * std::cos(y * 0.041)) + 8 * std::sin(y * 0.31);
      const double block = ((x / 450 + y / 350) % 4 == 1) ? 30 : 0;
      const double v = shade + stripes + block + grain;
      row[3 * x] = static_cast<uint8_t>(std::min(std::max(v + 15, 0.0), 255.0));
      row[3 * x + 1] = static_cast<uint8_t>(std::min(std::max(v - 3 * std::cos(y * 0.002), 0.0), 255.0));
      row[3 * x + 2] = static_cast<uint8_t>(std::min(std::max(v - 20 + block * 0.4, 0.0), 255.0));
    }
  });
  return rgb;
}

fs::path fresh_folder(const fs::path& path) {
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

// Seconds for the whole batch through the compression tool on `threads` threads.
double ours(const std::vector<fs::path>& photos, const fs::path& out, int threads) {
  const std::string folder = fresh_folder(out).string();
  std::atomic<int> failures{0};
  tbb::task_arena arena(threads);
  const auto start = Clock::now();
  arena.execute([&] {
    tbb::parallel_for(size_t{0}, photos.size(), [&](size_t i) {
      const auto result = engine::compress_tool_image(photos[i].string(), folder, kLongSide, 0, kQuality, 0);
      if (!result || !result->success || result->width != kLongSide) ++failures;
    });
  });
  const double seconds = seconds_since(start);
  if (failures > 0) throw std::runtime_error("the compression tool failed on some photos");
  return seconds;
}

void spawn_vips(const fs::path& input, const fs::path& output) {
  const bench::PreparedCommand vips({.args = {"vips", "resize", input.string(), output.string() + "[Q=90]", "0.5",
                                              "--kernel", "lanczos3"},
                                     .extra_env = {"VIPS_CONCURRENCY=1"},
                                     .output_file = "/dev/null"});
  if (!vips.start()) throw std::runtime_error("cannot start vips (scripts/bench.sh installs libvips-tools)");
}

void wait_for_one() {
  if (!bench::wait_any_succeeded()) throw std::runtime_error("vips failed");
}

// Seconds for the whole batch through `threads` vips processes at a time.
double vips(const std::vector<fs::path>& photos, const fs::path& out, int threads) {
  fresh_folder(out);
  int running = 0;
  const auto start = Clock::now();
  for (const fs::path& photo : photos) {
    if (running == threads) {
      wait_for_one();
      --running;
    }
    spawn_vips(photo, out / photo.filename());
    ++running;
  }
  for (; running > 0; --running) wait_for_one();
  const double seconds = seconds_since(start);
  const auto size = engine::read_image_dimensions((out / photos.front().filename()).string());
  if (!size || size->width != kLongSide) throw std::runtime_error("vips gave another size");
  return seconds;
}

// Milliseconds of each step of one photo on one thread (best of three): where the time of a call goes.
void step_figures(const fs::path& photo) {
  double decode = 1e9, resize = 1e9, encode = 1e9;
  tbb::task_arena(1).execute([&] {
    for (int round = 0; round < 3; ++round) {
      auto start = Clock::now();
      auto image = engine::open_image(photo.string());
      if (!image) throw std::runtime_error(image.error().text());
      decode = std::min(decode, seconds_since(start) * 1e3);
      start = Clock::now();
      const engine::Rgb8Image small =
          engine::resize_rgb8(engine::to_rgb8(std::move(*image)), kLongSide, kLongSide * kHeight / kWidth,
                              engine::ResampleFilter::Lanczos3);
      resize = std::min(resize, seconds_since(start) * 1e3);
      start = Clock::now();
      if (!engine::encode_jpeg_turbo(small, engine::kSubsamp420, kQuality)) throw std::runtime_error("encode failed");
      encode = std::min(encode, seconds_since(start) * 1e3);
    }
  });
  std::printf("  one photo on one thread: decode %.0f ms, Lanczos3 resize %.0f ms, encode %.0f ms\n", decode, resize,
              encode);
}

}  // namespace

int main() {
  try {
    const bench::TempDir folder("bench_compression");
    const auto jpeg = engine::encode_jpeg_turbo(camera_like_photo(), engine::kSubsamp420, 92.0f);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    std::vector<fs::path> photos;
    for (int i = 0; i < kPhotos; ++i) photos.push_back(folder.write("photo_" + std::to_string(i) + ".jpg", *jpeg));
    std::printf("bench_compression: %d photos %ux%u (%.1f MB each) to a %u px long side at quality %u\n", kPhotos,
                kWidth, kHeight, static_cast<double>(jpeg->size()) / 1e6, kLongSide, kQuality);
    step_figures(photos.front());
    bench::Verdicts verdicts;
    for (const int threads : kConcurrencies) {
      // Best of two runs each, alternating, so both see the same machine load.
      double own = 1e9;
      double peer = 1e9;
      for (int round = 0; round < 2; ++round) {
        own = std::min(own, ours(photos, folder.root() / "ours", threads));
        peer = std::min(peer, vips(photos, folder.root() / "vips", threads));
      }
      const double own_rate = kPhotos / own;
      const double peer_rate = kPhotos / peer;
      std::printf("  concurrency %d: ours %.2f images/s, vips %.2f images/s\n", threads, own_rate, peer_rate);
      verdicts.at_least("concurrency " + std::to_string(threads) + ": ours / vips images a second", own_rate / peer_rate,
                        1.0, "x");
    }
    return verdicts.finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_compression: %s\n", e.what());
    return 2;
  }
}
