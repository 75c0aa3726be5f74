// The typical look's export of a photo with three faces, every retouch model loaded, written losslessly:
// the same bytes on one thread as on eight, and the same bytes as the recorded export, so that a change
// made for speed cannot move a pixel unnoticed; the faces' caches and gray layers, built beside the other
// models' runs, already there when stage A starts and the same as stage A would build them; and a look
// that gives stage A nothing to do still has them for the face-shape fields and the eyes.
#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/file_bytes.h"
#include "models/load_model.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/pipeline/stage_a.h"
#include "portrait_retouching/orchestration/preview_session_support.h"
#include "portrait_retouching/orchestration/service.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr uint32_t kWidth = 720;
constexpr uint32_t kHeight = 480;
// FNV-1a of the PNG the typical look writes for the photo below.
constexpr uint64_t kRecordedDigest = 11779685851259796020ull;

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// Fine detail with the red channel held low, so that the detector sees only the three bright red discs.
Rgb8Image three_face_photo() {
  Rgb8Image photo{kWidth, kHeight, std::vector<uint8_t>(std::size_t{kWidth} * kHeight * 3)};
  const float radius = static_cast<float>(kHeight) / 24.0f;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* pixel = &photo.pixels[(std::size_t{y} * kWidth + x) * 3];
      pixel[0] = static_cast<uint8_t>(40 + (x * 7 + y * 3) % 60);
      pixel[1] = static_cast<uint8_t>(60 + (x * 13 + y * 5) % 120);
      pixel[2] = static_cast<uint8_t>(50 + (x * 3 + y * 11) % 140);
      for (const float at : {0.25f, 0.5f, 0.75f}) {
        const float dx = static_cast<float>(x) - at * kWidth;
        const float dy = static_cast<float>(y) - 0.45f * kHeight;
        if (dx * dx + dy * dy >= radius * radius) continue;
        pixel[0] = 240;
        pixel[1] = static_cast<uint8_t>(120 + (x + y) % 40);
        pixel[2] = 90;
      }
    }
  }
  return photo;
}

RetouchParams typical_look() {
  RetouchParams p;
  p.flaw_removal_degree = 0.5f;
  p.retouch_degree = 0.5f;
  p.skin_whitening_degree = 0.08f;
  p.teeth_whitening_degree = 0.5f;
  p.eye_brightening_degree = 0.5f;
  p.face_slimming_degree = 0.5f;
  p.eye_size_left = p.eye_size_right = 0.3f;
  p.exposure = 0.2f;
  p.contrast = 15.0f;
  p.clarity = 10.0f;
  p.vibrance = 10.0f;
  return p;
}

class ExportPixelsTest : public PreviewSessionTest {
 protected:
  void SetUp() override {
    PreviewSessionTest::SetUp();
    load_generator();
    load_face_detector();
    load_skin_segmentation();
    load("flaw_detection", test_model("apbn/detection_unet_fp16.onnx"));
    load("flaw_inpainting", test_model("apbn/inpainting_net.onnx"));
    load("rtmpose", test_model("rtmpose/rtmpose_standing.onnx"));
    load("fbbr", test_model("fbbr/fbbr_flow_generator_gpu_fp16.onnx"));
    load("landmark_106", model_in("VEXILO_FACE_ANALYSIS_DIR", "landmark_106.onnx"));
    load("face_parsing", model_in("VEXILO_EYE_MODELS_DIR", "face_parsing.onnx"));
    load("face_mesh", model_in("VEXILO_EYE_MODELS_DIR", "face_mesh.onnx"));
  }

  static void load(const std::string& id, const std::string& path) {
    const auto loaded = load_model_by_id(id, path, "");
    if (!loaded) throw std::runtime_error(loaded.error().text());
  }

  std::vector<uint8_t> export_on_threads(int threads, const std::string& input,
                                         const PreviewStages& stages = PreviewStages::standard(),
                                         const RetouchParams& look = typical_look()) {
    ExportRequest request;
    request.input_path = input;
    request.output_path = folder_path("look_" + std::to_string(threads) + ".png");
    request.params = look;
    tbb::task_arena arena(threads);
    const auto written = arena.execute([&] { return export_retouched_image(request, stages); });
    if (!written) throw std::runtime_error(written.error().text());
    return read_file_bytes(*written).value();
  }
};

TEST_F(ExportPixelsTest, TheTypicalLookGivesTheRecordedBytesOnOneAndEightThreads) {
  const std::string input = folder_path("people.jpg");
  write_bytes(input, tj_encode(three_face_photo(), 0, 95));
  LogCapture log;
  const std::vector<uint8_t> one = export_on_threads(1, input);
  ASSERT_EQ(log.lines_containing("[cache/export] 人脸检测: 3 个").size(), 1u) << "the look must reach three faces";
  EXPECT_EQ(log.lines_containing("[Skin] eyes=").size(), 1u);
  const std::vector<uint8_t> eight = export_on_threads(8, input);
  EXPECT_TRUE(one == eight) << "one thread and eight threads disagree";
  EXPECT_EQ(fnv1a(one), kRecordedDigest);
  EXPECT_EQ(fnv1a(eight), kRecordedDigest);
}

// Each face's cache, as stage A builds it for an export from its 8-bit source, in every empty slot.
void fill_export_face_caches(PipelineContext& context) {
  const auto& faces = context.inference_cache.faces;
  context.export_face_caches.resize(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (!context.export_face_caches[i])
      context.export_face_caches[i] = session_face_precompute(*context.export_source_rgb, faces[i]);
}

std::size_t faces_with_mesh(const PipelineContext& context) {
  return static_cast<std::size_t>(std::ranges::count_if(
      context.export_face_caches, [](const auto& cache) { return cache && cache->face_mesh_points; }));
}

// The face-shape fields read each face's mesh points (the nose and mouth are placed by them) and eye
// brightening its eye masks, as in the preview, whether or not the look gives stage A any work.
TEST_F(ExportPixelsTest, ALookWithoutStageAWorkStillHasEveryFacesCacheAfterStageA) {
  struct Case {
    const char* name;
    float RetouchParams::*value;
  };
  const Case cases[] = {
      {"face slimming", &RetouchParams::face_slimming_degree},
      {"nose size", &RetouchParams::nose_size_adjust},
      {"mouth width", &RetouchParams::mouth_width_adjust},
      {"eye brightening", &RetouchParams::eye_brightening_degree},
  };
  const std::string input = folder_path("people.jpg");
  write_bytes(input, tj_encode(three_face_photo(), 0, 95));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RetouchParams look;
    look.*c.value = 0.8f;
    std::optional<std::size_t> meshes;
    PreviewStages stages = PreviewStages::standard();
    stages.warp = [&](PipelineContext& context, WorkingRgb image, const RetouchParams& params) {
      meshes = faces_with_mesh(context);
      return PreviewStages::standard().warp(context, std::move(image), params);
    };
    export_on_threads(1, input, stages, look);
    EXPECT_EQ(meshes, std::optional<std::size_t>{3u});
  }
}

// Eye brightening alone writes what it writes when stage A is handed every face's cache, and that is a
// change to the photo.
TEST_F(ExportPixelsTest, EyeBrighteningAloneBrightensTheEyesAsWithEveryFacesCacheGiven) {
  const std::string input = folder_path("people.jpg");
  write_bytes(input, tj_encode(three_face_photo(), 0, 95));
  RetouchParams look;
  look.eye_brightening_degree = 0.8f;
  PreviewStages handed = PreviewStages::standard();
  handed.stage_a = [](const RetouchParams& params, PipelineContext& context) {
    fill_export_face_caches(context);
    return run_stage_a(params, context);
  };
  const std::vector<uint8_t> expected = export_on_threads(1, input, handed, look);
  ASSERT_TRUE(expected != export_on_threads(1, input, PreviewStages::standard(), RetouchParams{}))
      << "the eyes must change on this photo";
  EXPECT_TRUE(export_on_threads(1, input, PreviewStages::standard(), look) == expected);
}

// What a face's cache holds beyond its eye masks, which follow from the face-mesh points.
void expect_same_face_cache(const FaceCache& built, const FaceCache& own, std::size_t face) {
  EXPECT_EQ(built.roi_rgb.pixels, own.roi_rgb.pixels) << "face " << face;
  EXPECT_EQ(std::make_pair(built.roi_x0, built.roi_y0), std::make_pair(own.roi_x0, own.roi_y0)) << "face " << face;
  ASSERT_EQ(built.roi_flaw_removed.has_value(), own.roi_flaw_removed.has_value()) << "face " << face;
  if (own.roi_flaw_removed) {
    EXPECT_EQ(built.roi_flaw_removed->pixels, own.roi_flaw_removed->pixels) << "face " << face;
  }
  EXPECT_EQ(built.face_mesh_points, own.face_mesh_points) << "face " << face;
  EXPECT_EQ(built.first_eye.has_value(), own.first_eye.has_value()) << "face " << face;
}

TEST_F(ExportPixelsTest, StageAStartsWithTheCachesAndLayersItsOwnBuildGivesAndTheBytesStayTheRecordedOnes) {
  const std::string input = folder_path("people.jpg");
  write_bytes(input, tj_encode(three_face_photo(), 0, 95));
  for (const int threads : {1, 8}) {
    std::size_t checked = 0;
    PreviewStages stages = PreviewStages::standard();
    stages.stage_a = [&](const RetouchParams& params, PipelineContext& context) {
      const auto& faces = context.inference_cache.faces;
      EXPECT_EQ(context.export_face_caches.size(), faces.size());
      for (std::size_t i = 0; i < faces.size() && i < context.export_face_caches.size(); ++i) {
        EXPECT_TRUE(context.export_face_caches[i]) << "face " << i << " has no cache before stage A";
        const auto own = session_face_precompute(*context.export_source_rgb, faces[i]);
        if (!context.export_face_caches[i] || !own) continue;
        expect_same_face_cache(*context.export_face_caches[i], *own, i);
        const auto own_layer = predict_face_gray_layer(flaw_blended_face_region(params, *own));
        EXPECT_TRUE(own_layer && *own_layer && i < context.face_gray_layers.size() &&
                    context.face_gray_layers[i] == **own_layer)
            << "face " << i << "'s gray layer";
        ++checked;
      }
      return run_stage_a(params, context);
    };
    const std::vector<uint8_t> written = export_on_threads(threads, input, stages);
    EXPECT_EQ(checked, 3u) << threads << " threads";
    EXPECT_EQ(fnv1a(written), kRecordedDigest) << threads << " threads";
  }
}

}  // namespace
}  // namespace engine::testing
