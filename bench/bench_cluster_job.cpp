// The face clustering batch job, photos per second: whole jobs (decode, hash, detection, alignment, quality,
// embedding on the job's single consumer, clustering) over detailed 4000 × 3000 JPEG files with the
// generated contract models, beside a plain open_image of the same files on 8 threads at the size the job
// decodes them to (full size: the job does not reduce JPEG photos of this size). The job sizes its own
// pool from the machine, as it does in the app; the figure to read is the ratio of the two rates.
//
// Usage: bench_cluster_job [files] [rounds]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/posting.h"
#include "api/progress_sink.h"
#include "common/engine_log.h"
#include "common/image_utils/jpeg_encode.h"
#include "common/image_utils/open_image.h"
#include "common/models/load_model.h"
#include "face_cluster/batch_job/batch_thread_sizing.h"
#include "face_cluster/batch_job/face_cluster_batch.h"
#include "face_cluster/clustering/last_cluster_result.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr unsigned kDecodeThreads = 8;

// Noise, gradients and a bright red disc (the contract detector's face) whose place and the tint around it
// change with the file, so the faces fall into a few persons.
engine::Rgb8Image photo(int index) {
  engine::Rgb8Image rgb{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3)};
  uint32_t state = 12345u + static_cast<uint32_t>(index);
  const float cx = 900.0f + 250.0f * static_cast<float>(index % 9);
  const float cy = 1400.0f;
  const int tint = 40 * (index % 3);
  size_t i = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const int noise = static_cast<int>(state % 24);
      const float dx = static_cast<float>(x) - cx;
      const float dy = static_cast<float>(y) - cy;
      const bool face = dx * dx + dy * dy < 260.0f * 260.0f;
      const int base = static_cast<int>(50 + 60 * std::sin(static_cast<float>(x) / 300.0f) + (y * 40) / kHeight);
      rgb.pixels[i++] = static_cast<uint8_t>(face ? 240 : std::min(base / 3 + noise, 255));
      rgb.pixels[i++] = static_cast<uint8_t>(face ? 40 + noise : std::min(base + tint + noise, 255));
      rgb.pixels[i++] = static_cast<uint8_t>(face ? 30 : std::min(base + 2 * tint + noise, 255));
    }
  }
  return rgb;
}

void load(const std::string& id, const fs::path& file) {
  const auto loaded = engine::load_model_by_id(id, file.string(), file.filename().string());
  if (!loaded) throw std::runtime_error(loaded.error().text());
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every file once per round, on `thread_count` threads.
double decode_photos_per_second(const std::vector<std::string>& files, int rounds, unsigned thread_count,
                                std::atomic<int>& failures) {
  const auto start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    std::atomic<size_t> next{0};
    std::vector<std::jthread> threads;
    for (unsigned t = 0; t < thread_count; ++t) {
      threads.emplace_back([&] {
        for (size_t i = next++; i < files.size(); i = next++) {
          if (!engine::open_image(files[i])) ++failures;
        }
      });
    }
  }
  return static_cast<double>(files.size()) * rounds / seconds_since(start);
}

struct JobFigures {
  double photos_per_second = 0;
  uint64_t faces = 0;
  uint64_t clusters = 0;
};

// One whole job over all files per round, as the app starts it for a face-clustering project.
JobFigures job_photos_per_second(const std::vector<std::string>& files, int rounds, std::atomic<int>& failures) {
  JobFigures figures;
  const auto start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    engine::FaceClusterBatchOptions options;
    options.image_paths = files;
    options.similarity_threshold = 0.55;
    options.face_quality_threshold = 0.0f;  // every contract face goes on to its embedding
    const auto summary = engine::run_face_cluster_batch(std::move(options), engine::ProgressSink(1));
    if (!summary || !summary->success) ++failures;
    const auto full = engine::get_last_cluster_result();
    if (!full) {
      ++failures;
      continue;
    }
    figures.faces = full->total_faces;
    figures.clusters = full->total_clusters;
  }
  figures.photos_per_second = static_cast<double>(files.size()) * rounds / seconds_since(start);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int file_count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 48;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  engine::discard_all_messages();  // progress items are encoded and posted, then dropped
  // VEXILO_LOG=vexilo_ai_native::face_cluster::pipeline_timing=info shows where each job's time went.
  if (std::getenv(engine::kLogFilterVariable) != nullptr) engine::install_engine_log();

  const fs::path folder = fs::temp_directory_path() / "vexilo_bench_cluster_job";
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (int i = 0; i < file_count; ++i) {
    const auto jpeg = engine::encode_jpeg_turbo(photo(i), 2, 92.0f);
    if (!jpeg) throw std::runtime_error(jpeg.error().text());
    const fs::path path = folder / ("photo_" + std::to_string(i) + ".jpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()),
                                                static_cast<std::streamsize>(jpeg->size()));
    files.push_back(path.string());
  }
  const fs::path detector(VEXILO_BENCH_DETECTOR_DIR);
  const fs::path analysis(VEXILO_BENCH_ANALYSIS_MODELS_DIR);
  load("face_detection", detector / "face_detection.onnx");
  load("face_recognition", analysis / "face_recognition.onnx");
  load("face_quality", analysis / "face_quality_score.onnx");

  std::atomic<int> failures{0};
  // Warm-up: sessions, page cache and allocator, outside the figures.
  (void)job_photos_per_second({files.front()}, 1, failures);
  const engine::BatchThreadSizing sizing = engine::size_batch_threads();
  const double decode = decode_photos_per_second(files, rounds, kDecodeThreads, failures);
  const double decode_pool = decode_photos_per_second(files, rounds, sizing.pool_size, failures);
  const JobFigures job = job_photos_per_second(files, rounds, failures);

  std::printf("face clustering job, %d JPEG files of %ux%u, %d rounds, %u logical processors\n", file_count, kWidth,
              kHeight, rounds, std::thread::hardware_concurrency());
  std::printf("  plain open_image (full size), %u threads   %7.2f photos/s\n", kDecodeThreads, decode);
  std::printf("  plain open_image (full size), %u threads   %7.2f photos/s  (the job's pool width)\n", sizing.pool_size,
              decode_pool);
  std::printf("  whole job (%s pool of %u + 1 consumer)    %7.2f photos/s  (%.2fx the decode time; goal <= 1.30x)\n",
              std::string(sizing.mode()).c_str(), sizing.pool_size, job.photos_per_second,
              decode / job.photos_per_second);
  std::printf("  at the pool's width the job takes %.2fx the decode time\n", decode_pool / job.photos_per_second);
  std::printf("  faces per job: %llu, clusters: %llu, failed calls: %d\n", static_cast<unsigned long long>(job.faces),
              static_cast<unsigned long long>(job.clusters), failures.load());
  fs::remove_all(folder);
  return failures.load() == 0 ? 0 : 1;
}
