// An export that cannot keep its work on the GPU must still give the look of the preview the GPU rendered:
// each module whose CPU formula differs, and a whole look at full size past the device's storage limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "image/grid_parallel.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/resident_chain.h"
#include "portrait_retouching/orchestration/skin_color_pass.h"
#include "portrait_retouching/orchestration/skin_masks.h"
#include "portrait_retouching/skin_adjustment/encoded_skin_pass.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using ExportFallBackLook = GpuPoolTest;

// A portrait-like photo: a warm oval of textured skin on a cool gradient, with fine noise over all of
// it so that clarity and sharpening have detail to act on. The skin probability follows the oval.
struct PortraitPhoto {
  WorkingRgb image;
  FloatNdArray skin_probability;
};

PortraitPhoto portrait_photo(uint32_t w, uint32_t h) {
  PortraitPhoto p{{std::vector<float>(std::size_t{w} * h * 3), w, h},
                  {{int64_t{h}, int64_t{w}}, std::vector<float>(std::size_t{w} * h)}};
  grid_for_each_row(h, [&](std::size_t y) {
    std::minstd_rand rng(static_cast<uint32_t>(y) * 7919u + 1u);
    std::uniform_real_distribution<float> grain(-0.04f, 0.04f);
    for (uint32_t x = 0; x < w; ++x) {
      const float fx = float(x) / float(w);
      const float fy = float(y) / float(h);
      const float d = std::hypot((fx - 0.5f) / 0.28f, (fy - 0.5f) / 0.38f);
      const float inside = std::clamp((1.1f - d) * 5.0f, 0.0f, 1.0f);
      const float ripple = 0.05f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.04f);
      const Rgb3f skin{0.78f + ripple, 0.58f + ripple, 0.47f + ripple};
      const Rgb3f back{0.15f + 0.5f * fx, 0.3f + 0.2f * fy, 0.55f - 0.3f * fy};
      Rgb3f encoded{};
      for (int c = 0; c < 3; ++c)
        encoded[c] = std::clamp(inside * skin[c] + (1.0f - inside) * back[c] + grain(rng), 0.0f, 1.0f);
      const Rgb3f working = srgb_plain_to_working(encoded);
      std::copy(working.begin(), working.end(), p.image.data.begin() + (std::size_t{y} * w + x) * 3);
      p.skin_probability.values[std::size_t{y} * w + x] = inside;
    }
  });
  return p;
}

PipelineContext export_context(const PortraitPhoto& photo) {
  RetouchInferenceCache cache;
  cache.image_width = photo.image.width;
  cache.image_height = photo.image.height;
  cache.skin_seg = photo.skin_probability;
  return make_pipeline_context(WorkingRgb{{0.0f, 0.0f, 0.0f}, 1, 1}, std::move(cache), true);
}

// The largest difference of the two images once both are in 8 bits, as the photographer sees them.
int largest_byte_difference(const WorkingRgb& a, const WorkingRgb& b) {
  const auto a8 = working_rgb_to_rgb8(a);
  const auto b8 = working_rgb_to_rgb8(b);
  EXPECT_TRUE(a8 && b8);
  if (!a8 || !b8 || a8->pixels.size() != b8->pixels.size()) return 255;
  int worst = 0;
  for (std::size_t i = 0; i < a8->pixels.size(); ++i) worst = std::max(worst, std::abs(a8->pixels[i] - b8->pixels[i]));
  return worst;
}

// The GPU road as the preview takes it: the skin pass, then the grading on the image it leaves.
WorkingRgb gpu_road(const WorkingRgb& image, const FloatGrid& skin, const RetouchParams& p) {
  const ResidentChainInput input{&image, &skin, &skin, std::nullopt, std::nullopt, {}, &p};
  auto rendered = gpu_resident_export_chain(input);
  EXPECT_TRUE(rendered) << (rendered ? "" : rendered.error());
  return rendered ? std::move(*rendered) : WorkingRgb{};
}

// The CPU road with the formulas of one road or the other.
WorkingRgb cpu_road(const WorkingRgb& image, const FloatGrid& skin, const RetouchParams& p, GradingFormulas formulas) {
  WorkingRgb skinned = image;
  if (formulas == GradingFormulas::gpu) {
    auto pass = encoded_skin_pass(image, skin, skin, encoded_skin_pass_values(p), std::nullopt);
    EXPECT_TRUE(pass) << (pass ? "" : pass.error());
    if (pass) skinned = std::move(*pass);
  } else {
    PipelineContext context = make_pipeline_context(image, RetouchInferenceCache{}, false);
    context.skin_mask = skin;
    auto pass = whiten_and_brighten_skin(context, image, p);
    EXPECT_TRUE(pass) << (pass ? "" : pass.error());
    if (pass) skinned = std::move(*pass);
  }
  return grade_working_rgb(skinned, p, formulas);
}

FloatGrid skin_grid(const PortraitPhoto& photo) {
  FloatGrid grid(photo.image.height, photo.image.width);
  grid.values = photo.skin_probability.values;
  return grid;
}

struct LookModule {
  const char* name;
  std::function<void(RetouchParams&)> set;
  bool cpu_formula_differs;
};

TEST_F(ExportFallBackLook, EachModuleFollowsTheGpuRoadWhenAskedToWhereTheCpuFormulaDiffers) {
  const PortraitPhoto photo = portrait_photo(360, 300);
  const FloatGrid skin = skin_grid(photo);
  const LookModule cases[] = {
      {"skin whitening", [](RetouchParams& p) { p.skin_whitening_degree = 0.4f; }, true},
      {"skin brightness", [](RetouchParams& p) { p.skin_brightness_degree = 0.6f; }, true},
      {"skin temperature and tint", [](RetouchParams& p) { p.skin_temperature = 0.5f, p.skin_tint = -0.3f; }, false},
      {"brightness", [](RetouchParams& p) { p.color_brightness = 0.5f; }, true},
      {"sharpening", [](RetouchParams& p) { p.sharpen_amount = 0.7f, p.sharpen_radius = 2.0f; }, true},
      {"clarity", [](RetouchParams& p) { p.clarity = 0.6f; }, false},
      {"hsl",
       [](RetouchParams& p) {
         p.hsl_red_sat = 0.6f, p.hsl_orange_lum = 0.5f, p.hsl_blue_hue = -0.4f, p.hsl_aqua_sat = 0.5f;
       },
       true},
      {"wheels", [](RetouchParams& p) { p.cg_shadow_hue = 200.0f, p.cg_shadow_sat = 0.8f, p.cg_highlight_lum = 0.4f; },
       true},
      // Past white the GPU's curve pass has brought the values to 1 before clarity sees them.
      {"clarity past white", [](RetouchParams& p) { p.exposure = 1.0f, p.clarity = 0.6f; }, true},
  };
  for (const LookModule& c : cases) {
    RetouchParams p;
    c.set(p);
    const WorkingRgb gpu = gpu_road(photo.image, skin, p);
    EXPECT_GT(largest_byte_difference(gpu, photo.image), 8) << c.name << ": the module acts";
    EXPECT_LE(largest_byte_difference(gpu, cpu_road(photo.image, skin, p, GradingFormulas::gpu)), 2) << c.name;
    // What the option is for: where the CPU's own formula differs it gives another look.
    const int own = largest_byte_difference(gpu, cpu_road(photo.image, skin, p, GradingFormulas::cpu));
    std::cout << "[ deviation ] " << c.name << ", the CPU's own formulas against the GPU: " << own << "/255\n";
    if (c.cpu_formula_differs) {
      EXPECT_GT(own, 3) << c.name;
    }
  }
}

RetouchParams full_size_look() {
  RetouchParams p;
  p.skin_whitening_degree = 0.4f;
  p.skin_brightness_degree = 0.3f;
  p.color_brightness = 0.3f;
  p.sharpen_amount = 0.5f;
  return p;
}

// The GPU road at full size in four overlapping tiles that fit the device; only pixels far from a tile's
// inner edges are kept, where the sharpening's blur sees what it sees in the whole photo.
WorkingRgb gpu_road_in_tiles(const WorkingRgb& image, const FloatGrid& skin, const RetouchParams& p,
                             uint64_t storage_limit) {
  const uint32_t w = image.width;
  const uint32_t h = image.height;
  const uint32_t tile_h = h * 3 / 4;
  const uint32_t tile_w = std::min<uint32_t>(w, static_cast<uint32_t>(storage_limit / (uint64_t{tile_h} * 12)));
  EXPECT_GE(tile_w, w / 2 + 100) << "the tiles overlap by far more than the sharpening radius";
  const uint32_t xs[] = {0, w - tile_w};
  const uint32_t ys[] = {0, h - tile_h};
  const uint32_t keep_x[] = {0, w / 2, w};
  const uint32_t keep_y[] = {0, h / 2, h};
  WorkingRgb out{std::vector<float>(image.data.size()), w, h};
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 2; ++tx) {
      WorkingRgb tile{std::vector<float>(std::size_t{tile_w} * tile_h * 3), tile_w, tile_h};
      FloatGrid tile_skin(tile_h, tile_w);
      for (uint32_t y = 0; y < tile_h; ++y) {
        const std::size_t src = std::size_t{ys[ty] + y} * w + xs[tx];
        std::copy_n(image.data.begin() + src * 3, std::size_t{tile_w} * 3,
                    tile.data.begin() + std::size_t{y} * tile_w * 3);
        std::copy_n(skin.values.begin() + src, tile_w, tile_skin.values.begin() + std::size_t{y} * tile_w);
      }
      const WorkingRgb rendered = gpu_road(tile, tile_skin, p);
      if (rendered.data.size() != tile.data.size()) return {};
      for (uint32_t y = keep_y[ty]; y < keep_y[ty + 1]; ++y) {
        const std::size_t src = (std::size_t{y - ys[ty]} * tile_w + (keep_x[tx] - xs[tx])) * 3;
        std::copy_n(rendered.data.begin() + src, std::size_t{keep_x[tx + 1] - keep_x[tx]} * 3,
                    out.data.begin() + (std::size_t{y} * w + keep_x[tx]) * 3);
      }
    }
  return out;
}

// A 6000 × 4000 photo on the software device's 128 MiB limit, scaled down: a quarter of the width and the
// height under a sixteenth of the limit give the same tiles and the same fall-back at a sixteenth of the pixels.
constexpr uint32_t kFullWidth = 1500;
constexpr uint32_t kFullHeight = 1000;
constexpr uint64_t kStorageLimit = uint64_t{8} << 20;

TEST_F(ExportFallBackLook, AFullSizeExportPastTheStorageLimitKeepsThePreviewsLook) {
  const PortraitPhoto photo = portrait_photo(kFullWidth, kFullHeight);
  lower_storage_limit(kStorageLimit);
  ASSERT_GT(uint64_t{kFullWidth} * kFullHeight * 12, context().storage_limit()) << "the photo is past the device's limit";
  const RetouchParams p = full_size_look();
  PipelineContext context = export_context(photo);
  auto mask = skin_mask_for_size(context, kFullWidth, kFullHeight);
  ASSERT_TRUE(mask) << mask.error();
  const FloatGrid skin = std::move(*mask);

  LogCapture log;
  auto exported = run_gpu_resident_chain(context, photo.image, p);
  ASSERT_TRUE(exported) << exported.error();
  EXPECT_EQ(log.lines_containing("[export] GPU 驻留链失败，回退 CPU 磨皮+牙齿+亮眼+调色: 缓冲 ").size(), 1u);

  const WorkingRgb preview_look = gpu_road_in_tiles(photo.image, skin, p, GpuTest::context().storage_limit());
  ASSERT_EQ(preview_look.data.size(), exported->data.size());
  EXPECT_GT(largest_byte_difference(preview_look, photo.image), 20) << "the look changes the photo";
  EXPECT_LE(largest_byte_difference(preview_look, *exported), 3);
}

}  // namespace
}  // namespace engine::testing
