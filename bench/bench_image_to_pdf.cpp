// Images to PDF: 50 camera-like 4000 × 3000 JPEG files (4:2:0, quality 92) merged into one A4 document with
// wide margins, on one thread, as exportImagesToPdfWithProgress runs it.
//  Peer: `img2pdf --pagesize A4 -o out.pdf <files>` over the same files. img2pdf copies the JPEG bytes into
//  the file as they are, while the export decodes every photo, passes it through a quality-90 JPEG and stores
//  it re-encoded within 2 MiB of raw pixels: the peer does less work, so its time is a floor, not a limit.
//  The export's time per photo is also split into its steps.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/image_to_pdf/images_to_pdf_export.h"
#include "common/image_to_pdf/pdf_image_page.h"
#include "common/image_to_pdf/pdf_jpeg_reader.h"
#include "common/image_to_pdf/pdf_serialise.h"
#include "common/image_to_pdf/pdf_stored_image.h"
#include "common/image_utils/jpeg_encode.h"
#include "common/image_utils/jpeg_turbo_core.h"
#include "common/image_utils/open_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr int kPhotos = 50;
constexpr int kDistinctPhotos = 5;
constexpr int kRounds = 3;

// Smooth light, textures of several scales, noise and hard edges, shifted per seed: it compresses like a
// camera photo.
engine::Rgb8Image camera_like_photo(uint32_t seed) {
  engine::Rgb8Image rgb{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
  uint32_t state = 12345 + seed * 7919;
  const double phase = seed * 0.7;
  size_t i = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const double noise = static_cast<double>(state & 0x1F) - 16;
      const double light = 110 + 70 * std::sin(x * 0.0011 + phase) * std::cos(y * 0.0017);
      const double texture = 18 * std::sin(x * 0.21 + 3 * std::sin(y * 0.05)) + 9 * std::cos(y * 0.37 + x * 0.013);
      const double edge = ((x / 700 + y / 500 + seed) % 3 == 0) ? 35 : 0;
      const double base = light + texture + edge + noise;
      rgb.pixels[i++] = static_cast<uint8_t>(std::clamp(base + 20, 0.0, 255.0));
      rgb.pixels[i++] = static_cast<uint8_t>(std::clamp(base - 5 + 10 * std::sin(y * 0.003), 0.0, 255.0));
      rgb.pixels[i++] = static_cast<uint8_t>(std::clamp(base - 25 + edge * 0.5, 0.0, 255.0));
    }
  }
  return rgb;
}

// The photos and both PDFs, removed at the end.
class BenchFolder {
 public:
  BenchFolder() : root_(fs::temp_directory_path() / ("bench_image_to_pdf_" + std::to_string(::getpid()))) {
    fs::create_directories(root_);
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  std::string file(const std::string& name) const { return (root_ / name).string(); }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file(name));
    return file(name);
  }

 private:
  fs::path root_;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Timing {
  double best;
  double median;
};

// One warm-up run, then kRounds; seconds.
Timing time_runs(const std::function<void()>& body) {
  body();
  std::vector<double> samples;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    body();
    samples.push_back(seconds_since(start));
  }
  std::sort(samples.begin(), samples.end());
  return {samples.front(), samples[samples.size() / 2]};
}

// Runs the program with its output thrown away; false when it cannot start or fails.
bool run_quietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> write_photos(const BenchFolder& folder) {
  std::vector<std::vector<uint8_t>> jpegs;
  for (int seed = 0; seed < kDistinctPhotos; ++seed) {
    auto jpeg = engine::encode_jpeg_turbo(camera_like_photo(static_cast<uint32_t>(seed)), engine::kSubsamp420, 92);
    if (!jpeg) throw std::runtime_error("encode failed: " + jpeg.error().text());
    jpegs.push_back(std::move(*jpeg));
  }
  std::vector<std::string> paths;
  for (int i = 0; i < kPhotos; ++i) {
    const std::vector<uint8_t>& jpeg = jpegs[static_cast<size_t>(i % kDistinctPhotos)];
    paths.push_back(folder.write("photo_" + std::to_string(i) + ".jpg", jpeg));
  }
  std::printf("  %d photos of %u x %u, %.1f MB each\n", kPhotos, kWidth, kHeight, jpegs[0].size() / 1e6);
  return paths;
}

template <class T>
T must(std::expected<T, engine::EngineError> value, const char* what) {
  if (!value) throw std::runtime_error(std::string(what) + ": " + value.error().text());
  return std::move(*value);
}

// The export's steps on one photo, milliseconds each (best of kRounds).
void step_split(const std::string& photo) {
  double decode = 1e9;
  double through_jpeg = 1e9;
  double store = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    auto start = Clock::now();
    engine::DecodedImage image = must(engine::open_image(photo), "open");
    decode = std::min(decode, seconds_since(start));

    start = Clock::now();
    const engine::Rgb8Image rgb = engine::to_rgb8(std::move(image));
    const auto jpeg = must(engine::encode_jpeg_turbo(rgb, engine::kSubsamp444, 90), "encode");
    auto decoded = engine::read_pdf_jpeg(jpeg);
    if (!decoded) throw std::runtime_error("read back: " + decoded.error());
    through_jpeg = std::min(through_jpeg, seconds_since(start));

    start = Clock::now();
    must(engine::store_pdf_image(std::move(*decoded), engine::image_to_pdf_image_settings()), "store");
    store = std::min(store, seconds_since(start));
  }
  std::printf("  steps per photo: decode %.1f ms, quality-90 JPEG round trip %.1f ms, stored form %.1f ms\n",
              decode * 1e3, through_jpeg * 1e3, store * 1e3);
}

}  // namespace

int main() {
  try {
    const BenchFolder folder;
    std::printf("images to PDF, merged, A4 portrait, wide margins\n");
    const std::vector<std::string> photos = write_photos(folder);
    const std::string ours_pdf = folder.file("ours.pdf");
    const bridge::ImageToPdfParams params{.paper = 0, .orientation = 0, .margin = 0, .export_mode = 0};
    const Timing ours = time_runs([&] {
      const auto result = engine::export_images_to_pdf(photos, ours_pdf, params,
                                                       [](uint64_t, uint64_t, std::string_view) {},
                                                       engine::system_pdf_name_probe());
      if (!result) throw std::runtime_error("export failed: " + result.error().text());
    });
    std::printf("  export:  best %.2f s, median %.2f s (%.0f ms a photo), file %.1f MB\n", ours.best, ours.median,
                ours.best * 1e3 / kPhotos, fs::file_size(ours_pdf) / 1e6);
    step_split(photos[0]);

    std::vector<std::string> peer_args{"img2pdf", "--pagesize", "A4", "-o", folder.file("peer.pdf")};
    peer_args.insert(peer_args.end(), photos.begin(), photos.end());
    if (!run_quietly(peer_args)) {
      std::printf("  img2pdf: not available (scripts/bench.sh installs it from scripts/bench-packages.txt)\n");
      return 0;
    }
    const Timing peer = time_runs([&] {
      if (!run_quietly(peer_args)) throw std::runtime_error("img2pdf failed");
    });
    std::printf("  img2pdf: best %.2f s, median %.2f s, file %.1f MB\n", peer.best, peer.median,
                fs::file_size(folder.file("peer.pdf")) / 1e6);
    std::printf("  export / img2pdf: %.1fx (a floor: img2pdf copies the JPEG bytes, the export re-encodes)\n",
                ours.best / peer.best);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_image_to_pdf: %s\n", error.what());
    return 1;
  }
}
