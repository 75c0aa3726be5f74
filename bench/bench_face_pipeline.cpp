// The face pipeline per stage on the models a fresh install has: a 6000 × 4000 photo (one detector pass) and a
// 12000 × 2000 panorama (2048-pixel windows), each of three real people, decoded from an in-memory 4:2:0 JPEG with
// TurboJPEG (decode_jpeg_turbo_rgb8, full size). Eight worker threads run photos at once on an 8-thread
// data-parallel pool; every stage is timed on the thread that runs it and reported as the mean per photo
// and its share of the photo's total.
//
// Stages: decode; pre-processing (window crops, Catmull-Rom resample, letterbox tensor); inference (the
// session run under the model's slot, head decoding included, as the detector holds the slot for both);
// post-processing (suppression, mapping to photo pixels, window merge). Then, for every detected face:
// alignment (the 112 × 112 aligned crop, counted as pre-processing), embedding (the recognition tensor as
// pre-processing, the model run as inference) and quality (its run, tensor building included, as
// inference). Each timed span also counts towards its pipeline step, reported in a second table.
//
// Usage: bench_face_pipeline [photos per worker]
#include <tbb/global_control.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string>
#include <thread>
#include <vector>

#include "image/image_crop.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "models/registry/gpu_recovery.h"
#include "models/registry/loaded_models.h"
#include "image/resample.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/scrfd_geometry.h"
#include "face/alignment/crop_align_face_112.h"
#include "face/quality/face_quality.h"
#include "face/recognition/face_recognition.h"
#include "support/bench_installed_engine_models.h"
#include "support/bench_retouch_setup.h"
#include "support/bench_verdicts.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace engine;

constexpr int kThreads = 8;
enum Stage { kDecode, kPre, kInfer, kPost, kStageCount };
constexpr std::array<const char*, kStageCount> kStages{"decode", "pre-processing", "inference", "post-processing"};
enum Step { kDecoding, kDetection, kAlignment, kEmbedding, kQuality, kStepCount };
constexpr std::array<const char*, kStepCount> kSteps{"decoding", "detection", "alignment", "embedding", "quality"};

struct Models {
  const SlotModel& detection;
  const SlotModel& recognition;
  const SlotModel& quality;
};

struct StageTimes {
  std::array<std::atomic<int64_t>, kStageCount> ns{};
  std::array<std::atomic<int64_t>, kStepCount> step_ns{};
  std::atomic<int64_t> photos{0};
  std::atomic<int64_t> faces{0};
};

class Timer {
 public:
  Timer(StageTimes& times, Stage stage, Step step)
      : times_(times), stage_(stage), step_(step), start_(Clock::now()) {}
  ~Timer() {
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
    times_.ns[stage_] += ns;
    times_.step_ns[step_] += ns;
  }

 private:
  StageTimes& times_;
  Stage stage_;
  Step step_;
  Clock::time_point start_;
};

std::vector<DetectedFace> detect_window(const SlotModel& model, const Rgb8Image& window, StageTimes& t) {
  LetterboxGeometry g;
  std::vector<float> tensor;
  {
    Timer timer(t, kPre, kDetection);
    g = letterbox_geometry(window.width, window.height);
    const auto resized = resample_u8_to_f32(window.pixels, window.width, window.height, 3, g.new_width, g.new_height,
                                            ResampleFilter::CatmullRom);
    tensor = letterbox_tensor(resized, 3, 255.0f, g);
  }
  std::expected<std::vector<ScrfdCandidate>, EngineError> candidates;
  {
    Timer timer(t, kInfer, kDetection);
    candidates = run_with_gpu_recovery("face_detection", [&] { return run_scrfd_session(*model.slot, tensor, 0.5f); });
  }
  if (!candidates) {
    std::fprintf(stderr, "detection failed: %s\n", candidates.error().text().c_str());
    std::exit(1);
  }
  Timer timer(t, kPost, kDetection);
  return scrfd_to_photo(suppress_scrfd_candidates(std::move(*candidates)), g, window.width, window.height);
}

template <class T>
T or_exit(std::expected<T, EngineError> value, const char* what) {
  if (!value) {
    std::fprintf(stderr, "%s failed: %s\n", what, value.error().text().c_str());
    std::exit(1);
  }
  return std::move(*value);
}

// Alignment, embedding and quality of one detected face.
void analyse_face(const Models& models, const Rgb8Image& photo, const DetectedFace& face, StageTimes& t) {
  std::expected<DecodedImage, EngineError> aligned;
  {
    Timer timer(t, kPre, kAlignment);
    aligned = crop_align_face_112(photo, face.box, face.landmarks);
  }
  const DecodedImage crop = or_exit(std::move(aligned), "alignment");
  ModelInputTensor tensor;
  {
    Timer timer(t, kPre, kEmbedding);
    tensor = recognition_input_tensor(crop);
  }
  std::expected<std::vector<float>, EngineError> embedding;
  {
    Timer timer(t, kInfer, kEmbedding);
    embedding = run_face_recognition(models.recognition, tensor);
  }
  or_exit(std::move(embedding), "embedding");
  std::expected<float, EngineError> quality;
  {
    Timer timer(t, kInfer, kQuality);
    quality = run_face_quality(models.quality, crop);
  }
  or_exit(std::move(quality), "quality");
}

void run_photo(const Models& models, const std::vector<uint8_t>& jpeg, StageTimes& t) {
  const SlotModel& model = models.detection;
  std::expected<Rgb8Image, EngineError> photo;
  {
    Timer timer(t, kDecode, kDecoding);
    photo = decode_jpeg_turbo_rgb8(jpeg);
  }
  if (!photo) std::exit(1);
  std::vector<DetectedFace> faces;
  if (!uses_detection_windows(photo->width, photo->height)) {
    faces = detect_window(model, *photo, t);
  } else {
    for (uint32_t y0 : sliding_window_starts(photo->height)) {
      for (uint32_t x0 : sliding_window_starts(photo->width)) {
        Rgb8Image window;
        {
          Timer timer(t, kPre, kDetection);
          window = crop_rgb8(*photo, x0, y0, std::min(photo->width - x0, kDetectionWindowSide),
                             std::min(photo->height - y0, kDetectionWindowSide));
        }
        for (DetectedFace f : detect_window(model, window, t)) {
          f.box.x += float(x0);
          f.box.y += float(y0);
          faces.push_back(std::move(f));
        }
      }
    }
    Timer timer(t, kPost, kDetection);
    faces = merge_tile_detections(std::move(faces));
  }
  for (const DetectedFace& face : faces) analyse_face(models, *photo, face, t);
  t.faces += int64_t(faces.size());
  t.photos += 1;
}

void report(const char* name, const StageTimes& t, double wall_s) {
  const double photos = double(t.photos.load());
  int64_t total = 0;
  for (const auto& ns : t.ns) total += ns.load();
  std::printf("%s: %.0f photos, %.1f faces each, %.2f photos/s on %d threads\n", name, photos,
              double(t.faces.load()) / photos, photos / wall_s, kThreads);
  for (int s = 0; s < kStageCount; ++s) {
    std::printf("  %-16s %9.2f ms/photo  %5.1f %%\n", kStages[s], double(t.ns[s].load()) / 1e6 / photos,
                100.0 * double(t.ns[s].load()) / double(total));
  }
  std::printf("  by pipeline step:\n");
  for (int s = 0; s < kStepCount; ++s) {
    std::printf("  %-16s %9.2f ms/photo  %5.1f %%\n", kSteps[s], double(t.step_ns[s].load()) / 1e6 / photos,
                100.0 * double(t.step_ns[s].load()) / double(total));
  }
}

void time_pipeline(const char* name, const Models& models, uint32_t w, uint32_t h, int per_worker) {
  const auto jpeg = encode_jpeg_turbo(::bench::three_person_photo(w, h), 2, 90.0f);
  if (!jpeg) std::exit(1);
  StageTimes times;
  const auto start = Clock::now();
  {
    std::vector<std::jthread> workers;
    for (int i = 0; i < kThreads; ++i) {
      workers.emplace_back([&] {
        for (int k = 0; k < per_worker; ++k) run_photo(models, *jpeg, times);
      });
    }
  }
  report(name, times, std::chrono::duration<double>(Clock::now() - start).count());
}

}  // namespace

int main(int argc, char** argv) {
  const int per_worker = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  tbb::global_control pool(tbb::global_control::max_allowed_parallelism, kThreads);
  ::bench::load_installed_models_or_exit(
      {::bench::kInstalledFaceDetection, ::bench::kInstalledFaceRecognition, ::bench::kInstalledFaceQuality});
  const auto detection = get_loaded_model_as<ModelKind::face_detection>("face_detection");
  const auto recognition = get_loaded_model_as<ModelKind::face_recognition>("face_recognition");
  const auto quality = get_loaded_model_as<ModelKind::face_quality>("face_quality");
  const Models models{*detection, *recognition, *quality};
  std::printf("decode path: TurboJPEG full-size RGB8 decode of an in-memory 4:2:0 JPEG (quality 90)\n");
  time_pipeline("photo 6000x4000, one pass", models, 6000, 4000, per_worker);
  time_pipeline("panorama 12000x2000, windows", models, 12000, 2000, per_worker);
  return ::bench::Verdicts{}.finish_without_goals();
}
