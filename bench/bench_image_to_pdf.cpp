// Images to PDF: 50 camera-like 4000 × 3000 JPEG files (4:2:0, quality 92) merged into one A4 document with
// wide margins, on one thread, as exportImagesToPdfWithProgress runs it.
//  Peer: `img2pdf --pagesize A4 -o out.pdf <files>` over the same files. img2pdf copies the JPEG bytes into
//  the file as they are, while the export decodes every photo, passes it through a quality-90 JPEG and stores
//  it re-encoded at no more than 300 pixels per inch as drawn: the peer does less work, so its time is a
//  floor, not a limit.
//  The export's time per photo is also split into its steps.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf_export/images_to_pdf_export.h"
#include "pdf_export/pdf_image_page.h"
#include "pdf_export/pdf_jpeg_reader.h"
#include "pdf_export/pdf_page_geometry.h"
#include "pdf_export/pdf_serialise.h"
#include "pdf_export/pdf_stored_image.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/open_image.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr int kPhotos = 50;
constexpr int kDistinctPhotos = 5;
constexpr int kRounds = 3;

// Runs the program with its output thrown away; false when it cannot start or fails.
bool run_quietly(const std::vector<std::string>& args) {
  return bench::run_timed({.args = args, .output_file = "/dev/null", .errors_to_output = true}).has_value();
}

std::vector<std::string> write_photos(const bench::TempDir& folder) {
  std::vector<std::vector<uint8_t>> jpegs;
  for (int seed = 0; seed < kDistinctPhotos; ++seed) {
    auto jpeg = engine::encode_jpeg_turbo(bench::detailed_photo(kWidth, kHeight, static_cast<uint32_t>(seed)),
                                          engine::kSubsamp420, 92);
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
void step_split(const std::string& photo, const bridge::ImageToPdfParams& params) {
  const double points_per_pixel =
      engine::pdf_pixel_scale(engine::pdf_image_placement(kWidth, kHeight, params), {kWidth, kHeight});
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
    must(engine::store_pdf_image(std::move(*decoded), points_per_pixel, engine::image_to_pdf_image_settings()),
         "store");
    store = std::min(store, seconds_since(start));
  }
  std::printf("  steps per photo: decode %.1f ms, quality-90 JPEG round trip %.1f ms, stored form %.1f ms\n",
              decode * 1e3, through_jpeg * 1e3, store * 1e3);
}

}  // namespace

int main() {
  return bench::run_without_goals("bench_image_to_pdf", [](bench::Verdicts& verdicts) {
    const bench::TempDir folder("bench_image_to_pdf");
    std::printf("images to PDF, merged, A4 portrait, wide margins\n");
    const std::vector<std::string> photos = write_photos(folder);
    const std::string ours_pdf = folder.path("ours.pdf");
    const bridge::ImageToPdfParams params{.paper = 0, .orientation = 0, .margin = 0, .export_mode = 0};
    const bench::BestAndMedian ours = bench::time_rounds(kRounds, [&] {
      const auto result = engine::export_images_to_pdf(photos, ours_pdf, params,
                                                       [](uint64_t, uint64_t, std::string_view) {},
                                                       engine::system_pdf_name_probe());
      if (!result) throw std::runtime_error("export failed: " + result.error().text());
    });
    std::printf("  export:  best %.2f s, median %.2f s (%.0f ms a photo), file %.1f MB\n", ours.best, ours.median,
                ours.best * 1e3 / kPhotos, fs::file_size(ours_pdf) / 1e6);
    step_split(photos[0], params);

    std::vector<std::string> peer_args{"img2pdf", "--pagesize", "A4", "-o", folder.path("peer.pdf")};
    peer_args.insert(peer_args.end(), photos.begin(), photos.end());
    if (!run_quietly(peer_args)) {
      verdicts.figure_not_measured("img2pdf",
                                   "not available (scripts/bench.sh installs it from scripts/bench-packages.txt)");
      return;
    }
    const bench::BestAndMedian peer = bench::time_rounds(kRounds, [&] {
      if (!run_quietly(peer_args)) throw std::runtime_error("img2pdf failed");
    });
    std::printf("  img2pdf: best %.2f s, median %.2f s, file %.1f MB\n", peer.best, peer.median,
                fs::file_size(folder.path("peer.pdf")) / 1e6);
    std::printf("  export / img2pdf: %.1fx (a floor: img2pdf copies the JPEG bytes, the export re-encodes)\n",
                ours.best / peer.best);
  });
}
