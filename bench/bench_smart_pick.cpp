// spAnalyzeImageForSmartPick on 8 threads: photos per second over 6000 × 4000 JPEG files of three real people
// (mirrored and darkened from file to file) with every check on, on the detector and eye models a fresh install
// has, beside a plain open_image of the same files at the size the analysis decodes them to (full size: JPEG
// photos are not reduced). The figure to read is the ratio: the analysis adds its resamples, measures and model
// runs to the decode.
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "smart_pick/analysis.h"
#include "support/bench_installed_engine_models.h"
#include "support/bench_photos.h"
#include "support/bench_retouch_setup.h"
#include "support/bench_temp_dir.h"
#include "support/bench_throughput.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kFiles = 8;
constexpr int kThreads = 8;
constexpr int kRounds = 3;

}  // namespace

int main() {
  bench::load_installed_models_or_exit(
      {bench::kInstalledFaceDetection, bench::kInstalledEyeClassifier, bench::kInstalledFaceMesh});
  const bench::TempDir folder("vexilo_bench_smart_pick");
  const engine::Rgb8Image people = bench::three_person_photo(kWidth, kHeight);
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    const auto jpeg = engine::encode_jpeg_turbo(bench::shot_of(people, i), 2, 92.0f);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    files.push_back(folder.write("photo_" + std::to_string(i) + ".jpg", *jpeg));
  }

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
  bench::Verdicts verdicts;
  if (failures.load() > 0)
    verdicts.figure_not_measured("smart pick", std::to_string(failures.load()) + " calls failed");
  return verdicts.finish_without_goals();
}
