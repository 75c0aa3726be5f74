// The inpainting model as set-up fits it, run through the brush inpaint job on real photos: an object pasted
// onto a real background and brushed over is filled closer to the hidden background than a flat fill of the
// border's mean colour, with no step at the mask's border, for brushes up to a third of the 512 input; a
// dark scratch across fur or sky is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "image/png_encode.h"
#include "inpaint/inpaint_service.h"
#include "inpaint/stroke_mask.h"
#include "measured_models/photo_metrics.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {
namespace {

using bridge::InpaintStroke;

constexpr const char* kLamaPath = "lama/lama_fourier_fp32.onnx";

class MeasuredInpaint : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    const std::string path = public_model_path(kLamaPath);
    ASSERT_TRUE(std::filesystem::exists(path)) << "no model " << path
                                               << ": scripts/setup.sh fits it in its public model pack step";
    const auto loaded = load_model_api("lama_inpaint", path, kLamaPath);
    ASSERT_TRUE(loaded) << loaded.error().text();
  }

  // The job's result for `photo` (written as a PNG) under `strokes`, at full size.
  Rgb8Image inpainted(const Rgb8Image& photo, const std::vector<InpaintStroke>& strokes) {
    const auto png = encode_png(to_decoded_image(copy_rgb8(photo)));
    EXPECT_TRUE(png);
    if (!png) return {};
    const std::string path = (folder_.path() / "photo.png").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    auto result = inpaint_with_strokes(path, strokes, false);
    if (result) save_shot(photo, *result);
    return result ? std::move(*result) : Rgb8Image{};
  }

  TempFolder folder_;
};

// The mask the job repairs: the strokes' discs widened as the job widens them.
std::vector<uint8_t> repaired_mask(const Rgb8Image& photo, const std::vector<InpaintStroke>& strokes) {
  return dilate_square(build_stroke_mask(strokes, photo.width, photo.height), photo.width, photo.height,
                       mask_dilation_radius(photo.width, photo.height));
}

// `photo` with a disc of `object` (its pixels at the same offset from the disc's centre) pasted at `centre`.
Rgb8Image with_object_pasted(const Rgb8Image& photo, const Rgb8Image& object, FacePoint centre, float radius) {
  Rgb8Image out = copy_rgb8(photo);
  for (uint32_t y = 0; y < photo.height; ++y) {
    for (uint32_t x = 0; x < photo.width; ++x) {
      const float dx = static_cast<float>(x) - centre.x, dy = static_cast<float>(y) - centre.y;
      if (dx * dx + dy * dy > radius * radius) continue;
      const auto ox = static_cast<uint32_t>(object.width / 2 + dx), oy = static_cast<uint32_t>(object.height / 2 + dy);
      for (int c = 0; c < 3; ++c) out.pixels[(size_t{y} * photo.width + x) * 3 + c] = object.pixels[(size_t{oy} * object.width + ox) * 3 + c];
    }
  }
  return out;
}

TEST_F(MeasuredInpaint, APastedObjectIsFilledCloserToTheBackgroundThanAFlatFillAndWithoutASeam) {
  struct Case {
    std::string photo;
    FacePoint centre;
    float radius;  // of the pasted disc; the brush is 3 pixels wider
  };
  // Backdrops, blurred and sharp: the cat's background, the coffee table's wood and the blue behind Grace
  // Hopper; the largest brush spans a third of the photo.
  const std::vector<Case> cases = {
      {skimage_photo("chelsea.png"), {390, 75}, 55},
      {skimage_photo("coffee.png"), {470, 300}, 82},
      {skimage_photo("coffee.png"), {505, 110}, 40},
      {facedetect_photo("grace_hopper_512x512.jpg"), {455, 130}, 50},
  };
  const Rgb8Image object = read_real_photo(skimage_photo("astronaut.png"));  // her face and helmet ring
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photo + " radius " + std::to_string(c.radius));
    const Rgb8Image truth = read_real_photo(c.photo);
    const Rgb8Image photo = with_object_pasted(truth, cropped(object, 100, 20, 200, 200), c.centre, c.radius);
    const std::vector<InpaintStroke> strokes = {{{c.centre.x, c.centre.y}, c.radius + 3, false}};
    const Rgb8Image result = inpainted(photo, strokes);
    ASSERT_EQ(result.pixels.size(), truth.pixels.size());
    const std::vector<uint8_t> mask = repaired_mask(photo, strokes);
    const Rgb8Image flat = flat_fill_of_border_mean(photo, mask);
    const double filled = masked_psnr(result, truth, mask), flat_db = masked_psnr(flat, truth, mask);
    EXPECT_GT(filled, flat_db + 0.5) << "filled " << filled << " dB, flat fill " << flat_db << " dB";
    // A seam is a step across the border larger than the photo's own.
    const double step = border_step(result, mask), own = border_step(truth, mask);
    EXPECT_LT(step, own + 3.0) << "step across the border " << step << ", the photo's own " << own;
  }
}

TEST_F(MeasuredInpaint, AThinScratchOrWireIsGone) {
  struct Case {
    std::string photo;
    FacePoint from, to;
  };
  // A scratch across the cat's cheek, a wire across the blue behind Grace Hopper and one across the wall, the
  // flag, the hair and the rocket behind the astronaut.
  const std::vector<Case> cases = {
      {skimage_photo("chelsea.png"), {10, 250}, {230, 150}},
      {facedetect_photo("grace_hopper_512x512.jpg"), {400, 10}, {505, 250}},
      {skimage_photo("astronaut.png"), {20, 30}, {490, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photo);
    const Rgb8Image truth = read_real_photo(c.photo);
    const Rgb8Image photo = with_line_drawn(truth, c.from, c.to, 1.5f, {20, 20, 20});
    const std::vector<InpaintStroke> strokes = {{{c.from.x, c.from.y, c.to.x, c.to.y}, 4, false}};
    const Rgb8Image result = inpainted(photo, strokes);
    ASSERT_EQ(result.pixels.size(), truth.pixels.size());
    const std::vector<uint8_t> line = build_stroke_mask({{{c.from.x, c.from.y, c.to.x, c.to.y}, 2, false}},
                                                        truth.width, truth.height);
    // On the line the repair is a few levels off the photo under it, where the wire was far off.
    const double wire = masked_mean_difference(photo, truth, line), left = masked_mean_difference(result, truth, line);
    EXPECT_GT(wire, 40.0);
    EXPECT_LT(left, wire / 4) << "the wire was " << wire << " levels off, the repair is " << left;
    EXPECT_LT(std::abs(masked_mean_signed(result, truth, line)), 6.0) << "the line is still darker or lighter";
  }
}

}  // namespace
}  // namespace engine::testing
