// Face clustering and the group-photo import of large class photos on the public models (6000 × 4000 and
// 8000 × 5333, real faces 60 to 150 pixels high), beside a plain open_image of the same files on as many threads
// as each tool's pool, and beside the same photos scaled to 1920 pixels: seconds per photo, the ratios, the faces
// each run keeps and the windows each photo is searched in. Both are searched in windows sized from the smallest
// face the public detector states it finds; most faces of the 1920 copies fall under the tools' 48-pixel filter.
// The stages of one large photo follow, on its own pixels: its decode, the whole-photo pass, and the window of its
// plan where the most faces are found, split into our letterbox resize into the 640 input and the model's own run,
// times the windows; the whole search (the whole-photo pass and every window) on the loaded detector and side by
// side through the clustering's pool of single-thread sessions; the second look at each face the windows find,
// one after another on the loaded detector and side by side through that pool; then what a second detector session would
// give two searches running at once on that window. Goals: each tool at most 1.5 s a large photo (its multiple of the decode at
// its pool's width beside it, toward 6x), with the faces it found before (import 75, clustering 74 of 75 placed).
//
// Usage: bench_large_group_photos [rounds]
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "face/detection/detection_window_plan.h"
#include "face/detection/detector_session_pool.h"
#include "face/detection/face_context_square.h"
#include "face/detection/face_detection.h"
#include "face/detection/large_photo_windows.h"
#include "face/detection/letterboxed_input.h"
#include "face/detection/mirror_averaged_faces.h"
#include "face/detection/window_face_screen.h"
#include "face/detection/scrfd_geometry.h"
#include "face/public_models/class_photos.h"
#include "face/preprocess/face_refine.h"
#include "face/public_models/public_face_models.h"
#include "face_cluster/batch_job/batch_thread_sizing.h"
#include "face_cluster/batch_job/face_cluster_batch.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "image/image_crop.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/onnx_runtime/session_slot.h"
#include "models/load_model.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/import_batch.h"
#include "optimal_group_photo/import_bridge_functions.h"
#include "runtime/engine_log.h"
#include "runtime/posting.h"
#include "runtime/progress_sink.h"
#include "support/bench_limits.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_throughput.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

namespace fs = std::filesystem;
using PhotoWindowPlace = engine::PhotoWindow;

constexpr uint32_t kSmallSide = 1920;
constexpr std::string_view kBenchLog = "vexilo_ai_native::bench";
constexpr double kGoalSecondsPerPhoto = 1.5;
// The faces each tool found on these photos before its windows were made faster.
constexpr uint64_t kImportFacesBefore = 75;
constexpr uint64_t kClusterFacesBefore = 74;
constexpr int kStageRounds = 5;
// The decode of two files takes a tenth of a second: it is repeated so that one slow round on a busy machine
// does not set the figure.
constexpr int kDecodeRounds = 5;
constexpr float kStageThreshold = 0.5f;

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

// Seconds per photo of a plain open_image of `files` on `threads` threads at once.
double decode_seconds_per_photo(const std::vector<std::string>& files, int rounds, unsigned threads, int& failures) {
  return 1.0 / bench::files_per_second(files, rounds, threads, [&failures](const std::string& path) {
    if (!engine::open_image(path)) ++failures;
  });
}

// One window of a photo's search plan, with what the detector finds in it and its letterboxed input.
struct RealWindow {
  PhotoWindowPlace place;
  engine::Rgb8Image pixels;
  engine::LetterboxedInput input;
  size_t faces = 0;
};

// The window of `grid` in which the detector finds the most faces, so that the stages are timed on a window as
// a class photo fills it rather than on one where nothing is found.
RealWindow busiest_window(const engine::SlotModel& detector, const engine::Rgb8Image& whole,
                          const engine::WindowGrid& grid) {
  RealWindow best;
  bool any = false;
  for (const uint32_t y : engine::sliding_window_starts(whole.height, grid)) {
    for (const uint32_t x : engine::sliding_window_starts(whole.width, grid)) {
      const PhotoWindowPlace place{x, y, std::min(whole.width - x, grid.side), std::min(whole.height - y, grid.side)};
      const auto found = engine::detect_faces_in_region_rgb8(detector, whole, x, y, place.width, place.height,
                                                             kStageThreshold);
      if (!found) throw std::runtime_error(found.error().text());
      if (any && found->size() <= best.faces) continue;
      any = true;
      best.place = place;
      best.faces = found->size();
    }
  }
  best.pixels = engine::crop_rgb8(whole, best.place.x, best.place.y, best.place.width, best.place.height);
  auto input = engine::letterbox_as_rgba_f32(best.pixels);
  if (!input) throw std::runtime_error(input.error().text());
  best.input = std::move(*input);
  return best;
}

// Detector runs per second on the real window's input from two threads at once, through `slots` (one shared
// slot, whose runs wait for each other, or one each).
double detector_runs_per_second(const std::vector<engine::SessionSlot>& slots, std::span<const float> input) {
  std::atomic<int> failed{0};
  const auto start = bench::Clock::now();
  std::vector<std::thread> threads;
  for (size_t i = 0; i < 2; ++i) {
    threads.emplace_back([&, slot = slots[i % slots.size()]] {
      for (int run = 0; run < kStageRounds; ++run) {
        if (!engine::run_scrfd_session(*slot, input, kStageThreshold)) ++failed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (failed.load() > 0) throw std::runtime_error("a detector run failed");
  return 2.0 * kStageRounds / bench::seconds_since(start);
}

// This process's resident memory now (VmRSS), in MiB; 0 when it cannot be read.
double resident_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0;
}

// What a second detector session would give: the runs per second two searches get at once through one slot and
// through a slot each, and the resident memory the second session and its first runs take.
void print_second_session(const engine::SlotModel& detector, std::span<const float> input) {
  const std::string path = engine::testing::public_model_path(kModels[0].relative_path);
  const double before = resident_mib();
  auto second = engine::create_model_session(engine::kFaceDetectionModelId, path);
  if (!second) throw std::runtime_error(second.error().text());
  const engine::SessionSlot own = engine::make_session_slot(std::move(*second));
  (void)detector_runs_per_second({own}, input);  // the new session's first runs
  const double cost = resident_mib() - before;
  const double shared = detector_runs_per_second({detector.slot}, input);
  const double apart = detector_runs_per_second({detector.slot, own}, input);
  std::printf("  two searches at once on a real window: %.1f detector runs/s through one session, %.1f through two "
              "(%.2fx); the second session holds about %.0f MiB; %s\n",
              shared, apart, apart / shared, cost, bench::machine_load().c_str());
}

template <class Found>
void must(const Found& found) {
  if (!found) throw std::runtime_error("a stage of the search failed");
}

// The second look at one face: its context square cut and letterboxed, the re-detection in it and the pass
// over the mirrored square, as the clustering does for each face it keeps.
void look_again(const engine::SlotModel& detector, const engine::Rgb8Image& whole, const engine::DetectedFace& face) {
  const auto square = engine::crop_face_context_square(whole, face);
  must(square);
  const auto input = engine::letterbox_as_rgba_f32(square->image);
  must(input);
  (void)engine::roi_candidates(detector, *input, kStageThreshold);
  (void)engine::roi_candidates(detector, engine::mirrored_letterboxed_input(*input), kStageThreshold);
}

// Where one large photo's search goes, in milliseconds (medians), on the photo's own pixels: its decode, the
// whole-photo pass, the busiest window of the plan split into our letterbox resize from the photo and the model's
// run with its decoding, times the windows; the whole search on one session and on the pool; then the second look
// at each face the windows find.
void print_stages(const BenchPhoto& photo, const engine::SlotModel& detector, const engine::WindowGrid& grid) {
  const auto decoded = engine::open_image(photo.path);
  must(decoded);
  const engine::Rgb8Image whole = engine::to_rgb8(*decoded);
  const RealWindow window = busiest_window(detector, whole, grid);
  const PhotoWindowPlace& at = window.place;
  const auto decode = bench::time_rounds_ms(kStageRounds, [&] { must(engine::open_image(photo.path)); });
  const auto whole_pass = bench::time_rounds_ms(kStageRounds, [&] {
    must(engine::detect_faces_once_rgb8(detector, whole, whole.width, whole.height, kStageThreshold));
  });
  const auto in_window = bench::time_rounds_ms(kStageRounds, [&] {
    must(engine::detect_faces_in_region_rgb8(detector, whole, at.x, at.y, at.width, at.height, kStageThreshold));
  });
  const auto geometry = engine::letterbox_geometry(at.width, at.height);
  std::vector<float> rows(size_t{geometry.new_width} * geometry.new_height * 3);
  const auto resize = bench::time_rounds_ms(kStageRounds, [&] {
    engine::resample_rgb8_region_to_f32_rows(whole, at.x, at.y, at.width, at.height, geometry.new_width,
                                             geometry.new_height, engine::ResampleFilter::CatmullRom,
                                             [&](uint32_t y, std::span<const float> row) {
                                               std::ranges::copy(row, rows.begin() + y * row.size());
                                             });
  });
  const auto model = bench::time_rounds_ms(kStageRounds, [&] {
    must(engine::detect_in_letterboxed(detector, window.input, kStageThreshold));
  });
  const double before_pool = resident_mib();
  const engine::DetectorSessionPool pool =
      engine::open_detector_session_pool(engine::wanted_detector_sessions(), kBenchLog);
  if (pool.empty()) throw std::runtime_error("no single-thread detector session could be opened");
  const auto found = engine::detect_in_photo_windows(detector, whole, kStageThreshold, kBenchLog, {}, grid);
  must(found);
  const auto search = bench::time_rounds_ms(kStageRounds, [&] {
    must(engine::detect_in_photo_windows(detector, whole, kStageThreshold, kBenchLog, {}, grid));
  });
  const auto pooled_search = bench::time_rounds_ms(kStageRounds, [&] {
    must(engine::detect_in_photo_windows(detector, whole, kStageThreshold, kBenchLog, {}, grid, pool));
  });
  const std::vector<engine::DetectedFace> faces =
      engine::merge_window_faces(*found, whole.width, whole.height, kBenchLog);
  if (faces.empty()) throw std::runtime_error("the windows of a class photo found no face");
  const auto second_look = bench::time_rounds_ms(kStageRounds, [&] {
    for (const engine::DetectedFace& face : faces) look_again(detector, whole, face);
  });
  const auto pooled_look = bench::time_rounds_ms(kStageRounds, [&] {
    engine::run_on_detector_pool(pool, faces.size(), [&](size_t i, const engine::SlotModel& session) {
      look_again(session, whole, faces[i]);
    });
  });
  const double pool_cost = resident_mib() - before_pool;
  const double windows = static_cast<double>(photo.windows);
  std::printf("  stages of %ux%u, medians of %d: decode %.1f ms, whole-photo pass %.1f ms; the busiest %ux%u window "
              "(%zu faces) %.1f ms (letterbox resize %.1f, model and decoding %.1f); x %llu windows = %.0f ms (model "
              "%.0f, resize %.0f); the whole search with its windows %.0f ms on the loaded detector, through %zu "
              "single-thread sessions side by side %.0f ms (%.2fx); second look at its %zu faces %.0f ms (%.1f a "
              "face), through %zu single-thread sessions side by side %.0f ms (%.2fx); %s\n",
              photo.width, photo.height, kStageRounds, decode.median, whole_pass.median, at.width, at.height,
              window.faces, in_window.median, resize.median, model.median,
              static_cast<unsigned long long>(photo.windows), windows * in_window.median, windows * model.median,
              windows * resize.median, search.median, pool.size(), pooled_search.median,
              search.median / pooled_search.median, faces.size(), second_look.median,
              second_look.median / static_cast<double>(faces.size()), pool.size(), pooled_look.median,
              second_look.median / pooled_look.median, bench::machine_load().c_str());
  std::printf("  the %zu single-thread sessions with their searches and second looks hold about %.0f MiB more "
              "resident memory (their share of the memory guard: %.0f MiB)\n",
              pool.size(), pool_cost,
              static_cast<double>(pool.size() * engine::kPooledDetectorSessionBytes) / 1048576.0);
  print_second_session(detector, {window.input.tensor.get(), engine::kLetterboxTensorSize});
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
  // VEXILO_LOG=vexilo_ai_native::optimal_group_photo::import_pipeline=info shows each imported photo's stages.
  if (std::getenv(engine::kLogFilterVariable) != nullptr) engine::install_engine_log();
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

  const unsigned cluster_pool = engine::size_batch_threads().pool_size;
  const unsigned import_pool = engine::compute_preprocess_budget().workers;
  int decode_failures = 0;
  (void)decode_seconds_per_photo(paths_of(large), 1, import_pool, decode_failures);  // page cache and allocator
  const int decode_rounds = std::max(rounds, kDecodeRounds);
  const double cluster_decode = decode_seconds_per_photo(paths_of(large), decode_rounds, cluster_pool, decode_failures);
  const double import_decode = decode_seconds_per_photo(paths_of(large), decode_rounds, import_pool, decode_failures);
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
  std::printf("  plain open_image of the large files, %d rounds: %.3f s/photo on %u threads (the clustering pool), "
              "%.3f s/photo on %u (the import's workers); %s\n",
              decode_rounds, cluster_decode, cluster_pool, import_decode, import_pool, bench::machine_load().c_str());
  const engine::WindowGrid grid =
      engine::plan_detection_windows(large.back().width, large.back().height,
                                     engine::detector_min_face_px(*detector, kBenchLog), engine::kMinFaceLongSide)
          .grid;
  print_stages(large.back(), *detector, grid);
  const int failures = cluster_large.failures + cluster_small.failures + import_large.failures + import_small.failures;
  std::printf("  failed runs or photos: %d, failed decodes: %d\n", failures, decode_failures);
  bench::Verdicts verdicts;
  if (failures > 0 || decode_failures > 0) {
    verdicts.not_measured("large photos against the decode", std::to_string(failures + decode_failures) + " failed");
    return verdicts.finish();
  }
  std::printf("  clustering %.1fx and import %.1fx the decode at their pools' widths\n",
              cluster_large.seconds_per_photo / cluster_decode, import_large.seconds_per_photo / import_decode);
  verdicts.at_most("clustering time a large photo", cluster_large.seconds_per_photo, kGoalSecondsPerPhoto, "s");
  verdicts.at_least("faces the clustering keeps", static_cast<double>(cluster_large.faces),
                    static_cast<double>(kClusterFacesBefore), "faces");
  verdicts.at_most("import time a large photo", import_large.seconds_per_photo, kGoalSecondsPerPhoto, "s");
  verdicts.at_least("faces the import keeps", static_cast<double>(import_large.faces),
                    static_cast<double>(kImportFacesBefore), "faces");
  // A face beyond those placed is one found where there is none.
  for (const auto& [tool, faces] : {std::pair{"clustering", cluster_large.faces}, std::pair{"import", import_large.faces}})
    verdicts.at_most(std::string("faces the ") + tool + " keeps, against those placed", static_cast<double>(faces),
                     static_cast<double>(truth), "faces");
  return verdicts.finish();
}
