// The preview update through the bridge and the full-resolution export with the GPU grading and the resident
// chain on the software device, each against the same work on its CPU road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "bridge/records/retouch.h"
#include "gpu/gpu_test_context.h"
#include "image/open_image.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "portrait_retouching/orchestration/retouch_bridge_functions.h"
#include "portrait_retouching/orchestration/service.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "support/bridge_call.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

// The context out of its slot while it lives, so that every stage takes its CPU road without a failure.
class WithoutGpuContext {
 public:
  WithoutGpuContext() : saved_(std::move(*gpu_context_lock().lock())) { gpu_context_lock().lock()->reset(); }
  ~WithoutGpuContext() { *gpu_context_lock().lock() = std::move(saved_); }
  WithoutGpuContext(const WithoutGpuContext&) = delete;
  WithoutGpuContext& operator=(const WithoutGpuContext&) = delete;

 private:
  std::optional<GpuComputeContext> saved_;
};

void load_session_model(const std::string& id, const std::string& path) {
  const auto loaded = load_model_by_id(id, path, "");
  ASSERT_TRUE(loaded) << loaded.error().text();
}

class GpuRetouchSession : public GpuPoolTest {
 protected:
  void SetUp() override {
    GpuPoolTest::SetUp();
    reset_model_runtime();
    release_all_preview_sessions();
    RecordingPort::instance().install();
    load_session_model("portrait_generator", test_model("apbn/generator.onnx"));
  }
  void TearDown() override {
    release_all_preview_sessions();
    reset_model_runtime();
    GpuPoolTest::TearDown();
  }

  // A photo with smooth gradients, a textured band and a few saturated patches, as a JPEG file.
  std::string write_photo(const std::string& name, uint32_t width, uint32_t height) const {
    Rgb8Image photo = gradient_image(width, height);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        const std::size_t at = (std::size_t{y} * width + x) * 3;
        const bool band = y > height / 3 && y < height / 2;
        const bool patch = (x / 16 + y / 16) % 5 == 0;
        for (int c = 0; c < 3; ++c) {
          int v = photo.pixels[at + c];
          if (band) v = (v + int((x * 37 + y * 11 + c * 5) % 64) * 3) / 2;
          if (patch) v = c == 0 ? 220 : (c == 1 ? 90 : 60);
          photo.pixels[at + c] = static_cast<uint8_t>(v);
        }
      }
    const std::string path = folder_path(name);
    write_bytes(path, tj_encode(photo, 0, 95));
    return path;
  }
  std::string folder() const { return folder_.path().string(); }
  std::string folder_path(const std::string& name) const { return (folder_.path() / name).string(); }

 private:
  TempFolder folder_;
};

// How far two 8-bit pictures of one size lie apart: the largest sample difference and the mean one.
struct PictureDeviation {
  int largest = 0;
  double mean = 0.0;
};

PictureDeviation picture_deviation(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  PictureDeviation d;
  EXPECT_EQ(a.size(), b.size());
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int delta = std::abs(int{a[i]} - int{b[i]});
    d.largest = std::max(d.largest, delta);
    d.mean += delta;
  }
  d.mean /= static_cast<double>(std::max<std::size_t>(n, 1));
  return d;
}

// The values the app sends for a new photo (identity curves, the detail and colour-editor defaults)...
bridge::RetouchValueRun default_values() {
  bridge::RetouchValueRun v;
  for (std::vector<float>* curve :
       {&v.curve_rgb_points, &v.curve_luma_points, &v.curve_red_points, &v.curve_green_points, &v.curve_blue_points})
    *curve = {0.0f, 0.0f, 1.0f, 1.0f};
  v.curve_shadow_split = 0.25f;
  v.curve_midtone_split = 0.5f;
  v.curve_highlight_split = 0.75f;
  v.color_grading_blend = 0.5f;
  v.ce_hue_range = 30.0f;
  v.ce_smoothness = 0.5f;
  v.sharpen_radius = 1.0f;
  v.sharpen_detail = 0.25f;
  v.nr_detail = 0.5f;
  v.cnr_detail = 0.5f;
  v.cnr_smoothness = 0.5f;
  v.lens_constrain_crop = true;
  v.lens_vignette_midpoint = 0.5f;
  return v;
}

// ... with exposure, contrast, dehaze, shadows and highlights, a point curve, vibrance, colour noise reduction
// and grain: the modules the GPU grading matches closely.
bridge::RetouchValueRun preview_look() {
  bridge::RetouchValueRun v = default_values();
  v.exposure = 0.2f;
  v.contrast = 0.25f;
  v.dehaze = 0.15f;
  v.highlights = -0.3f;
  v.shadows = 0.25f;
  v.curve_rgb_points = {0.0f, 0.0f, 0.3f, 0.27f, 0.7f, 0.75f, 1.0f, 1.0f};
  v.vibrance = 0.2f;
  v.color_noise_reduction = 0.3f;
  v.grain_amount = 0.1f;
  return v;
}

Bytes update_session(int64_t image_id, const bridge::RetouchValueRun& values) {
  return call(FunctionId::update_preview, bridge::UpdatePreviewArgs{image_id, values, false});
}

// Opens a session on the photo and renders the look.
void open_with_look(const std::string& photo, int64_t image_id) {
  const auto opened = result_of<std::vector<uint8_t>>(
      call(FunctionId::init_preview_session, photo, image_id, uint32_t{0}, false));
  EXPECT_FALSE(opened.empty());
  EXPECT_FALSE(result_of<std::vector<uint8_t>>(update_session(image_id, preview_look())).empty());
}

// The exposure slider moved from the look; the picture of that move.
std::vector<uint8_t> move_exposure(int64_t image_id) {
  bridge::RetouchValueRun values = preview_look();
  values.exposure = 0.35f;
  return result_of<std::vector<uint8_t>>(update_session(image_id, values));
}

TEST_F(GpuRetouchSession, AGradingSliderMoveThroughTheBridgeGradesOnTheGpuAndMatchesTheCpuRender) {
  load_session_model("face_detection",
                     (std::filesystem::path(vexilo::test_path("VEXILO_RETOUCH_DETECTOR_DIR")) / "face_detection.onnx").string());
  const std::string photo = write_photo("photo.jpg", 160, 120);
  open_with_look(photo, 1);
  std::vector<uint8_t> on_gpu;
  {
    LogCapture log;
    on_gpu = move_exposure(1);
    EXPECT_EQ(log.lines_containing("[pipeline] 脏段: Color").size(), 1u);
    const auto graded = log.lines_containing("[调色] GPU 调色 [GPU] ");
    ASSERT_EQ(graded.size(), 1u);
    EXPECT_TRUE(graded[0].ends_with(" ms")) << graded[0];
    EXPECT_EQ(log.lines_containing("[调色] 管线总耗时 ").size(), 1u);
    EXPECT_TRUE(log.lines_containing("GPU 失败").empty());
  }
  std::vector<uint8_t> on_cpu;
  {
    const WithoutGpuContext cpu_only;
    open_with_look(photo, 2);
    LogCapture log;
    on_cpu = move_exposure(2);
    EXPECT_TRUE(log.lines_containing("[调色] GPU 调色").empty());
    EXPECT_EQ(log.lines_containing("[调色] 管线总耗时 ").size(), 1u);
  }
  ASSERT_EQ(on_gpu.size(), 8u + 160u * 120u * 4u);
  EXPECT_TRUE(std::equal(on_gpu.begin(), on_gpu.begin() + 8, on_cpu.begin())) << "the same size";
  // The colours differ by the rounding of the gradings' 1e-3 parity at most (measured: largest 2, mean 0.003);
  // alpha not at all.
  const PictureDeviation d = picture_deviation(on_gpu, on_cpu);
  EXPECT_LE(d.largest, 3);
  EXPECT_LE(d.mean, 0.05);
}

// The preview's grading look with the given skin values, which send the export down the resident chain.
RetouchParams export_look(float skin_brightness, float skin_temperature) {
  RetouchParams p = retouch_params_from_wire(preview_look());
  p.skin_brightness_degree = skin_brightness;
  p.skin_temperature = skin_temperature;
  return p;
}

std::vector<uint8_t> decoded_pixels(const std::string& path) {
  auto decoded = open_image(path);
  EXPECT_TRUE(decoded && decoded->layout == PixelLayout::RGB8) << path;
  return decoded && decoded->layout == PixelLayout::RGB8 ? decoded->u8() : std::vector<uint8_t>{};
}

struct ExportRoads {
  std::vector<uint8_t> chained;
  std::vector<uint8_t> fallen_back;
};

// The export written as PNG into `folder` on the resident chain, then on its CPU fall-back (the grading group
// missing from the shared context).
ExportRoads export_both_roads(const GpuComputeContext& shared, const std::string& photo, const RetouchParams& params,
                              const std::string& folder) {
  ExportRequest request;
  request.input_path = photo;
  request.output_path = folder + "/chained.png";
  request.params = params;
  ExportRoads roads;
  {
    LogCapture log;
    const auto written = export_retouched_image(request);
    EXPECT_TRUE(written) << written.error().text();
    EXPECT_EQ(log.lines_containing("[export] stage_b+srgb01→pp GPU: ").size(), 1u);
    EXPECT_EQ(log.lines_containing("驻留链总计").size(), 1u);
    EXPECT_TRUE(log.lines_containing("GPU 驻留链失败").empty());
    if (written) roads.chained = decoded_pixels(*written);
  }
  const SwappedGpuContext lacking(context_lacking(shared, "color_grade_part2b"));
  request.output_path = folder + "/fallen_back.png";
  LogCapture log;
  const auto written = export_retouched_image(request);
  EXPECT_TRUE(written) << written.error().text();
  EXPECT_EQ(log.lines_containing("[export] GPU 驻留链失败，回退 CPU 磨皮+牙齿+亮眼+调色: GPU 驻留链不可用").size(), 1u);
  if (written) roads.fallen_back = decoded_pixels(*written);
  return roads;
}

TEST_F(GpuRetouchSession, AnExportOnTheResidentChainMatchesItsCpuFallBack) {
  load_session_model("skin_seg", test_model("apbn/skin_segmentation.onnx"));
  const std::string photo = write_photo("photo.jpg", 128, 96);
  const std::vector<uint8_t> original = decoded_pixels(photo);
  struct Case {
    const char* name;
    float skin_brightness;
    float skin_temperature;
    int largest;
    double mean;
  };
  // A skin step that barely moves leaves the chain's conversion and grading to compare: within the rounding of
  // the gradings' 1e-3 parity, a few levels on the darkest samples (measured: largest 3, mean 0.03). The skin
  // pass differs from the CPU skin steps by design (encoded values, no sheen step) and the grading's contrast
  // and vibrance spread that (measured: largest 23, mean 1.7).
  const Case cases[] = {
      {"skin step barely moving", 0.0f, 1e-4f, 3, 0.1},
      {"skin brightening", 0.3f, 0.0f, 32, 2.5},
  };
  for (const Case& c : cases) {
    const ExportRoads roads = export_both_roads(context(), photo, export_look(c.skin_brightness, c.skin_temperature), folder());
    ASSERT_EQ(roads.chained.size(), original.size()) << c.name;
    EXPECT_GT(picture_deviation(roads.chained, original).mean, 10.0) << c.name << ": the look changes the picture";
    const PictureDeviation d = picture_deviation(roads.chained, roads.fallen_back);
    EXPECT_LE(d.largest, c.largest) << c.name;
    EXPECT_LE(d.mean, c.mean) << c.name;
  }
}

}  // namespace
}  // namespace engine::testing
