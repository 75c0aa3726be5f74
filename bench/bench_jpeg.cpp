// The JPEG paths on a detailed 6000 × 4000 photo (4:2:0, quality 92), one thread.
//  - generateCenterCropThumbnail to 400 × 225 (16:9, quality 85), with the split of its steps.
//    Limit: `tjbench <file> -rgb -scale 1/8`, the 1/8-scale decode of the same file in the same run, which the
//    thumbnail cannot undercut by much: goal at most 1.1× it. Beside it, a figure without a goal:
//    `VIPS_CONCURRENCY=1 vipsthumbnail -s 400x225 --smartcrop centre` on copies of the same file, run over them
//    all at once so that its start-up is shared.
//  - Full and 1/8-scaled decodes to RGB. Peer: `tjbench <file> -rgb [-scale 1/8]`. Goal: no slower (1.0×).
//    tjbench decodes every round into one buffer it allocated once, so the full decode's goal is held by
//    decode_jpeg_turbo_rgb8_into, the road of a loop that decodes photo after photo into one image; the decode
//    into a fresh image (zero-filled, its pages new to the process) is printed beside it with its split.
// Without a peer the goal is not measured and the run fails, as it does when a goal is missed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "image/center_crop_thumbnail.h"
#include "image/file_bytes.h"
#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_block_decode.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_region_geometry.h"
#include "image/jpeg/jpeg_scaled_decode.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "image/jpeg_icc.h"
#include "runtime/huge_pages.h"
#include "support/bench_files.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_tjbench.h"
#include "support/bench_verdicts.h"

namespace {

using Timing = bench::BestAndMedian;

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kRounds = 15;
constexpr int kVipsFiles = 20;
constexpr int kVipsRuns = 3;
constexpr double kThumbnailGoal = 1.1;  // beside tjbench's 1/8-scale decode of the same file
constexpr double kDecodeGoal = 1.0;

// Runs `body` once to warm up, then kRounds times; milliseconds.
Timing time_ms(const std::function<void()>& body) {
  const Timing seconds = bench::time_rounds(kRounds, body);
  return {seconds.best * 1e3, seconds.median * 1e3};
}

std::string error_text(const engine::EngineError& error) { return error.text(); }
std::string error_text(const std::string& error) { return error; }
std::string error_text(const engine::RgbDecodeFailure& error) { return error.text; }
std::string error_text(const engine::BlockDecodeFailure& error) { return error.text; }

template <class T>
T must(T value, const char* what) {
  if (!value) throw std::runtime_error(std::string(what) + ": " + error_text(value.error()));
  return value;
}

// Milliseconds per file of one vipsthumbnail run over kVipsFiles copies (best of kVipsRuns).
std::optional<double> vips_ms(const bench::TempDir& folder, const std::vector<uint8_t>& jpeg) {
  std::filesystem::create_directory(folder.root() / "vips");
  std::vector<std::string> args{
      "vipsthumbnail", "-s", "400x225", "--smartcrop", "centre", "-o", folder.path("vips/tn_%s.jpg[Q=85]")};
  for (int i = 0; i < kVipsFiles; ++i) args.push_back(folder.write("vips/copy_" + std::to_string(i) + ".jpg", jpeg));
  const bench::Command vipsthumbnail{.args = args,
                                     .extra_env = {"VIPS_CONCURRENCY=1"},
                                     .output_file = folder.path("vips.txt"),
                                     .errors_to_output = true};
  double best = 1e9;
  for (int i = 0; i < kVipsRuns; ++i) {
    const auto elapsed = bench::run_timed(vipsthumbnail);
    if (!elapsed) return std::nullopt;
    best = std::min(best, *elapsed);
  }
  const auto size = engine::read_image_dimensions(folder.path("vips/tn_copy_0.jpg"));
  if (!size || size->width != 400 || size->height != 225) throw std::runtime_error("vipsthumbnail gave another size");
  return best * 1e3 / kVipsFiles;
}

// tjbench's milliseconds a decode at full size and at 1/8, the peers of the decodes and the thumbnail's limit.
struct TjbenchFigures {
  std::optional<double> full;
  std::optional<double> eighth;
};

constexpr const char* kNoTjbench = "tjbench did not run: scripts/setup.sh --with-bench-tools installs libjpeg-turbo-progs";

void thumbnail_figures(const bench::TempDir& folder, const std::string& photo, const std::vector<uint8_t>& jpeg,
                       const TjbenchFigures& tj, bench::Verdicts& verdicts) {
  std::vector<uint8_t> thumbnail;
  const Timing total = time_ms(
      [&] { thumbnail = must(engine::generate_center_crop_thumbnail(photo, 16, 9, 400, 85), "thumbnail").value(); });

  // The same steps one by one.
  const engine::DisplayCrop crop = engine::centre_crop_to_aspect(kWidth, kHeight, 16, 9);
  const engine::StoredRect block =
      engine::align_rect_to_mcu(engine::map_rect_to_stored(engine::ExifOrientation::Normal, kWidth, kHeight, crop.x,
                                                           crop.y, crop.width, crop.height),
                                {16, 16}, kWidth, kHeight);
  const auto transformer = must(engine::TjHandle::transformer(), "transformer");
  const auto decompressor = must(engine::TjHandle::decompressor(), "decompressor");
  const std::vector<uint8_t> cropped = must(engine::lossless_crop(*transformer, jpeg, block), "crop").value();
  const engine::JpegHeader cropped_header = must(engine::read_jpeg_header(*decompressor, cropped), "header").value();
  const engine::Rgb8Image decoded_block =
      must(engine::decode_rgb8_scaled(*decompressor, cropped, cropped_header, 8), "block decode").value();
  const engine::JpegHeader whole_header = must(engine::read_jpeg_header(*decompressor, jpeg), "header").value();

  const Timing dimensions = time_ms([&] { must(engine::read_image_dimensions(photo), "dimensions"); });
  const Timing orientation = time_ms([&] { must(engine::read_exif_orientation(photo), "orientation"); });
  const Timing file_read = time_ms([&] { must(engine::read_jpeg_payload(photo), "read"); });
  const Timing lossless = time_ms([&] { must(engine::lossless_crop(*transformer, jpeg, block), "crop"); });
  const Timing block_decode =
      time_ms([&] { must(engine::decode_rgb8_scaled(*decompressor, cropped, cropped_header, 8), "decode"); });
  const Timing finish = time_ms([&] {
    must(engine::resize_fit_and_encode_jpeg(engine::to_decoded_image(engine::Rgb8Image(decoded_block)), crop.width,
                                            crop.height, 400, 85),
         "resize and encode");
  });
  const Timing whole_eighth = time_ms([&] { must(engine::decode_jpeg_block(jpeg, whole_header, block, 8), "block"); });

  std::printf("\ngenerateCenterCropThumbnail 6000x4000 -> 400x225 (block %ux%u at %u,%u, cropped JPEG %zu bytes)\n",
              block.width, block.height, block.x, block.y, cropped.size());
  std::printf("  whole call                      best %7.2f ms  median %7.2f ms\n", total.best, total.median);
  std::printf("    read_image_dimensions         best %7.2f ms\n", dimensions.best);
  std::printf("    read_exif_orientation         best %7.2f ms\n", orientation.best);
  std::printf("    read the file                 best %7.2f ms\n", file_read.best);
  std::printf("    the block at 1/8: whole file decoded at 1/8, block cut   best %7.2f ms\n", whole_eighth.best);
  std::printf("    resize to 400x225 + encode    best %7.2f ms\n", finish.best);
  std::printf("  the block through the lossless crop instead (same pixels):\n");
  std::printf("    lossless crop of the block    best %7.2f ms\n", lossless.best);
  std::printf("    1/8 decode of the cropped JPEG best %6.2f ms\n", block_decode.best);

  if (const auto vips = vips_ms(folder, jpeg))
    std::printf("  VIPS_CONCURRENCY=1 vipsthumbnail    %7.2f ms a file (one run over %d files, best of %d), %.2fx\n",
                *vips, kVipsFiles, kVipsRuns, total.best / *vips);
  else
    std::printf("  vipsthumbnail did not run (scripts/setup.sh --with-bench-tools installs it): no figure beside it\n");
  if (!tj.eighth) {
    verdicts.not_measured("generateCenterCropThumbnail / tjbench -scale 1/8", kNoTjbench);
    return;
  }
  std::printf("  tjbench -rgb -scale 1/8             %7.2f ms a decode\n", *tj.eighth);
  verdicts.at_most("generateCenterCropThumbnail / tjbench -scale 1/8 (best)", total.best / *tj.eighth, kThumbnailGoal,
                   "x");
}

void decode_figures(const std::string& photo, const std::vector<uint8_t>& jpeg, const TjbenchFigures& tj,
                    bench::Verdicts& verdicts) {
  const auto decompressor = must(engine::TjHandle::decompressor(), "decompressor");
  const engine::JpegHeader header = must(engine::read_jpeg_header(*decompressor, jpeg), "header").value();
  const Timing full = time_ms([&] { must(engine::decode_jpeg_turbo_rgb8(jpeg), "full decode"); });
  engine::Rgb8Image caller_image;
  const Timing into_caller =
      time_ms([&] { must(engine::decode_jpeg_turbo_rgb8_into(jpeg, caller_image), "full decode into the image"); });
  const Timing eighth = time_ms([&] {
    auto image = must(engine::decode_rgb8_scaled(*decompressor, jpeg, header, 8), "1/8 decode").value();
    must(engine::jpeg_icc_to_srgb(std::move(image), jpeg), "colour");
  });
  const Timing allocation = time_ms([&] { engine::zeroed_rgb8(kWidth, kHeight); });
  // The full decode's split: fresh storage advised as the image's buffer is, but left unwritten before the
  // decoder's own call, parts the zero fill from faulting in fresh pages.
  const Timing into_unfilled = time_ms([&] {
    const auto storage = engine::advised_scratch<uint8_t>(size_t{kWidth} * kHeight * 3);
    if (tjDecompress2(decompressor->get(), jpeg.data(), jpeg.size(), storage.get(), kWidth, kWidth * 3, kHeight,
                      TJPF_RGB, 0) != 0) {
      throw std::runtime_error("decode into fresh storage: " + decompressor->error_text());
    }
  });
  engine::Rgb8Image reused = engine::zeroed_rgb8(kWidth, kHeight).value();
  const Timing into_reused =
      time_ms([&] { must(engine::decompress_rgb8_into(*decompressor, jpeg, reused), "decode"); });
  const Timing colour =
      time_ms([&] { reused = must(engine::jpeg_icc_to_srgb(std::move(reused), jpeg), "colour").value(); });
  const Timing eighth_file =
      time_ms([&] { must(engine::decode_jpeg_scaled(photo, kWidth, kHeight, 750), "1/8 file decode"); });

  std::printf("\nDecode of the 6000x4000 JPEG to RGB (%zu bytes)\n", jpeg.size());
  std::printf("  decode_jpeg_turbo_rgb8_into, one image  best %7.2f ms  median %7.2f ms\n", into_caller.best,
              into_caller.median);
  std::printf("  decode_jpeg_turbo_rgb8, a fresh image  best %7.2f ms  median %7.2f ms\n", full.best, full.median);
  std::printf("    zero-filled 72 MB buffer             best %7.2f ms\n", allocation.best);
  std::printf("    decode into fresh storage, not filled best %7.2f ms\n", into_unfilled.best);
  std::printf("    decode into a buffer used before     best %7.2f ms\n", into_reused.best);
  std::printf("    jpeg_icc_to_srgb (no profile)        best %7.2f ms\n", colour.best);
  std::printf("  1/8 decode + colour step (750x500)     best %7.2f ms  median %7.2f ms\n", eighth.best, eighth.median);
  std::printf("  decode_jpeg_scaled from the file, 1/8  best %7.2f ms  median %7.2f ms\n", eighth_file.best,
              eighth_file.median);
  if (!tj.full || !tj.eighth) {
    for (const char* what : {"full decode into the caller's image / tjbench", "1/8 decode / tjbench"})
      verdicts.not_measured(what, kNoTjbench);
    return;
  }
  std::printf("  tjbench -rgb (one buffer for every round) %4.2f ms a decode\n", *tj.full);
  std::printf("    beside it: zero-filled fresh buffer %.2fx, fresh storage not filled %.2fx, a buffer used before %.2fx\n",
              full.best / *tj.full, into_unfilled.best / *tj.full, into_reused.best / *tj.full);
  std::printf("  tjbench -rgb -scale 1/8                %7.2f ms a decode\n", *tj.eighth);
  verdicts.at_most("full decode into the caller's image / tjbench (best)", into_caller.best / *tj.full, kDecodeGoal,
                   "x");
  verdicts.at_most("1/8 decode / tjbench (best)", eighth.best / *tj.eighth, kDecodeGoal, "x");
}

}  // namespace

int main() {
  const bench::TempDir folder("bench_jpeg");
  const std::vector<uint8_t> jpeg =
      must(engine::encode_jpeg_turbo(bench::detailed_photo(kWidth, kHeight, 0), 2, 92), "encode").value();
  const std::string photo = folder.write("photo.jpg", jpeg);
  std::printf("photo: 6000x4000, 4:2:0, quality 92, %zu bytes (%.2f bits a pixel)\n", jpeg.size(),
              jpeg.size() * 8.0 / (double{kWidth} * kHeight));
  // tjbench runs once for both the thumbnail's limit and the decodes' peers, in the same run as they are timed.
  const TjbenchFigures tj{bench::tjbench_ms(folder, photo, ""), bench::tjbench_ms(folder, photo, "1/8")};
  bench::Verdicts verdicts;
  thumbnail_figures(folder, photo, jpeg, tj, verdicts);
  decode_figures(photo, jpeg, tj, verdicts);
  return verdicts.finish();
}
