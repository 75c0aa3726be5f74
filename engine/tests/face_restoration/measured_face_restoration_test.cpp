// The face restoration model as set-up fits it, run through the restoration preview job with the public
// detector and landmarks on real faces degraded as old web copies and soft snapshots are (scaled down and
// back up, or blurred, then saved as a low-quality JPEG): at the tool's default fidelity the face comes back
// closer to the original than the degraded copy, in PSNR and in structure, and the fidelity moves the result
// from the full restoration (0) to the face as it came (1).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "face_restoration/restoration.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/mask_utils.h"
#include "image/png_encode.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "measured_models/photo_metrics.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"

namespace engine::testing {
namespace {

constexpr const char* kRestorationPath = "codeformer/codeformer.onnx";
constexpr float kDefaultFidelity = 0.5f;  // the restoration tool's slider starts there
constexpr double kWarpOnlyDb = 40.0;      // the warp into the aligned crop and back alone
constexpr double kCloser = 0.05;          // dB: a restoration closer to the original by at least this
constexpr double kMeanGainDb = 0.1;       // and on average over the faces and damages

struct Damage {
  std::string name;
  uint32_t shrink;
  float blur_sigma;
  float quality;
};

class MeasuredFaceRestoration : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    ASSERT_TRUE(public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"));
    ASSERT_TRUE(public_model<ModelKind::landmark_106>("landmark_106", "antelopev2/2d106det_fp16.onnx"));
    const std::string path = public_model_path(kRestorationPath);
    ASSERT_TRUE(std::filesystem::exists(path)) << "no model " << path
                                               << ": scripts/setup.sh fits it in its public model pack step";
    const auto loaded = load_model_api("face_restoration", path, kRestorationPath);
    ASSERT_TRUE(loaded) << loaded.error().text();
  }

  std::string written(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = (folder_.path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // `photo` scaled down `shrink` times and back up (Catmull-Rom both ways) or blurred by a Gaussian of
  // `blur_sigma`, saved as a JPEG of `quality` and read back.
  Rgb8Image degraded(const Rgb8Image& photo, const Damage& damage) const {
    Rgb8Image soft = damage.blur_sigma > 0.0f ? blurred(photo, damage.blur_sigma) : copy_rgb8(photo);
    if (damage.shrink > 1) {
      const Rgb8Image small = resize_rgb8(soft, photo.width / damage.shrink, photo.height / damage.shrink, ResampleFilter::CatmullRom);
      soft = resize_rgb8(small, photo.width, photo.height, ResampleFilter::CatmullRom);
    }
    const auto bytes = encode_jpeg_turbo(soft, 0, damage.quality);
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    auto decoded = open_image(written("degraded.jpg", *bytes));
    EXPECT_TRUE(decoded) << decoded.error().text();
    return decoded ? to_rgb8(std::move(*decoded)) : Rgb8Image{};
  }

  static Rgb8Image blurred(const Rgb8Image& photo, float sigma) {
    Rgb8Image out = copy_rgb8(photo);
    const size_t pixels = size_t{photo.width} * photo.height;
    const auto taps = static_cast<size_t>(std::ceil(3.0f * sigma)) * 2 + 1;
    for (size_t c = 0; c < 3; ++c) {
      FloatGrid plane(photo.height, photo.width);
      for (size_t p = 0; p < pixels; ++p) plane.values[p] = photo.pixels[p * 3 + c];
      const FloatGrid soft = gaussian_blur_mask(plane, taps, sigma);
      for (size_t p = 0; p < pixels; ++p)
        out.pixels[p * 3 + c] = static_cast<uint8_t>(std::clamp(std::lround(soft.values[p]), 0L, 255L));
    }
    return out;
  }

  // The preview job's restoration of `photo` (given to it as a PNG) at `fidelity`: the centre face only,
  // pasted back by its square.
  Rgb8Image restored(const Rgb8Image& photo, float fidelity) const {
    const auto png = encode_png(to_decoded_image(copy_rgb8(photo)));
    EXPECT_TRUE(png);
    if (!png) return {};
    const auto preview = restore_face_preview(written("photo.png", *png), true, false, fidelity, std::nullopt);
    EXPECT_TRUE(preview) << preview.error().text();
    const size_t pixels = size_t{photo.width} * photo.height;
    if (!preview || preview->size() != 8 + pixels * 4) return {};
    Rgb8Image image{photo.width, photo.height, std::vector<uint8_t>(pixels * 3)};
    for (size_t p = 0; p < pixels; ++p)
      for (size_t c = 0; c < 3; ++c) image.pixels[p * 3 + c] = (*preview)[8 + p * 4 + c];
    return image;
  }

  // `damage` done to the face `face_name`, and its restoration at `fidelity`, each made once for the suite by
  // the first test to ask: both tests restore the faces shrunk 4 times at the default fidelity. A failed step
  // leaves an empty image that each test reading it fails on.
  const Rgb8Image& degraded_face(const std::string& face_name, const Rgb8Image& truth, const Damage& damage) const {
    return made_once(face_name + ", " + damage.name, [&] { return degraded(truth, damage); });
  }
  const Rgb8Image& restored_face(const std::string& face_name, const Damage& damage, const Rgb8Image& damaged,
                                 float fidelity) const {
    return made_once(face_name + ", " + damage.name + ", at " + std::to_string(fidelity),
                     [&] { return restored(damaged, fidelity); });
  }

  static void TearDownTestSuite() { made_.clear(); }

  TempFolder folder_;

 private:
  template <typename Make>
  static const Rgb8Image& made_once(const std::string& key, Make make) {
    auto found = made_.find(key);
    if (found == made_.end()) found = made_.emplace(key, make()).first;
    return found->second;
  }

  static inline std::map<std::string, Rgb8Image> made_;
};

struct Face {
  std::string name;
  std::string photo;
  FaceBox box;
  float scale = 1.0f;  // the job works on photos at least 512 pixels a side: a smaller one is enlarged first

  Rgb8Image truth() const {
    const Rgb8Image photo = read_real_photo(this->photo);
    return scale == 1.0f ? photo : scaled(photo, scale);
  }
  FaceBox face_box() const { return scale == 1.0f ? box : scaled_box(box, scale); }
};
// The model's two constants were chosen on the first two; the portraits are kept apart.
const std::vector<Face> kFaces = {
    {"astronaut", skimage_photo("astronaut.png"), kAstronautFace},
    {"Grace Hopper", facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace},
    {"smiling man (kept apart)", opencv_doc_photo("227943776_1.jpg"), {145, 110, 150, 180}, 512.0f / 434.0f},
    {"bearded man (kept apart)", opencv_doc_photo("230501201_1.jpg"), {185, 200, 300, 390}}};

const std::vector<Damage> kDamages = {{"shrunk 4x, JPEG 20", 4, 0.0f, 20.0f},
                                      {"blurred by 2 px, JPEG 40", 1, 2.0f, 40.0f},
                                      {"shrunk 3x, JPEG 30", 3, 0.0f, 30.0f}};

TEST_F(MeasuredFaceRestoration, ADegradedFaceComesBackCloserToTheOriginalAtTheDefaultFidelity) {
  size_t cases = 0, better = 0;
  double gain_db = 0.0;
  for (const Face& face : kFaces) {
    const Rgb8Image truth = face.truth();
    const FaceBox box = face.face_box();
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(face.name + ", " + damage.name);
      const Rgb8Image& damaged = degraded_face(face.name, truth, damage);
      const Rgb8Image& result = restored_face(face.name, damage, damaged, kDefaultFidelity);
      ASSERT_EQ(result.pixels.size(), truth.pixels.size());
      save_shot(damaged, result);
      const double damaged_db = box_psnr(damaged, truth, box), result_db = box_psnr(result, truth, box);
      const double damaged_ssim = box_ssim(damaged, truth, box), result_ssim = box_ssim(result, truth, box);
      // Never noticeably further from the original than the damaged face.
      EXPECT_GT(result_db, damaged_db - 0.2) << "restored " << result_db << " dB, degraded " << damaged_db << " dB";
      EXPECT_GT(result_ssim, damaged_ssim - 0.005) << "restored " << result_ssim << ", degraded " << damaged_ssim;
      ++cases;
      gain_db += result_db - damaged_db;
      if (result_db > damaged_db + kCloser && result_ssim > damaged_ssim) ++better;
    }
  }
  // Most faces come back closer in both measures.
  EXPECT_GE(better * 4, cases * 3) << better << " of " << cases << " restored faces closer to the original";
  EXPECT_GT(gain_db / static_cast<double>(cases), kMeanGainDb);
}

TEST_F(MeasuredFaceRestoration, TheFidelityMovesTheFaceFromTheFullRestorationToTheFaceAsItCame) {
  const Damage& damage = kDamages.front();
  // Per face, at the fidelities 1, 0.5 and 0: how close the result lies to the degraded face (in PSNR,
  // infinite for the face itself) and to the original.
  std::array<double, 3> mean_closeness{}, mean_to_truth{};
  for (const Face& face : kFaces) {
    SCOPED_TRACE(face.name);
    const Rgb8Image truth = face.truth();
    const FaceBox box = face.face_box();
    const Rgb8Image& damaged = degraded_face(face.name, truth, damage);
    ASSERT_EQ(damaged.pixels.size(), truth.pixels.size()) << "the degraded face could not be made";
    for (size_t i = 0; i < 3; ++i) {
      const Rgb8Image& result = restored_face(face.name, damage, damaged, std::array{1.0f, 0.5f, 0.0f}[i]);
      ASSERT_EQ(result.pixels.size(), damaged.pixels.size());
      const double closeness = box_psnr(result, damaged, box);
      // At 1 only the warp there and back (bilinear both ways) separates the result from the face it came from.
      if (i == 0) {
        EXPECT_GT(closeness, kWarpOnlyDb);
      }
      mean_closeness[i] += closeness / static_cast<double>(kFaces.size());
      mean_to_truth[i] += box_psnr(result, truth, box) / static_cast<double>(kFaces.size());
    }
  }
  // Each step down the fidelity moves the faces away from the degraded copy and toward the original.
  EXPECT_GT(mean_closeness[0], mean_closeness[1] + 0.5);
  EXPECT_GT(mean_closeness[1], mean_closeness[2] + 0.5);
  EXPECT_GT(mean_to_truth[1], mean_to_truth[0] + kCloser);
  EXPECT_GT(mean_to_truth[2], mean_to_truth[1]);
}

}  // namespace
}  // namespace engine::testing
