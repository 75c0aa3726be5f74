// The measured models of our own that set-up fits (.deps/public_models) beside the contract stand-ins they
// replace, each in its whole job on a 24 MP JPEG (6000 × 4000, written at quality 98):
//  - brush inpainting of a stroke across the photo (the model sees 512 × 512 either way);
//  - face restoration at fidelity 0.5 of Grace Hopper's portrait enlarged to 4000 × 4000 in the photo, found
//    by the public detector and aligned with the public landmarks.
// The stand-ins are a multiply or two, so each pair shows what the real fill or restoration adds to the job.
// A fitted file that is missing is named and its pair skipped.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "face_restoration/restoration.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "inpaint/inpaint_bridge_functions.h"
#include "models/load_model.h"
#include "models/registry/model_lifecycle.h"
#include "support/bench_photos.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "vexilo_test_paths.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr uint32_t kFaceSide = 4000;
constexpr int kRounds = 3;

std::string public_model(const std::string& relative_path) {
  return vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/public_models/" + relative_path;
}

bool load(const std::string& model_id, const std::string& path, const std::string& relative_path,
          bench::Verdicts& verdicts) {
  if (!std::filesystem::exists(path)) {
    verdicts.figure_not_measured(model_id, path + " is missing (scripts/setup.sh fits it)");
    return false;
  }
  // A load under an id that is loaded already keeps the first model: drop it, so each road runs its own file.
  engine::release_deferred_model_by_id(model_id);
  engine::release_feature_model(model_id);
  if (auto loaded = engine::load_model_api(model_id, path, relative_path); !loaded) throw std::runtime_error(loaded.error().text());
  return true;
}

// The job timed with the stand-in, then with ours, both loaded under `model_id` in turn.
void pair(bench::Verdicts& verdicts, const char* what, const std::string& model_id, const std::string& relative_path,
          const std::string& stand_in, const std::function<void()>& job) {
  std::printf("%s\n", what);
  double stand_in_ms = 0;
  for (const auto& [name, path] : {std::pair{"stand-in", stand_in}, std::pair{"ours", public_model(relative_path)}}) {
    if (!load(model_id, path, relative_path, verdicts)) return;
    const bench::BestAndMedian ms = bench::time_rounds_ms(kRounds, job);
    std::printf("  %-8s best %6.0f ms, median %6.0f ms", name, ms.best, ms.median);
    if (stand_in_ms > 0) std::printf(" (%.2f× the stand-in)", ms.best / stand_in_ms);
    std::printf("\n");
    stand_in_ms = ms.best;
  }
}

std::string write_jpeg(const bench::TempDir& folder, const char* name, const engine::Rgb8Image& image) {
  auto jpeg = engine::encode_jpeg_turbo(image, 0, 95);
  if (!jpeg) throw std::runtime_error("encode");
  return folder.write(name, *jpeg);
}

// Grace Hopper's portrait enlarged to kFaceSide square on the left of a detailed 24 MP photo.
engine::Rgb8Image portrait_photo() {
  auto decoded = engine::open_image(vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/photos/grace_hopper_512x512.jpg");
  if (!decoded) throw std::runtime_error(decoded.error().text());
  const engine::Rgb8Image face =
      engine::resize_rgb8(engine::to_rgb8(std::move(*decoded)), kFaceSide, kFaceSide, engine::ResampleFilter::Lanczos3);
  engine::Rgb8Image photo = bench::detailed_photo(kWidth, kHeight, 5);
  for (uint32_t y = 0; y < kFaceSide; ++y)
    std::copy_n(face.pixels.begin() + size_t{y} * kFaceSide * 3, size_t{kFaceSide} * 3, photo.pixels.begin() + size_t{y} * kWidth * 3);
  return photo;
}

}  // namespace

int main() {
  const bench::TempDir folder("bench_measured_models");
  const std::string generated = vexilo::test_path("VEXILO_BENCH_MEASURED_MODELS_DIR");

  bench::Verdicts verdicts;
  const std::string scene = write_jpeg(folder, "scene.jpg", bench::detailed_photo(kWidth, kHeight, 4));
  std::vector<float> points;
  for (int i = 0; i <= 20; ++i) points.insert(points.end(), {500.0f + i * 250.0f, 1500.0f + (i % 4) * 200.0f});
  const std::vector<bridge::InpaintStroke> strokes = {{points, 60, false}};
  pair(verdicts, "inpaint of a 6000x4000 JPEG, one stroke across it", "lama_inpaint", "lama/lama_fourier_fp32.onnx",
       generated + "/lama/lama_fourier_fp32.onnx", [&] {
         if (auto done = engine::inpaint_image(scene, strokes, folder.path("inpainted.jpg"), 98); !done)
           throw std::runtime_error(done.error().text());
       });

  const std::string portrait = write_jpeg(folder, "portrait.jpg", portrait_photo());
  if (!load("face_detection", public_model("antelopev2/scrfd_10g_bnkps_fp16.onnx"),
            "antelopev2/scrfd_10g_bnkps_fp16.onnx", verdicts) ||
      !load("landmark_106", public_model("antelopev2/2d106det_fp16.onnx"), "antelopev2/2d106det_fp16.onnx", verdicts))
    return verdicts.finish_without_goals();
  pair(verdicts, "face restoration of a 6000x4000 JPEG, one face 4000 pixels high, fidelity 0.5", "face_restoration",
       "codeformer/codeformer.onnx", generated + "/codeformer/codeformer.onnx", [&] {
         if (auto done = engine::restore_face_image(portrait, folder.path("restored.jpg"), true, false, 98, 0.5f); !done)
           throw std::runtime_error(done.error().text());
       });
  return verdicts.finish_without_goals();
}
