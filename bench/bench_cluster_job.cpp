// The face clustering batch job, photos per second: whole jobs (decode, hash, detection, alignment, quality,
// embedding on the job's single consumer, clustering) over 4000 × 3000 JPEG files of three real people (mirrored
// and darkened from file to file) with the models a fresh install has, beside a plain open_image of the same
// files at the size the job decodes them to (full size: the job does not reduce JPEG photos of this size) on as
// many threads as the job's pool. The job
// sizes its own pool from the machine, as it does in the app. Goal: the job within 1.30× the decode time. A
// failed call (a decode, a job) leaves nothing to compare: no verdict, and the run fails. Then the floor the
// models' runs alone put under a photo: every run the first photo needs (the detector's whole-photo pass,
// windows, second looks and each face's context square with their mirrors, and each face's quality and
// recognition) at its single-thread time, spread over the job's detector sessions.
//
// Usage: bench_cluster_job [files] [rounds]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "face/detection/detector_session_pool.h"
#include "face/detection/face_detection.h"
#include "face/quality/face_quality.h"
#include "face/recognition/face_recognition.h"
#include "runtime/posting.h"
#include "runtime/progress_sink.h"
#include "runtime/engine_log.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "face_cluster/batch_job/batch_thread_sizing.h"
#include "face_cluster/batch_job/face_cluster_batch.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "models/registry/loaded_models.h"
#include "support/bench_installed_engine_models.h"
#include "support/bench_model_floor.h"
#include "support/bench_photos.h"
#include "support/bench_retouch_setup.h"
#include "support/bench_temp_dir.h"
#include "support/bench_throughput.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr double kGoal = 1.30;
constexpr int kFloorRounds = 5;

struct JobFigures {
  double photos_per_second = 0;
  uint64_t faces = 0;
  uint64_t clusters = 0;
  std::vector<engine::DetectedFace> first_photo_faces;
};

// One whole job over all files per round, as the app starts it for a face-clustering project.
JobFigures job_photos_per_second(const std::vector<std::string>& files, int rounds, std::atomic<int>& failures) {
  JobFigures figures;
  const auto start = bench::Clock::now();
  for (int round = 0; round < rounds; ++round) {
    engine::FaceClusterBatchOptions options;
    options.image_paths = files;
    options.similarity_threshold = 0.55;
    options.face_quality_threshold = 0.0f;  // every face found goes on to its embedding
    const auto summary = engine::run_face_cluster_batch(std::move(options), engine::ProgressSink(1));
    if (!summary || !summary->success) ++failures;
    const auto full = engine::get_last_cluster_result();
    if (!full) {
      ++failures;
      continue;
    }
    figures.faces = full->total_faces;
    figures.clusters = full->total_clusters;
    const auto first = std::ranges::find(full->image_results, files.front(), &bridge::ImageFaceResult::image_path);
    if (first != full->image_results.end()) figures.first_photo_faces = first->faces;
  }
  figures.photos_per_second = static_cast<double>(files.size()) * rounds / bench::seconds_since(start);
  return figures;
}

// The models' single-thread time for the runs `file` needs, spread over the job's detector sessions.
void print_models_floor(const std::string& file, const std::vector<engine::DetectedFace>& faces,
                        double decode_photos_per_second) {
  const auto loaded = engine::get_loaded_model_as<engine::ModelKind::face_detection>(engine::kFaceDetectionModelId);
  if (!loaded) throw std::runtime_error("no face detector loaded");
  const bench::PhotoDetectorInputs inputs = bench::photo_detector_inputs(file, faces, *loaded);
  std::vector<engine::LetterboxedInput> squares = inputs.context_squares;
  for (engine::LetterboxedInput& mirror : bench::mirrored_inputs(inputs.context_squares)) squares.push_back(std::move(mirror));
  const engine::SlotModel detector = bench::pooled_detector_session();
  const engine::SlotModel quality = bench::single_thread_session(engine::kFaceQualityModelId);
  const engine::SlotModel recognition = bench::single_thread_session(engine::kFaceRecognitionModelId);
  const double n = static_cast<double>(faces.size());
  std::vector<bench::ModelShare> shares = bench::detector_search_shares(detector, inputs, kFloorRounds);
  shares.push_back({"detector: face squares and mirrors", static_cast<double>(squares.size()),
                    bench::detector_ms_on(detector, squares, kFloorRounds, engine::DetectorLook::face_square)});
  shares.push_back({"face_quality", n, n * bench::grey_run_ms(quality, {1, 3, 112, 112}, kFloorRounds)});
  shares.push_back({"face_recognition", n, n * bench::grey_run_ms(recognition, {1, 3, 112, 112}, kFloorRounds)});
  (void)bench::print_model_floor(shares, engine::wanted_detector_sessions(), 1000.0 / decode_photos_per_second);
}

}  // namespace

int main(int argc, char** argv) {
  const int file_count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 48;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  engine::discard_all_messages();  // progress items are encoded and posted, then dropped
  // VEXILO_LOG=vexilo_ai_native::face_cluster::pipeline_timing=info shows where each job's time went.
  if (std::getenv(engine::kLogFilterVariable) != nullptr) engine::install_engine_log();

  bench::load_installed_models_or_exit(
      {bench::kInstalledFaceDetection, bench::kInstalledFaceRecognition, bench::kInstalledFaceQuality});
  const bench::TempDir folder("vexilo_bench_cluster_job");
  const engine::Rgb8Image people = bench::three_person_photo(kWidth, kHeight);
  std::vector<std::string> files;
  for (int i = 0; i < file_count; ++i) {
    const auto jpeg = engine::encode_jpeg_turbo(bench::shot_of(people, i), 2, 92.0f);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    files.push_back(folder.write("photo_" + std::to_string(i) + ".jpg", *jpeg));
  }

  std::atomic<int> failures{0};
  // Warm-up: sessions, page cache and allocator, outside the figures.
  (void)job_photos_per_second({files.front()}, 1, failures);
  const engine::BatchThreadSizing sizing = engine::size_batch_threads();
  const auto decode_one = [&failures](const std::string& path) {
    if (!engine::open_image(path)) ++failures;
  };
  const double decode = bench::files_per_second(files, rounds, sizing.pool_size, decode_one);
  const JobFigures job = job_photos_per_second(files, rounds, failures);

  std::printf("face clustering job, %d JPEG files of %ux%u, %d rounds, %u logical processors\n", file_count, kWidth,
              kHeight, rounds, std::thread::hardware_concurrency());
  std::printf("  plain open_image (full size), %u threads (the job's pool width)   %7.2f photos/s\n", sizing.pool_size,
              decode);
  std::printf("  whole job (%s pool of %u + 1 consumer)    %7.2f photos/s\n", std::string(sizing.mode()).c_str(),
              sizing.pool_size, job.photos_per_second);
  std::printf("  faces per job: %llu, clusters: %llu, failed calls: %d\n", static_cast<unsigned long long>(job.faces),
              static_cast<unsigned long long>(job.clusters), failures.load());
  print_models_floor(files.front(), job.first_photo_faces, decode);
  bench::Verdicts verdicts;
  if (failures.load() > 0)
    verdicts.not_measured("job time / decode time", std::to_string(failures.load()) + " calls failed");
  else
    verdicts.at_most("job time / decode time at the pool's width", decode / job.photos_per_second, kGoal, "x");
  return verdicts.finish();
}
