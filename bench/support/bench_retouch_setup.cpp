/*
 * Builds the photos and loads the model sets that the retouch benchmarks run on. Both photos start
 * from detailed_photo with the same seed: three_face_photo lowers its red and draws on it with
 * paint_disc, while three_person_photo scales portraits with portrait_fitted_into and copies them
 * in with paste_centred. Both loaders pass their lists through load_or_throw under the same ten
 * ids, so the two sets differ in their files and not in the names they are loaded under.
 */
#include "support/bench_retouch_setup.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "image/jpeg/jpeg_turbo_decode.h"
#include "image/resample.h"
#include "models/load_model.h"
#include "models/registry/model_lifecycle.h"
#include "support/bench_photos.h"
#include "vexilo_test_paths.h"

namespace bench {
namespace {

// The highest red left in the background of three_face_photo, far below the 240 that paint_disc
// writes, so red alone tells a disc from what surrounds it.
constexpr uint8_t kBackgroundRedCeiling = 110;

// Walks the disc's bounding box, cut to the image, and skips the corners by squared distance; a
// disc reaching over an edge is cut and never written outside the buffer.
void paint_disc(engine::Rgb8Image& image, const FaceDisc& disc) {
  // The clamp comes before the cast because converting a negative float to uint32_t is undefined.
  // The upper bound is the size itself, since x1 and y1 are exclusive.
  const auto clamp_to = [](float v, uint32_t size) { return static_cast<uint32_t>(std::clamp(v, 0.0f, static_cast<float>(size))); };
  const uint32_t x0 = clamp_to(disc.centre_x - disc.radius, image.width);
  const uint32_t x1 = clamp_to(disc.centre_x + disc.radius, image.width);
  const uint32_t y0 = clamp_to(disc.centre_y - disc.radius, image.height);
  const uint32_t y1 = clamp_to(disc.centre_y + disc.radius, image.height);
  for (uint32_t y = y0; y < y1; ++y) {
    for (uint32_t x = x0; x < x1; ++x) {
      const float dx = static_cast<float>(x) - disc.centre_x;
      const float dy = static_cast<float>(y) - disc.centre_y;
      if (dx * dx + dy * dy >= disc.radius * disc.radius) continue;
      uint8_t* pixel = &image.pixels[(size_t{y} * image.width + x) * 3];
      pixel[0] = 240;
      // Green runs from 120 to 159 along the diagonals, so the disc is not one flat colour.
      pixel[1] = static_cast<uint8_t>(120 + (x + y) % 40);
      pixel[2] = 90;
    }
  }
}

// Turns the loader's error into an exception that names the id and path. A list therefore stops at
// its first failure, with the models before it already loaded.
void load_or_throw(const std::string& id, const std::string& path, const std::string& relative_path) {
  if (const auto loaded = engine::load_model_by_id(id, path, relative_path); !loaded)
    throw std::runtime_error("loading " + id + " from " + path + " failed: " + loaded.error().text());
}

// Copies the portrait onto the image with its centre at (centre_x, centre_y); what falls outside is cut.
void paste_centred(engine::Rgb8Image& image, const engine::Rgb8Image& portrait, uint32_t centre_x, uint32_t centre_y) {
  // Signed 64-bit, as the corner may lie outside the image: a centre of 100 and a portrait 300
  // wide give -50, and the first 50 columns are then skipped.
  const int64_t left = int64_t{centre_x} - portrait.width / 2;
  const int64_t top = int64_t{centre_y} - portrait.height / 2;
  for (uint32_t y = 0; y < portrait.height; ++y) {
    const int64_t row = top + y;
    if (row < 0 || row >= image.height) continue;
    for (uint32_t x = 0; x < portrait.width; ++x) {
      const int64_t col = left + x;
      if (col < 0 || col >= image.width) continue;
      std::copy_n(&portrait.pixels[(size_t{y} * portrait.width + x) * 3], 3,
                  &image.pixels[(static_cast<size_t>(row) * image.width + static_cast<size_t>(col)) * 3]);
    }
  }
}

engine::Rgb8Image portrait_fitted_into(const std::string& path, float max_width, float max_height) {
  auto portrait = engine::decode_jpeg_file_rgb8(path);
  if (!portrait) throw std::runtime_error("reading " + path + " failed: " + portrait.error().text());
  // The smaller ratio keeps both limits and the portrait's shape, and it may enlarge: 500 by 1000
  // under limits of 2000 and 2000 gives ratios 4 and 2, hence 1000 by 2000.
  const float scale = std::min(max_width / static_cast<float>(portrait->width),
                               max_height / static_cast<float>(portrait->height));
  // The cast truncates, so a very thin side could come to 0; one pixel is the least kept.
  const auto side = [scale](uint32_t v) { return std::max(1u, static_cast<uint32_t>(static_cast<float>(v) * scale)); };
  return engine::resize_rgb8(*portrait, side(portrait->width), side(portrait->height), engine::ResampleFilter::Lanczos3);
}

}  // namespace

engine::Rgb8Image three_person_photo(uint32_t width, uint32_t height) {
  const std::string folder = vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/photos/";
  const std::array<const char*, 3> portraits = {"227943776_1.jpg", "grace_hopper_512x512.jpg", "230501201_1.jpg"};
  engine::Rgb8Image image = detailed_photo(width, height, 11);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  for (size_t i = 0; i < portraits.size(); ++i) {
    const engine::Rgb8Image portrait = portrait_fitted_into(folder + portraits[i], w / 3.0f, h / 2.0f);
    // A photo 6000 wide puts the centres at 1500, 3000 and 4500. A portrait may be 2000 wide, so
    // neighbours can overlap, and the later one covers the earlier.
    paste_centred(image, portrait, static_cast<uint32_t>(w * (0.25f + 0.25f * static_cast<float>(i))),
                  static_cast<uint32_t>(0.5f * h));
  }
  return image;
}

engine::Rgb8Image three_face_photo(uint32_t width, uint32_t height) {
  engine::Rgb8Image image = detailed_photo(width, height, 11);
  // Pixels are three bytes with red first, so a step of 3 caps red and leaves green and blue
  // alone.
  for (size_t i = 0; i < image.pixels.size(); i += 3) image.pixels[i] = std::min(image.pixels[i], kBackgroundRedCeiling);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // At 6000 by 4000 the radius is 100, with the discs centred at x 1500, 3000 and 4500 on row
  // 1800.
  const float radius = std::min(w, h) / 40.0f;
  for (const float at : {0.25f, 0.5f, 0.75f}) paint_disc(image, {at * w, 0.45f * h, radius});
  return image;
}

void load_retouch_contract_models() {
  const std::string retouch = vexilo::test_path("VEXILO_BENCH_MODELS_DIR");
  const std::string detector = vexilo::test_path("VEXILO_BENCH_DETECTOR_DIR");
  const std::string analysis = vexilo::test_path("VEXILO_BENCH_ANALYSIS_MODELS_DIR");
  const std::string eyes = vexilo::test_path("VEXILO_BENCH_EYE_MODELS_DIR");
  const std::vector<std::pair<std::string, std::string>> models = {
      {"portrait_generator", retouch + "/apbn/generator.onnx"},
      {"face_detection", detector + "/face_detection.onnx"},
      {"skin_seg", retouch + "/apbn/skin_segmentation.onnx"},
      {"flaw_detection", retouch + "/apbn/detection_unet_fp16.onnx"},
      {"flaw_inpainting", retouch + "/apbn/inpainting_net.onnx"},
      {"rtmpose", retouch + "/rtmpose/rtmpose_standing.onnx"},
      {"fbbr", retouch + "/fbbr/fbbr_flow_generator_gpu_fp16.onnx"},
      {"landmark_106", analysis + "/landmark_106.onnx"},
      {"face_parsing", eyes + "/face_parsing.onnx"},
      {"face_mesh", eyes + "/face_mesh.onnx"}};
  // Nothing is dropped beforehand here, and the relative path is left empty, unlike in
  // load_retouch_fitted_models.
  for (const auto& [id, path] : models) load_or_throw(id, path, "");
}

std::string load_retouch_fitted_models() {
  const std::string folder = vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/public_models/";
  const std::vector<std::pair<std::string, std::string>> installed = {
      {"portrait_generator", "apbn/generator.onnx"},
      {"face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"},
      {"skin_seg", "apbn/skin_segmentation.onnx"},
      {"flaw_detection", "apbn/detection_unet_fp16.onnx"},
      {"flaw_inpainting", "apbn/inpainting_net.onnx"},
      {"rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx"},
      {"fbbr", "fbbr/fbbr_flow_generator_gpu_fp16.onnx"},
      {"landmark_106", "antelopev2/2d106det_fp16.onnx"},
      {"face_parsing", "face_parsing/face_parser_fp16.onnx"},
      {"face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx"}};
  for (const auto& [id, relative_path] : installed) {
    // The whole list is checked before a model is touched, so a missing file leaves whatever was
    // loaded as it was.
    if (!std::filesystem::exists(folder + relative_path)) return folder + relative_path;
  }
  // Has to stand between the check and the loads: any later and it would drop the models just
  // loaded.
  engine::clear_basic_and_deferred_models();
  for (const auto& [id, relative_path] : installed) load_or_throw(id, folder + relative_path, relative_path);
  return {};
}

}  // namespace bench
