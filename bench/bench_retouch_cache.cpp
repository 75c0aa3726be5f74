// The retouch inference cache on the models a fresh install has (see load_retouch_fitted_models): a 2000 × 1333
// photo of three real people (three_person_photo) with the faces the detector finds in it, on 8 threads,
// each step's share with its model runs timed apart; the flaw removal's own work beside OpenCV's resize to
// 768² plus a 3 × 3 box blur of the same photo; the peak resident memory of a 6000 × 4000 flaw removal
// (in a child process) beside the photo's planar float size.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <oneapi/tbb/task_arena.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "models/registry/loaded_models.h"
#include "portrait_retouching/body_reshaping/body_flow_inputs.h"
#include "portrait_retouching/body_reshaping/body_pose_detection.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/face_preprocess.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/remove_face_flaws.h"
#include "portrait_retouching/skin_adjustment/skin_segmentation.h"
#include "support/bench_peak_memory.h"
#include "support/bench_retouch_setup.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

using bench::Clock;
using bench::ms_since;

// The flaw models with their run times added up.
struct TimedFlawModels {
  // Grows with each detect and inpaint call and is never reset, so one object serves one measured
  // removal.
  double model_ms = 0;
  engine::FlawModels models;

  // The wrappers capture this object's address, so it has to stay in place while its models are in
  // use: a copy's wrappers would still add to the first object's total. They hold the inner models
  // by value, because that local ends with the constructor.
  TimedFlawModels() {
    const engine::FlawModels inner = engine::flaw_models_from_slots(
        engine::get_loaded_model_as<engine::ModelKind::generic>("flaw_detection"),
        engine::get_loaded_model_as<engine::ModelKind::generic>("flaw_inpainting"));
    models.detect = [this, inner](std::span<const float> input) {
      const auto start = Clock::now();
      auto out = inner.detect(input);
      model_ms += ms_since(start);
      return out;
    };
    models.inpaint = [this, inner](std::span<const float> image, std::span<const float> mask) {
      const auto start = Clock::now();
      auto out = inner.inpaint(image, mask);
      model_ms += ms_since(start);
      return out;
    };
  }
};

// Own work is what remains after the model runs: a step of 80 ms with 50 ms in models shows 30 ms,
// and 40 % when all steps together take 200 ms.
void report(const char* step, double total_ms, double model_ms, double all_ms) {
  std::printf("  %-26s %9.1f ms  (%5.1f %%)  model %9.1f ms  own work %9.1f ms\n", step, total_ms,
              100.0 * total_ms / all_ms, model_ms, total_ms - model_ms);
}

int run_cache_steps() {
  const engine::Rgb8Image photo = bench::three_person_photo(2000, 1333);
  auto detected = engine::detect_retouch_faces(photo);
  if (!detected || detected->empty()) {
    // Tells a failed detection, whose error text is appended, from one that ran and found nobody.
    // The temporary string lives until the call returns, so its pointer is valid here.
    std::fprintf(stderr, "the detector found no face in the photo of three people%s\n",
                 detected ? "" : (": " + detected.error().text()).c_str());
    return 1;
  }
  std::vector<engine::RetouchFace> faces = std::move(*detected);
  const engine::RetouchModelSet set = engine::loaded_retouch_models();
  struct Step {
    // Only a pointer is kept, so the text has to outlive the printing loop at the end.
    const char* name;
    // A negative value marks a step whose model runs are not timed apart.
    double total = 0, model = 0;
  };
  std::vector<Step> steps;

  auto start = Clock::now();
  engine::add_face_landmarks(photo, faces);
  engine::add_face_parsing(photo, faces, *set.face_parsing, true, true);
  steps.push_back({"faces: landmarks, parsing", ms_since(start), -1});

  start = Clock::now();
  const auto skin = engine::segment_skin(photo, set.skin_seg.get());
  steps.push_back({"skin segmentation", ms_since(start), -1});

  start = Clock::now();
  // Run on its own only to learn what the letterbox costs. The pose step's model time is its whole
  // time less this figure, so 30 ms with a 4 ms letterbox counts as 26 ms of model. This extra run
  // is not part of the step's total.
  const engine::PoseLetterbox letterbox = engine::pose_letterbox(photo, 192, 256);
  const double letterbox_ms = ms_since(start);
  start = Clock::now();
  const auto pose = engine::detect_body_pose(photo, *set.rtmpose);
  const double pose_ms = ms_since(start);
  steps.push_back({"body pose", pose_ms, pose_ms - letterbox_ms});

  start = Clock::now();
  const auto inputs = engine::prepare_fbbr_inputs(photo, *pose);
  const double prepare_ms = ms_since(start);
  start = Clock::now();
  // The whole call counts as model time and the input preparation as own work: 12 ms and 40 ms
  // make a step of 52 ms with 12 ms of its own.
  const auto flow = engine::run_fbbr(*engine::get_loaded_model_as<engine::ModelKind::generic>("fbbr"), *inputs);
  const double fbbr_ms = ms_since(start);
  steps.push_back({"body flow", prepare_ms + fbbr_ms, fbbr_ms});

  // Built before the clock starts, so fetching and wrapping the models is not charged to the
  // removal.
  TimedFlawModels body;
  start = Clock::now();
  const auto removed = engine::remove_face_flaws(photo, body.models);
  const double body_ms = ms_since(start);
  steps.push_back({"body flaws", body_ms, body.model_ms});

  start = Clock::now();
  for (const engine::RetouchFace& face : faces) (void)engine::session_face_precompute(photo, face);
  // A named string, since the step stores only its pointer and a temporary would be gone before
  // the table is printed.
  const std::string face_caches = "face caches (" + std::to_string(faces.size()) + ")";
  steps.push_back({face_caches.c_str(), ms_since(start), -1});
  if (!skin || !pose || !inputs || !flow || !removed) {
    std::fprintf(stderr, "a step failed\n");
    return 1;
  }

  // The sum of the steps rather than one span of wall time, so the shares add up to 100 % and the
  // set-up between steps is left out.
  double all = 0;
  for (const Step& s : steps) all += s.total;
  std::printf("cache build and per-face precompute, 2000 x 1333, %zu faces found, 8 threads: %.1f ms\n", faces.size(),
              all);
  for (const Step& s : steps) {
    if (s.model < 0) {
      std::printf("  %-26s %9.1f ms  (%5.1f %%)  (model runs inside, not split)\n", s.name, s.total, 100.0 * s.total / all);
    } else {
      report(s.name, s.total, s.model, all);
    }
  }

  // OpenCV peer on the same photo: resize to 768² (linear) and a 3 × 3 box blur.
  const cv::Mat mat(static_cast<int>(photo.height), static_cast<int>(photo.width), CV_8UC3,
                    const_cast<uint8_t*>(photo.pixels.data()));
  // Both start empty, so the peer's time includes allocating its outputs.
  cv::Mat small, blurred;
  start = Clock::now();
  cv::resize(mat, small, cv::Size(768, 768), 0, 0, cv::INTER_LINEAR);
  // Blurs the full-size photo, not the 768 x 768 result, so the two peer operations are
  // independent.
  cv::blur(mat, blurred, cv::Size(3, 3));
  const double peer_ms = ms_since(start);
  const double own_ms = body_ms - body.model_ms;
  std::printf("flaw removal own work %.1f ms beside cv::resize + cv::blur %.2f ms: ratio %.1f\n", own_ms, peer_ms,
              own_ms / peer_ms);
  return 0;
}

// The child's part: one 6000 × 4000 flaw removal, or only the models and the photo for the baseline; then its
// peak resident memory.
int run_child(bool remove) {
  // Both kinds of child make the photo, so its memory is in both peaks and their difference comes
  // from the removal.
  const engine::Rgb8Image photo = bench::three_person_photo(6000, 4000);
  if (remove) {
    TimedFlawModels timed;
    if (!engine::remove_face_flaws(photo, timed.models)) return 1;
  }
  // The peak is a high-water mark, so it still shows the removal's buffers after they have been
  // freed.
  std::printf("%s\n", bench::peak_resident_report().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs ahead of the child branches, so the baseline child carries the same loaded models as the
  // removal child.
  if (const std::string missing = bench::load_retouch_fitted_models(); !missing.empty()) {
    std::fprintf(stderr, "%s is missing: run scripts/setup.sh, which writes the models a fresh install has; no figure "
                 "without them\n", missing.c_str());
    return 1;
  }
  // Children leave here. One that went on would repeat the cache steps and start children of its
  // own.
  if (argc > 1 && std::strcmp(argv[1], "--flaw-child") == 0) return run_child(true);
  if (argc > 1 && std::strcmp(argv[1], "--baseline-child") == 0) return run_child(false);
  tbb::task_arena arena(8);
  // TBB work started inside the arena uses at most its 8 threads. A failed step ends the run with
  // its code before any child starts.
  if (const int failed = arena.execute([] { return run_cache_steps(); }); failed != 0) return failed;
  // Four bytes for each of three channels: 288,000,000 bytes, about 275 MiB.
  const double planar_mib = 6000.0 * 4000.0 * 3.0 * 4.0 / (1024.0 * 1024.0);
  const bench::TempDir folder("vexilo_bench_retouch_cache");
  // A process's peak never falls, so measuring in this one would include the cache steps above.
  // The children run one after the other, which lets them share the report path.
  const double with = bench::child_peak_mib({"--flaw-child"}, folder.path("peak.txt"));
  const double baseline = bench::child_peak_mib({"--baseline-child"}, folder.path("peak.txt"));
  std::printf("6000 x 4000 flaw removal: peak resident %.0f MiB (models and photo alone %.0f MiB); planar float "
              "size of the photo %.0f MiB\n",
              with, baseline, planar_mib);
  return bench::Verdicts{}.finish_without_goals();
}
