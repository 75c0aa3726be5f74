// The retouch strokes written to a JPEG (the function behind the clone-stamp bridge call): 50 strokes (clone,
// eraser and blur, recorded on a 1500 × 1000 preview) on a 6000 × 4000 JPEG of quality 92, restoring from a
// second file of the same size, written beside and renamed over the output. Peer: `tjbench` on the same
// picture as a PPM, compressing it at the same quality and subsampling and decompressing the result (its two
// times per frame added: one decode and one encode).
// Limit: within 1.3× of the peer. The engine's own plain decode and encode of the file are shown too.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/records/group_photo_edit.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "ogp_retouch/clone_stamp_bridge_functions.h"
#include "support/bench_files.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr float kPreviewWidth = 1500;
constexpr float kPreviewHeight = 1000;
constexpr int kQuality = 92;
constexpr int kStrokes = 50;
constexpr int kRounds = 5;
constexpr double kLimit = 1.3;

// Wavy strokes of 24 points spread over the preview; every third kind in turn: clone, eraser, blur.
std::vector<bridge::OgpCloneStampStroke> preview_strokes() {
  std::vector<bridge::OgpCloneStampStroke> strokes;
  bench::XorShift32 random(2024);
  for (int i = 0; i < kStrokes; ++i) {
    bridge::OgpCloneStampStroke stroke;
    const float x0 = 100 + static_cast<float>(random.next() % 1200);
    const float y0 = 100 + static_cast<float>(random.next() % 800);
    for (int p = 0; p < 24; ++p) {
      stroke.points.push_back(x0 + p * 6.0f);
      stroke.points.push_back(y0 + static_cast<float>((p % 6) * 4));
    }
    stroke.brush_radius = 8 + static_cast<float>(random.next() % 16);
    stroke.source_x = x0 + 60;
    stroke.source_y = y0 - 40;
    stroke.opacity = 0.9f;
    stroke.hardness = 0.5f;
    stroke.kind = static_cast<uint32_t>(i % 3);
    stroke.commit_seq = static_cast<uint32_t>(i);
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

// A binary PPM of the picture: tjbench compresses only from PPM or BMP.
std::string write_ppm(const bench::TempDir& folder, const engine::Rgb8Image& image) {
  const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
  return folder.write("photo.ppm", bytes);
}

// tjbench's "Compress" and "Decompress" frame rates of one run at the quality: ms for one encode and one decode.
std::optional<double> tjbench_round_trip_ms(const bench::TempDir& folder, const std::string& ppm) {
  const std::string out = folder.path("tjbench.txt");
  if (!bench::run_timed({.args = {"tjbench", ppm, std::to_string(kQuality), "-subsamp", "420", "-benchtime", "3",
                                  "-warmup", "1", "-nowrite"},
                         .output_file = out,
                         .errors_to_output = true})) {
    return std::nullopt;
  }
  const std::string text = bench::read_text(out);
  double total = 0;
  for (const char* label : {"Compress ", "Decompress "}) {
    const size_t section = text.find(label);
    if (section == std::string::npos) return std::nullopt;
    const size_t at = text.find("Frame rate:", section);
    if (at == std::string::npos) return std::nullopt;
    const double fps = std::strtod(text.c_str() + at + 11, nullptr);
    if (fps <= 0) return std::nullopt;
    total += 1e3 / fps;
  }
  return total;
}

}  // namespace

int main() {
  const bench::TempDir folder("bench_ogp_retouch");
  const engine::Rgb8Image picture = bench::detailed_photo(kWidth, kHeight, 1);
  auto jpeg = engine::encode_jpeg_turbo(picture, 2, kQuality);
  auto original = engine::encode_jpeg_turbo(bench::detailed_photo(kWidth, kHeight, 2), 2, kQuality);
  if (!jpeg || !original) throw std::runtime_error("encode");
  const std::string photo = folder.write("photo.jpg", *jpeg);
  const std::string original_path = folder.write("original.jpg", *original);
  const std::string output = folder.path("output.jpg");
  const auto strokes = preview_strokes();

  const bench::BestAndMedian apply = bench::time_rounds(kRounds, [&] {
    auto written = engine::clone_stamp_apply_to_file(photo, original_path, strokes, output, kQuality, kPreviewWidth,
                                                     kPreviewHeight);
    if (!written) throw std::runtime_error(written.error().text());
  });
  std::vector<bridge::OgpCloneStampStroke> without_blur;
  for (const auto& stroke : strokes) {
    if (stroke.kind != 2) without_blur.push_back(stroke);
  }
  const bench::BestAndMedian no_blur = bench::time_rounds(kRounds, [&] {
    auto written = engine::clone_stamp_apply_to_file(photo, original_path, without_blur, output, kQuality,
                                                     kPreviewWidth, kPreviewHeight);
    if (!written) throw std::runtime_error(written.error().text());
  });
  const bench::BestAndMedian plain = bench::time_rounds(kRounds, [&] {
    auto decoded = engine::decode_jpeg_turbo_rgb8(*jpeg);
    if (!decoded || !engine::encode_jpeg_turbo(*decoded, 2, kQuality)) throw std::runtime_error("round trip");
  });
  std::printf("50 strokes (clone, eraser, blur) into a 6000x4000 JPEG: best %.0f ms, median %.0f ms\n",
              apply.best * 1e3, apply.median * 1e3);
  std::printf("  the same without its %zu blur strokes:                 best %.0f ms\n",
              strokes.size() - without_blur.size(), no_blur.best * 1e3);
  std::printf("  the engine's plain decode + encode of the file:       best %.0f ms\n", plain.best * 1e3);
  const auto peer = tjbench_round_trip_ms(folder, write_ppm(folder, picture));
  bench::Verdicts verdicts;
  if (!peer) {
    verdicts.not_measured("strokes into the JPEG / tjbench (best)",
                          "tjbench is not available (scripts/bench.sh installs it)");
    return verdicts.finish();
  }
  std::printf("  tjbench decode + encode at quality %d, 4:2:0:          %.0f ms\n", kQuality, *peer);
  verdicts.at_most("strokes into the JPEG / tjbench (best)", apply.best * 1e3 / *peer, kLimit, "x");
  return verdicts.finish();
}
