// The group-photo import batch, photos per second: 40 detailed 6000 × 4000 JPEG files of three real people
// (mirrored and darkened copies, as a shoot's frames differ), the closed-eye check on, the models a fresh install has, the batch on
// 8 workers, beside a plain open_image of the same files on 8 threads in the same run. The goal is the ratio of
// the two rates: at most 2.5x the decode's time, with no failed photo or call; the per-stage split comes from the
// photos' performance lines. Then one refinement detector run on a 1024 x 1024 face square, split into the model's own run on a ready
// input and the rest (our letterbox resize and normalisation into the 640 x 640 input), and the floor the models'
// runs alone put under a photo: every model run a photo needs (the detector's whole-photo pass, windows, second
// looks and refinement, and each face's recognition, quality, 106 points, face mesh and eye crops) at its
// single-thread time, spread over the batch's sessions.
//
// Usage: bench_ogp_import [files] [rounds]
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "face/detection/detector_session_pool.h"
#include "face/detection/face_detection.h"
#include "face/detection/scrfd_geometry.h"
#include "face/eyes/eye_segmentation.h"
#include "face/landmark/landmark_106.h"
#include "face/quality/face_quality.h"
#include "face/recognition/face_recognition.h"
#include "image/image_crop.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "optimal_group_photo/import_bridge_functions.h"
#include "runtime/engine_log.h"
#include "support/bench_cpu_time.h"
#include "support/bench_installed_engine_models.h"
#include "support/bench_limits.h"
#include "support/bench_model_floor.h"
#include "support/bench_photos.h"
#include "support/bench_retouch_setup.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_throughput.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr unsigned kThreads = 8;
constexpr int kFacesPerPhoto = 3;
constexpr double kGoal = 2.5;
constexpr uint32_t kRefineSquare = 1024;
constexpr int kRefineRounds = 25;
constexpr int kFloorRounds = 5;
constexpr std::string_view kEyeClassifierModelId = "eye_classifier";
constexpr float kRefineThreshold = 0.15f;


// The millisecond figures of the photos' performance lines, summed by name.
class PerfLines {
 public:
  PerfLines() {
    id_ = engine::engine_log().add_observer([this](std::string_view line) { take(line); });
  }
  ~PerfLines() { engine::engine_log().remove_observer(id_); }
  PerfLines(const PerfLines&) = delete;
  PerfLines& operator=(const PerfLines&) = delete;

  void print(const char* title) const {
    std::lock_guard lock(mutex_);
    std::printf("  %s, mean ms per photo over %d photos:\n", title, photos_);
    const double total = sums_.count("total") ? sums_.at("total") : 0;
    for (const char* name : {"decode", "detect", "crop_wall", "refine", "prep_sum", "embed", "lm106", "eye",
                             "face_pipeline", "total"}) {
      const double sum = sums_.count(name) ? sums_.at(name) : 0;
      std::printf("    %-14s %9.1f  (%5.1f%% of a photo's total)\n", name, sum / std::max(photos_, 1),
                  total > 0 ? 100.0 * sum / total : 0.0);
    }
  }

  // Detector runs a photo, from the diagnostics lines: its whole-photo pass, its windows, the two second looks
  // (the square and its mirror) of each face that pass found, and one refinement of each face handed on.
  double detector_runs_per_photo() const {
    std::lock_guard lock(mutex_);
    const double faces = sums_.count("det_faces") ? sums_.at("det_faces") : 0;
    return (photos_ + windows_ + 2.0 * whole_pass_faces_ + faces) / std::max(photos_, 1);
  }

 private:
  void take(std::string_view line) {
    static const std::regex windows(R"(共 ([0-9]+) 块)");
    static const std::regex whole_pass(R"(window_screen whole_pass=([0-9]+))");
    std::match_results<std::string_view::const_iterator> found;
    if (line.find("超大图改走分块检测") != std::string_view::npos &&
        std::regex_search(line.begin(), line.end(), found, windows)) {
      std::lock_guard lock(mutex_);
      windows_ += std::stoi(found[1].str());
      return;
    }
    if (std::regex_search(line.begin(), line.end(), found, whole_pass)) {
      std::lock_guard lock(mutex_);
      whole_pass_faces_ += std::stoi(found[1].str());
      return;
    }
    if (line.find("[ogp 导入][perf] photo_") == std::string_view::npos) return;
    // Only the whole-photo figures before "| per_face" and the two after the last "|".
    const std::string text(line);
    // The counts of the opening part ("det_faces=3") are summed with the stage times.
    const size_t per_face = text.find("| per_face");
    const size_t last_bar = text.rfind('|');
    static const std::regex figure(R"((\w+)=([0-9.]+))");
    std::lock_guard lock(mutex_);
    ++photos_;
    for (const auto& part : {text.substr(0, per_face), text.substr(last_bar)}) {
      for (std::sregex_iterator it(part.begin(), part.end(), figure), end; it != end; ++it) {
        sums_[(*it)[1].str()] += std::stod((*it)[2].str());
      }
    }
  }

  mutable std::mutex mutex_;
  std::map<std::string, double> sums_;
  int photos_ = 0;
  int windows_ = 0;
  int whole_pass_faces_ = 0;
  uint64_t id_ = 0;
};

struct ImportFigures {
  double photos_per_second = 0;
  double cpu_seconds_per_photo = 0;
  uint64_t faces = 0;
  int failed_photos = 0;
  std::vector<engine::DetectedFace> first_photo_faces;
};

// One batch over all files per round, eye check on, on kThreads workers.
ImportFigures import_photos_per_second(const std::vector<std::string>& files, int rounds, std::atomic<int>& failures) {
  engine::ImportBatchSteps steps = engine::real_import_batch_steps();
  steps.read_budget = [] {
    engine::PreprocessBudget budget = engine::compute_preprocess_budget();
    budget.workers = kThreads;
    return budget;
  };
  ImportFigures figures;
  const double cpu_start = bench::process_cpu_seconds();
  const auto start = bench::Clock::now();
  for (int round = 0; round < rounds; ++round) {
    engine::ImportBatchRequest request{.inputs = {}, .eye_threshold = 0.9f, .check_eyes = true,
                                       .quality_threshold = 0.4f};
    for (const std::string& file : files) {
      bridge::OgpImportPipelineImageInput input;
      input.path = file;
      request.inputs.push_back(std::move(input));
    }
    if (!engine::run_ogp_import_batch(std::move(request), [](const bridge::OgpImportImageProgress&) {}, steps)) {
      ++failures;
    }
    const auto output = engine::last_ogp_import_result().take();
    if (!output) {
      ++failures;
      continue;
    }
    figures.faces = 0;
    figures.failed_photos = 0;
    if (!output->image_results.empty()) figures.first_photo_faces = output->image_results.front().faces;
    for (const auto& result : output->image_results) {
      figures.faces += result.faces.size();
      if (result.error) ++figures.failed_photos;
    }
  }
  const double photos = static_cast<double>(files.size()) * rounds;
  figures.photos_per_second = photos / bench::seconds_since(start);
  figures.cpu_seconds_per_photo = (bench::process_cpu_seconds() - cpu_start) / photos;
  return figures;
}

// One refinement detector run on the square about the first face of the first photo, median of kRefineRounds,
// on the loaded detector, split into the model and our part.
void print_refinement_split(const engine::SlotModel& detector, const engine::Rgb8Image& people) {
  const engine::Rgb8Image square = engine::crop_rgb8(people, kWidth / 4 - kRefineSquare / 2, kHeight / 2 - kRefineSquare / 2,
                                                     kRefineSquare, kRefineSquare);
  const std::vector<float> ready(engine::kLetterboxTensorSize, 0.5f);
  const auto whole = bench::time_rounds_ms(kRefineRounds, [&] {
    if (!engine::detect_faces_once_as_rgba_f32(detector, square, square.width, square.height, kRefineThreshold))
      throw std::runtime_error("the refinement detector run failed");
  });
  const auto model = bench::time_rounds_ms(kRefineRounds, [&] {
    if (!engine::run_scrfd_session(*detector.slot, ready, kRefineThreshold))
      throw std::runtime_error("the detector model run failed");
  });
  const double ours = whole.median - model.median;
  std::printf("  one refinement detector run on a %ux%u face square, median of %d: %.2f ms, of which the model %.2f "
              "ms (%.0f%%) and our letterbox resize and normalisation %.2f ms (%.0f%%); %s\n",
              kRefineSquare, kRefineSquare, kRefineRounds, whole.median, model.median,
              100.0 * model.median / whole.median, ours, 100.0 * ours / whole.median, bench::machine_load().c_str());
}

// The batch runs every detector run of its photos on single-thread sessions, one per physical core (at most
// eight), so the models' runs alone take at least the single-thread model time of a photo's runs / sessions of
// a photo's wall time. The detector is timed as the pool opens it, on the first photo's own inputs (the whole photo,
// its windows, each face's second look and its mirror, each face's context square for the refinement, the last
// two looked at as face squares), the per-face models
// (recognition, quality, the 106 points, the face mesh and two eye crops) on grey inputs.
void print_models_floor(const std::string& file, const std::vector<engine::DetectedFace>& faces,
                        const engine::SlotModel& loaded_detector, double logged_runs_per_photo,
                        double decode_photos_per_second) {
  const bench::PhotoDetectorInputs inputs = bench::photo_detector_inputs(file, faces, loaded_detector);
  const engine::SlotModel detector = bench::pooled_detector_session();
  const double n = static_cast<double>(faces.size());
  std::vector<bench::ModelShare> shares = bench::detector_search_shares(detector, inputs, kFloorRounds);
  shares.push_back({"detector: refinement squares", n, bench::detector_ms_on(detector, inputs.context_squares, kFloorRounds,
                                                                     engine::DetectorLook::face_square)});
  const auto per_face = [&](std::string_view id, std::array<int64_t, 4> shape, double runs_a_face) {
    const engine::SlotModel session = bench::single_thread_session(id);
    shares.push_back({std::string(id), n * runs_a_face, n * runs_a_face * bench::grey_run_ms(session, shape, kFloorRounds)});
  };
  per_face(engine::kFaceRecognitionModelId, {1, 3, 112, 112}, 1);
  per_face(engine::kFaceQualityModelId, {1, 3, 112, 112}, 1);
  per_face(engine::kLandmark106ModelId, {1, 3, 192, 192}, 1);
  per_face(engine::kFaceMeshModelId, {1, 256, 256, 3}, 1);
  per_face(kEyeClassifierModelId, {1, 3, 224, 224}, 2);
  std::printf("  the photos' diagnostics lines count %.1f detector runs a photo; the first photo's inputs %zu\n",
              logged_runs_per_photo,
              inputs.whole_and_windows.size() + inputs.second_looks.size() + inputs.context_squares.size());
  (void)bench::print_model_floor(shares, engine::wanted_detector_sessions(), 1000.0 / decode_photos_per_second);
}

}  // namespace

int main(int argc, char** argv) {
  const int file_count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  // The photos' performance lines are information lines of the import.
  setenv(engine::kLogFilterVariable, "vexilo_ai_native::optimal_group_photo::import_pipeline=info", 0);
  engine::install_engine_log();

  const bench::TempDir folder("vexilo_bench_ogp_import");
  // Face centres at a quarter, a half and three quarters of the width, half the height.
  const engine::Rgb8Image people = bench::three_person_photo(kWidth, kHeight);
  std::vector<std::string> files;
  for (int i = 0; i < file_count; ++i) {
    const auto jpeg = engine::encode_jpeg_turbo(bench::shot_of(people, i), 2, 92.0f);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    files.push_back(folder.write("photo_" + std::to_string(i) + ".jpg", *jpeg));
  }
  bench::load_installed_models_or_exit({bench::kInstalledFaceDetection, bench::kInstalledFaceRecognition,
                                        bench::kInstalledLandmark106, bench::kInstalledEyeClassifier,
                                        bench::kInstalledFaceMesh, bench::kInstalledFaceQuality});

  std::atomic<int> failures{0};
  // Warm-up: the models' first runs, sessions, page cache and allocator, outside the figures.
  (void)import_photos_per_second({files.front()}, 1, failures);
  const auto decode_one = [&failures](const std::string& path) {
    if (!engine::open_image(path)) ++failures;
  };
  const double decode_cpu_start = bench::process_cpu_seconds();
  const double decode = bench::files_per_second(files, rounds, kThreads, decode_one);
  const double decode_cpu = (bench::process_cpu_seconds() - decode_cpu_start) / (static_cast<double>(files.size()) * rounds);
  ImportFigures import;
  double detector_runs = 0;
  {
    const PerfLines perf;
    import = import_photos_per_second(files, rounds, failures);
    std::printf("group-photo import, %d JPEG files of %ux%u with %d faces, %d rounds, %u logical processors\n",
                file_count, kWidth, kHeight, kFacesPerPhoto, rounds, std::thread::hardware_concurrency());
    std::printf("  plain open_image (full size), %u threads   %7.2f photos/s  %6.3f CPU s a photo\n", kThreads, decode,
                decode_cpu);
    std::printf("  import batch, eye check on, %u workers     %7.2f photos/s  %6.3f CPU s a photo  (%.2fx the decode "
                "time, %.2fx its CPU)\n",
                kThreads, import.photos_per_second, import.cpu_seconds_per_photo, decode / import.photos_per_second,
                import.cpu_seconds_per_photo / decode_cpu);
    std::printf("  faces found per round: %llu, failed photos: %d, failed calls: %d\n",
                static_cast<unsigned long long>(import.faces), import.failed_photos, failures.load());
    perf.print("per-stage split");
    detector_runs = perf.detector_runs_per_photo();
  }
  const auto detector = engine::get_loaded_model_as<engine::ModelKind::face_detection>(engine::kFaceDetectionModelId);
  if (!detector) throw std::runtime_error("no face detector loaded");
  print_refinement_split(*detector, people);
  print_models_floor(files.front(), import.first_photo_faces, *detector, detector_runs, decode);
  bench::Verdicts verdicts;
  const uint64_t expected_faces = static_cast<uint64_t>(kFacesPerPhoto) * files.size();
  if (import.faces < expected_faces) {
    verdicts.not_measured("import time / plain decode time", "the import found " + std::to_string(import.faces) +
                                                                " faces of " + std::to_string(expected_faces));
  } else if (failures.load() > 0 || import.failed_photos > 0) {
    verdicts.not_measured("import time / plain decode time", std::to_string(failures.load()) + " calls and " +
                                                                std::to_string(import.failed_photos) + " photos failed");
  } else {
    verdicts.at_most("import time / plain decode time at the workers' width", decode / import.photos_per_second, kGoal,
                     "x");
  }
  return verdicts.finish();
}
