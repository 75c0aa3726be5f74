// The face restoration model as set-up fits it, run through the restoration preview job with the public
// detector and landmarks on real faces degraded as an old web copy is (scaled down four times and back up,
// then saved as a JPEG of quality 20): at the tool's default fidelity the face comes back closer to the
// original than the degraded copy, in PSNR and in structure, and the fidelity moves the result from the
// degraded face (0) to the strongest restoration (1).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "face_restoration/restoration.h"
#include "image/jpeg/jpeg_encode.h"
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

  // Scaled down four times and back up (Catmull-Rom both ways), saved as a JPEG of quality 20 and read back.
  Rgb8Image degraded(const Rgb8Image& photo) const {
    const Rgb8Image small = resize_rgb8(photo, photo.width / 4, photo.height / 4, ResampleFilter::CatmullRom);
    const auto bytes = encode_jpeg_turbo(resize_rgb8(small, photo.width, photo.height, ResampleFilter::CatmullRom), 0, 20.0f);
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    auto decoded = open_image(written("degraded.jpg", *bytes));
    EXPECT_TRUE(decoded) << decoded.error().text();
    return decoded ? to_rgb8(std::move(*decoded)) : Rgb8Image{};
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

  TempFolder folder_;
};

struct Face {
  std::string photo;
  FaceBox box;
};
const std::vector<Face> kFaces = {{skimage_photo("astronaut.png"), kAstronautFace},
                                  {facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace}};

TEST_F(MeasuredFaceRestoration, ADegradedFaceComesBackCloserToTheOriginalAtTheDefaultFidelity) {
  for (const Face& face : kFaces) {
    SCOPED_TRACE(face.photo);
    const Rgb8Image truth = read_real_photo(face.photo);
    const Rgb8Image damaged = degraded(truth);
    const Rgb8Image result = restored(damaged, kDefaultFidelity);
    ASSERT_EQ(result.pixels.size(), truth.pixels.size());
    save_shot(damaged, result);
    const double damaged_db = box_psnr(damaged, truth, face.box), result_db = box_psnr(result, truth, face.box);
    const double damaged_ssim = box_ssim(damaged, truth, face.box), result_ssim = box_ssim(result, truth, face.box);
    // Measured: 0.05 dB and 0.008 closer on the astronaut, 0.16 dB and 0.018 on Grace Hopper.
    EXPECT_GT(result_db, damaged_db + 0.02) << "restored " << result_db << " dB, degraded " << damaged_db << " dB";
    EXPECT_GT(result_ssim, damaged_ssim + 0.005) << "restored " << result_ssim << ", degraded " << damaged_ssim;
  }
}

TEST_F(MeasuredFaceRestoration, TheFidelityMovesTheFaceFromTheDegradedOneToTheStrongestRestoration) {
  for (const Face& face : kFaces) {
    SCOPED_TRACE(face.photo);
    const Rgb8Image truth = read_real_photo(face.photo);
    const Rgb8Image damaged = degraded(truth);
    // How far from the degraded face the result lies, in PSNR: infinite for the face itself.
    std::vector<double> closeness;
    for (const float fidelity : {0.0f, 0.5f, 1.0f}) {
      const Rgb8Image result = restored(damaged, fidelity);
      ASSERT_EQ(result.pixels.size(), damaged.pixels.size());
      closeness.push_back(box_psnr(result, damaged, face.box));
      // Every step of the way is a restoration: the structure of the face is no further from the original.
      EXPECT_GT(box_ssim(result, truth, face.box), box_ssim(damaged, truth, face.box) - 0.002) << "fidelity " << fidelity;
    }
    // At 0 only the warp there and back (bilinear both ways) separates the result from the face it came from.
    EXPECT_GT(closeness[0], 35.0);
    EXPECT_GT(closeness[0], closeness[1] + 1.0);
    EXPECT_GT(closeness[1], closeness[2] + 1.0);
  }
}

}  // namespace
}  // namespace engine::testing
