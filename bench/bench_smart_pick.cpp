// spAnalyzeImageForSmartPick on 8 threads: photos per second over detailed 6000 × 4000 JPEG files with every
// check on (generated contract detector and eye models, a face in each photo), beside a plain open_image of
// the same files at the size the analysis decodes them to (full size: JPEG photos are not reduced). The
// figure to read is the ratio: the analysis adds its resamples, measures and model runs to the decode.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/image_utils/jpeg_encode.h"
#include "common/image_utils/open_image.h"
#include "common/models/load_model.h"
#include "smart_pick/analysis.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kFiles = 8;
constexpr int kThreads = 8;
constexpr int kRounds = 3;

// Noise, gradients and a bright red disc (the contract detector's face) that moves from file to file.
engine::Rgb8Image photo(int index) {
  engine::Rgb8Image rgb{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
  uint32_t state = 12345u + static_cast<uint32_t>(index);
  const float cx = 1500.0f + 400.0f * static_cast<float>(index);
  const float cy = 1800.0f;
  size_t i = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state % 24);
      const float dx = static_cast<float>(x) - cx;
      const float dy = static_cast<float>(y) - cy;
      const bool face = dx * dx + dy * dy < 500.0f * 500.0f;
      const int base = static_cast<int>(60 + 80 * std::sin(static_cast<float>(x) / 300.0f) + (y * 40) / kHeight);
      rgb.pixels[i++] = static_cast<uint8_t>(face ? 240 : std::clamp(base + noise, 0, 255));
      rgb.pixels[i++] = static_cast<uint8_t>(face ? 40 + noise : std::clamp(base / 2 + noise, 0, 255));
      rgb.pixels[i++] = static_cast<uint8_t>(face ? 30 : std::clamp(base + 30 + noise, 0, 255));
    }
  }
  return rgb;
}

void load(const std::string& id, const fs::path& file) {
  const auto loaded = engine::load_model_by_id(id, file.string(), file.filename().string());
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

// Photos per second of `work` over all files on kThreads threads, each file once per round.
double photos_per_second(const std::vector<std::string>& files, const std::function<void(const std::string&)>& work) {
  const auto start = Clock::now();
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<size_t> next{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (size_t i = next++; i < files.size(); i = next++) work(files[i]);
      });
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<double>(files.size() * kRounds) / seconds;
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / "vexilo_bench_smart_pick";
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    const auto jpeg = engine::encode_jpeg_turbo(photo(i), 2, 92.0f);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    const fs::path path = folder / ("photo_" + std::to_string(i) + ".jpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()),
                                                static_cast<std::streamsize>(jpeg->size()));
    files.push_back(path.string());
  }
  const fs::path detector(VEXILO_BENCH_DETECTOR_DIR);
  const fs::path eyes(VEXILO_BENCH_EYE_MODELS_DIR);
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
  const double decode = photos_per_second(files, [&](const std::string& path) {
    if (!engine::open_image(path)) ++failures;
  });
  const double full = photos_per_second(files, analyse(all));
  const double light = photos_per_second(files, analyse(no_faces));
  std::printf("smart pick, %d threads, %d JPEG files of %ux%u, %d rounds\n", kThreads, kFiles, kWidth, kHeight, kRounds);
  std::printf("  plain open_image (full size)          %7.2f photos/s\n", decode);
  std::printf("  analysis, every check on              %7.2f photos/s  (%.2fx the decode time)\n", full, decode / full);
  std::printf("  analysis, exposure and duplicate only %7.2f photos/s  (%.2fx the decode time)\n", light, decode / light);
  std::printf("  failed calls: %d\n", failures.load());
  fs::remove_all(folder);
  return failures.load() == 0 ? 0 : 1;
}
