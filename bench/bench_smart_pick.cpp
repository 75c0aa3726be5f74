// spAnalyzeImageForSmartPick on 8 threads: photos per second over detailed 6000 × 4000 JPEG files with every
// check on (generated contract detector and eye models, a face in each photo), beside a plain open_image of
// the same files at the size the analysis decodes them to (full size: JPEG photos are not reduced). The
// figure to read is the ratio: the analysis adds its resamples, measures and model runs to the decode.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "models/load_model.h"
#include "smart_pick/analysis.h"
#include "support/bench_photos.h"
#include "support/bench_temp_dir.h"
#include "support/bench_throughput.h"
#include "vexilo_test_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kFiles = 8;
constexpr int kThreads = 8;
constexpr int kRounds = 3;

// Noise, gradients and a bright red disc (the contract detector's face) that moves from file to file.
engine::Rgb8Image photo(int index) {
  const bench::FaceDisc face{1500.0f + 400.0f * static_cast<float>(index), 1800.0f, 500.0f};
  const auto background = [](uint32_t x, uint32_t y, int noise) {
    const int base = static_cast<int>(60 + 80 * std::sin(static_cast<float>(x) / 300.0f) + (y * 40) / kHeight);
    return std::array<int, 3>{std::clamp(base + noise, 0, 255), std::clamp(base / 2 + noise, 0, 255),
                              std::clamp(base + 30 + noise, 0, 255)};
  };
  return bench::face_disc_photo(kWidth, kHeight, static_cast<uint32_t>(index), face, background);
}

void load(const std::string& id, const fs::path& file) {
  const auto loaded = engine::load_model_by_id(id, file.string(), file.filename().string());
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

}  // namespace

int main() {
  const bench::TempDir folder("vexilo_bench_smart_pick");
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    const auto jpeg = engine::encode_jpeg_turbo(photo(i), 2, 92.0f);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    files.push_back(folder.write("photo_" + std::to_string(i) + ".jpg", *jpeg));
  }
  const fs::path detector(vexilo::test_path("VEXILO_BENCH_DETECTOR_DIR"));
  const fs::path eyes(vexilo::test_path("VEXILO_BENCH_EYE_MODELS_DIR"));
  load("face_detection", detector / "face_detection.onnx");
  load("eye_classifier", eyes / "eye_classifier.onnx");
  load("face_mesh", eyes / "face_mesh.onnx");

  bridge::SpSmartPickAnalysisParams all;
  all.closed_eye_enabled = true;
  all.closed_eye_group_people_threshold = 10;
  all.closed_eye_open_threshold = 0.8f;
  all.blur_enabled = true;
  all.blur_sensitivity = 1;
  all.blur_clear_face_confidence = 0.5f;
  all.overexposure_enabled = true;
  all.overexposure_sensitivity = 1;
  all.underexposure_enabled = true;
  all.underexposure_sensitivity = 1;
  all.duplicate_enabled = true;
  bridge::SpSmartPickAnalysisParams no_faces = all;
  no_faces.closed_eye_enabled = false;
  no_faces.blur_enabled = false;

  std::atomic<int> failures{0};
  const auto analyse = [&](const bridge::SpSmartPickAnalysisParams& params) {
    return [&failures, params](const std::string& path) {
      if (!engine::analyze_image_for_smart_pick(path, params)) ++failures;
    };
  };
  const double decode = bench::files_per_second(files, kRounds, kThreads, [&](const std::string& path) {
    if (!engine::open_image(path)) ++failures;
  });
  const double full = bench::files_per_second(files, kRounds, kThreads, analyse(all));
  const double light = bench::files_per_second(files, kRounds, kThreads, analyse(no_faces));
  std::printf("smart pick, %d threads, %d JPEG files of %ux%u, %d rounds\n", kThreads, kFiles, kWidth, kHeight, kRounds);
  std::printf("  plain open_image (full size)          %7.2f photos/s\n", decode);
  std::printf("  analysis, every check on              %7.2f photos/s  (%.2fx the decode time)\n", full, decode / full);
  std::printf("  analysis, exposure and duplicate only %7.2f photos/s  (%.2fx the decode time)\n", light, decode / light);
  std::printf("  failed calls: %d\n", failures.load());
  return failures.load() == 0 ? 0 : 1;
}
