// Face clustering and the group-photo import of large class photos on the public models (6000 × 4000 and
// 8000 × 5333, real faces 60 to 150 pixels high), beside the same photos scaled to 1920 pixels: seconds per
// photo, the ratio of the two, the faces each run keeps and the windows each photo is searched in. Both are
// searched in windows sized from the smallest face the public detector states it finds; most faces of the
// 1920 copies fall under the tools' 48-pixel filter.
//
// Usage: bench_large_group_photos [rounds]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "face/detection/detection_window_plan.h"
#include "face/public_models/class_photos.h"
#include "face/public_models/public_face_models.h"
#include "face_cluster/batch_job/face_cluster_batch.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/resample.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/import_batch.h"
#include "optimal_group_photo/import_bridge_functions.h"
#include "runtime/posting.h"
#include "runtime/progress_sink.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSmallSide = 1920;
constexpr std::string_view kBenchLog = "vexilo_ai_native::bench";

struct PublicModel {
  const char* id;
  const char* relative_path;
};
constexpr PublicModel kModels[] = {
    {"face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"},
    {"face_recognition", "antelopev2/glintr100_fp16.onnx"},
    {"face_quality", "antelopev2/face_qa_fp16.onnx"},
    {"landmark_106", "antelopev2/2d106det_fp16.onnx"},
    {"face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx"},
    {"eye_classifier", "eye_detection/eye_state_detection.qdq.U8S8.onnx"},
};

void load_public_models() {
  for (const PublicModel& model : kModels) {
    const std::string path = engine::testing::public_model_path(model.relative_path);
    if (!fs::exists(path)) throw std::runtime_error("no " + path + ": run scripts/setup.sh");
    const auto loaded = engine::load_model_by_id(model.id, path, model.relative_path);
    if (!loaded) throw std::runtime_error(loaded.error().text());
  }
}

engine::Rgb8Image at_small_side(const engine::Rgb8Image& image) {
  const float factor = static_cast<float>(kSmallSide) / static_cast<float>(std::max(image.width, image.height));
  return engine::resize_rgb8(image, static_cast<uint32_t>(std::lround(static_cast<float>(image.width) * factor)),
                             static_cast<uint32_t>(std::lround(static_cast<float>(image.height) * factor)),
                             engine::ResampleFilter::Lanczos3);
}

// One photo of a run, written as a JPEG, with the windows its detection takes.
struct BenchPhoto {
  std::string path;
  uint32_t width;
  uint32_t height;
  uint64_t windows;
};

BenchPhoto write_photo(const bench::TempDir& folder, const std::string& name, const engine::Rgb8Image& image,
                       const engine::SlotModel& detector) {
  const auto jpeg = engine::encode_jpeg_turbo(image, 0, 92.0f);
  if (!jpeg) throw std::runtime_error(jpeg.error().text());
  const auto plan = engine::plan_detection_windows(image.width, image.height,
                                                   engine::detector_min_face_px(detector, kBenchLog),
                                                   engine::kMinFaceLongSide);
  return {folder.write(name, *jpeg), image.width, image.height, plan.windows};
}

struct RunFigures {
  double seconds_per_photo = 0;
  uint64_t faces = 0;
  int failures = 0;
};

RunFigures cluster(const std::vector<std::string>& files, int rounds) {
  RunFigures figures;
  const auto start = bench::Clock::now();
  for (int round = 0; round < rounds; ++round) {
    engine::FaceClusterBatchOptions options;
    options.image_paths = files;
    options.similarity_threshold = 0.55;
    options.face_quality_threshold = 0.3f;
    const auto summary = engine::run_face_cluster_batch(std::move(options), engine::ProgressSink(1));
    if (!summary || !summary->success) ++figures.failures;
    const auto full = engine::get_last_cluster_result();
    if (full) figures.faces = full->total_faces;
  }
  figures.seconds_per_photo = bench::seconds_since(start) / static_cast<double>(files.size() * rounds);
  return figures;
}

RunFigures import(const std::vector<std::string>& files, int rounds) {
  RunFigures figures;
  const auto start = bench::Clock::now();
  for (int round = 0; round < rounds; ++round) {
    engine::ImportBatchRequest request{.inputs = {}, .eye_threshold = 0.9f, .check_eyes = true,
                                       .quality_threshold = 0.4f};
    for (const std::string& file : files) {
      bridge::OgpImportPipelineImageInput input;
      input.path = file;
      request.inputs.push_back(std::move(input));
    }
    if (!engine::run_ogp_import_batch(std::move(request), [](const bridge::OgpImportImageProgress&) {},
                                      engine::real_import_batch_steps())) {
      ++figures.failures;
    }
    const auto output = engine::last_ogp_import_result().take();
    if (!output) {
      ++figures.failures;
      continue;
    }
    figures.faces = 0;
    for (const auto& result : output->image_results) {
      figures.faces += result.faces.size();
      if (result.error) ++figures.failures;
    }
  }
  figures.seconds_per_photo = bench::seconds_since(start) / static_cast<double>(files.size() * rounds);
  return figures;
}

std::vector<std::string> paths_of(const std::vector<BenchPhoto>& photos) {
  std::vector<std::string> paths;
  for (const BenchPhoto& photo : photos) paths.push_back(photo.path);
  return paths;
}

void print_rows(const char* tool, const RunFigures& large, const RunFigures& small, size_t truth) {
  std::printf("  %-10s large %7.2f s/photo, %3llu faces kept (%zu placed) | 1920 px %6.2f s/photo, %3llu kept | ratio %.1fx\n",
              tool, large.seconds_per_photo, static_cast<unsigned long long>(large.faces), truth,
              small.seconds_per_photo, static_cast<unsigned long long>(small.faces),
              large.seconds_per_photo / small.seconds_per_photo);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  engine::discard_all_messages();
  load_public_models();
  const auto detector = engine::get_loaded_model_as<engine::ModelKind::face_detection>("face_detection");
  const engine::testing::Portraits portraits;
  const auto sized = engine::testing::sized_portraits(portraits);
  const bench::TempDir folder("vexilo_bench_large_group_photos");
  std::vector<BenchPhoto> large;
  std::vector<BenchPhoto> small;
  size_t truth = 0;
  for (const auto& [width, height] : {std::pair{6000u, 4000u}, std::pair{8000u, 5333u}}) {
    const auto photo = engine::testing::class_photo(sized, width, height);
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    large.push_back(write_photo(folder, name + ".jpg", photo.whole.image, *detector));
    small.push_back(write_photo(folder, name + "_1920.jpg", at_small_side(photo.whole.image), *detector));
    truth += photo.whole.faces.size();
  }
  // Warm-up: sessions, page cache and allocator, outside the figures.
  (void)cluster({small.front().path}, 1);
  (void)import({small.front().path}, 1);

  const RunFigures cluster_large = cluster(paths_of(large), rounds);
  const RunFigures cluster_small = cluster(paths_of(small), rounds);
  const RunFigures import_large = import(paths_of(large), rounds);
  const RunFigures import_small = import(paths_of(small), rounds);

  std::printf("large class photos on the public models, %d round(s)\n", rounds);
  for (size_t i = 0; i < large.size(); ++i) {
    std::printf("  %ux%u: %llu windows | %ux%u: %llu windows\n", large[i].width, large[i].height,
                static_cast<unsigned long long>(large[i].windows), small[i].width, small[i].height,
                static_cast<unsigned long long>(small[i].windows));
  }
  print_rows("clustering", cluster_large, cluster_small, truth);
  print_rows("import", import_large, import_small, truth);
  const int failures = cluster_large.failures + cluster_small.failures + import_large.failures + import_small.failures;
  std::printf("  failed runs or photos: %d\n", failures);
  return failures == 0 ? 0 : 1;
}
