// Smart replace on the contract models: the fusion itself (weights, the untouched pixels outside its paste
// rectangle, retargeting only with crop points on both faces), and the bridge functions 85, 89, 80 and 71
// on generated photos with drawn faces, including the region fusion of a 12000 × 8000 JPEG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "bridge/function_ids.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "image/open_image.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/packed_rgba.h"
#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/registry/loaded_models.h"
#include "optimal_group_photo/fuse_replace_roi.h"
#include "optimal_group_photo/lp_fuse_face.h"
#include "optimal_group_photo/preview_base.h"
#include "support/bridge_call.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
using bridge::FunctionId;

// ASSERT_TRUE returns from this helper alone: when the encoder fails, no file is written and the
// calling test goes on. The stream is a temporary, closed at the end of the statement, so the file
// is complete once the helper returns.
void write_jpeg_file(const std::string& path, const Rgb8Image& image) {
  const auto jpeg = encode_jpeg_turbo(image, 0, 95);
  ASSERT_TRUE(jpeg) << jpeg.error().text();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
}

// A function with a return value cannot use ASSERT_TRUE, so a failed open is recorded by
// EXPECT_TRUE and the caller goes on with an empty image.
Rgb8Image decoded_file(const std::string& path) {
  auto image = open_image(path);
  EXPECT_TRUE(image) << image.error().text();
  return image ? to_rgb8(std::move(*image)) : Rgb8Image{};
}

// The result has n bytes in every case: zero bytes fill what a shorter or missing file does not
// supply, so a caller can see where the file ends.
std::string file_head(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string head(n, '\0');
  in.read(head.data(), static_cast<std::streamsize>(n));
  return head;
}

// Each test gets its own temporary folder with a donor photo in it. The model pack is not loaded
// here, as one test needs it to be absent; the others call load_pack() first.
class SmartReplaceTest : public ModelRuntimeTest {
 protected:
  // The landmark cache outlives a single test. It is emptied here so that points from an earlier
  // test cannot answer a lookup or decide the cache checks further down.
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    RecordingPort::instance().install();
    clear_lp_landmark_cache();
    donor_path = path("donor.jpg");
    write_jpeg_file(donor_path, lp_face_photo(800, 600, 380, 310, 1.4f));
  }
  void load_pack(std::string_view folder_name = "live_portrait") {
    ASSERT_TRUE(load_model_by_id("live_portrait", test_model(fmt::format("{}/stitching.onnx", folder_name)), ""));
  }
  std::string path(std::string_view name) const { return (folder.path() / name).string(); }

  TempFolder folder;
  std::string donor_path;
  // Position and scale must equal those drawn into donor.jpg in SetUp().
  DetectedFace donor_face = lp_drawn_face(380, 310, 1.4f);
};

TEST_F(SmartReplaceTest, WithoutThePackTheFusionSaysHowToLoadIt) {
  const Rgb8Image base = lp_face_photo(640, 480, 300, 240, 1.2f);
  const auto fused = smart_replace_face("", donor_path, base, decoded_file(donor_path), lp_drawn_face(300, 240, 1.2f),
                                        donor_face);
  ASSERT_FALSE(fused);
  EXPECT_EQ(fused.error().message, kFusePackMissing);
}

TEST_F(SmartReplaceTest, TheFusionChangesOnlyItsPasteRectangleAndRetargetsOnlyWithCropPointsOnBothFaces) {
  load_pack();
  const Rgb8Image base = lp_face_photo(640, 480, 300, 240, 1.2f);
  const Rgb8Image donor = decoded_file(donor_path);
  const auto base_points = cached_lp_landmarks("", lp_drawn_face(300, 240, 1.2f), base, "底图目标脸");
  const auto donor_points = cached_lp_landmarks(donor_path, donor_face, donor, "目标人脸");
  ASSERT_TRUE(base_points && donor_points);
  // Both faces need points_203 here, or the retargeting below would be skipped and the broken eye
  // model never reached.
  ASSERT_TRUE(base_points->points_203 && donor_points->points_203);
  LogCapture log;
  FuseWeights own_expression;
  own_expression.expression = 0;
  const auto kept = lp_fuse_face(base, donor, *base_points, *donor_points, own_expression);
  ASSERT_TRUE(kept) << kept.error().text();
  const auto taken = lp_fuse_face(base, donor, *base_points, *donor_points, FuseWeights{});
  ASSERT_TRUE(taken) << taken.error().text();
  for (const FuseFaceResult* r : {&*kept, &*taken}) {
    EXPECT_EQ(r->fused.width, base.width);
    EXPECT_EQ(r->fused.height, base.height);
    EXPECT_EQ(lp_changes_outside(r->fused, base, r->paste_roi), 0u);
    // Without this check, a fusion that handed back the base untouched would pass the one above.
    EXPECT_NE(r->fused.pixels, base.pixels);
    EXPECT_EQ(r->base_crop.crop.width, kFaceCropSide);
    EXPECT_GE(r->pose_l1, 0.0f);
  }
  // Each of the two fusions has logged one such line; the count is taken before the fusions below
  // can add theirs.
  EXPECT_EQ(log.lines_containing("[ogp_perf] onnx_pass total_ms=").size(), 2u);

  // Eye retargeting runs only with a weight above 0 and crop points on both faces: a broken eye model
  // shows when it runs.
  auto pack = get_loaded_model_as<ModelKind::live_portrait>("live_portrait");
  auto broken = create_model_session("live_portrait", test_model("live_portrait_variants/stitching_eye_62.onnx"));
  ASSERT_TRUE(pack && broken);
  // The session is swapped inside the loaded pack itself, so each later fusion in this test meets
  // the broken eye model. A success from here on means that the eye step did not run.
  replace_session(*pack->part(LivePortraitPart::stitching_eye), std::move(*broken));
  FuseWeights eyes;
  eyes.eye_retarget = 1;
  const auto failed = lp_fuse_face(base, donor, *base_points, *donor_points, eyes);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().text().find("62"), std::string::npos) << failed.error().text();
  EXPECT_TRUE(lp_fuse_face(base, donor, *base_points, *donor_points, FuseWeights{}));
  // The copy loses its 203 points while donor_points keeps them. The eye weight is still 1, so
  // only the missing points explain why this fusion succeeds.
  LpCropPoints plain_donor = *donor_points;
  plain_donor.points_203.reset();
  EXPECT_TRUE(lp_fuse_face(base, donor, *base_points, plain_donor, eyes));
  // The weight of 1 set above is logged as 0.50. The count is 1 because the fusion that failed in
  // the eye model wrote no such line.
  EXPECT_EQ(log.lines_containing("[ogp_perf] step=retarget eye_w=0.50 lip_w=0.00").size(), 1u);  // the skip
  EXPECT_EQ(log.lines_containing("retarget skipped: a face has only its 106 landmarks").size(), 1u);
}

TEST_F(SmartReplaceTest, ThePreviewFusesAtThePreviewSizeAndChangesNothingOutsideThePaste) {
  load_pack();
  struct Case {
    uint32_t width, height;
    uint32_t fused_width, fused_height;
  };
  // The expected sizes keep the photo's proportions: 4000 × 3000 goes to 3/4, 7000 × 1000 to 1/2,
  // and 2000 × 1500 stays as it is. The second case ends 3500 wide, so 3000 is not a cap on the
  // long side.
  for (const Case c : {Case{4000, 3000, 3000, 2250}, Case{7000, 1000, 3500, 500}, Case{2000, 1500, 2000, 1500}}) {
    const std::string base_path = path(fmt::format("base_{}.jpg", c.width));
    const float cx = static_cast<float>(c.width) / 2, cy = static_cast<float>(c.height) / 2;
    write_jpeg_file(base_path, lp_face_photo(c.width, c.height, cx, cy, 2.0f));
    // The face is given in pixels of the full photo even where the preview is smaller; bringing it
    // to the preview's scale is left to the bridge call.
    const DetectedFace base_face = lp_drawn_face(cx, cy, 2.0f);
    const auto packed = result_of<std::vector<uint8_t>>(call(
        FunctionId::optimal_group_photo_prepare_smart_replace_preview, base_path, donor_path, base_face, donor_face));
    const auto fused = unpack_packed_rgba(packed);
    ASSERT_TRUE(fused) << fused.error().text();
    EXPECT_EQ(fused->width, c.fused_width) << c.width;
    EXPECT_EQ(fused->height, c.fused_height) << c.width;
    // Only the photo that is not reduced can be compared with a direct fusion, which works on the
    // full decode. The paste rectangle, too, is known only from that direct result.
    if (c.width == c.fused_width) {
      const Rgb8Image base = decoded_file(base_path);
      const auto direct = smart_replace_face(base_path, donor_path, base, decoded_file(donor_path), base_face, donor_face);
      ASSERT_TRUE(direct);
      EXPECT_EQ(fused->pixels, direct->fused.pixels);
      EXPECT_EQ(lp_changes_outside(*fused, base, direct->paste_roi), 0u);
    }
  }
}

TEST_F(SmartReplaceTest, RawPixelsMustCoverTheSizeAndExtraBytesAreIgnored) {
  load_pack();
  const Rgb8Image base = lp_face_photo(640, 480, 300, 240, 1.2f);
  const DetectedFace base_face = lp_drawn_face(300, 240, 1.2f);
  std::vector<uint8_t> rgba = pack_rgba(base);
  rgba.erase(rgba.begin(), rgba.begin() + 8);  // the raw pixels, without the size header
  // 640 × 480 × 4 is 1,228,800 bytes; this buffer is one byte short.
  std::vector<uint8_t> short_rgba(rgba.begin(), rgba.end() - 1);
  const Bytes refused = call(FunctionId::optimal_group_photo_smart_replace_on_base_rgba, short_rgba, 640u, 480u,
                             donor_path, base_face, donor_face);
  EXPECT_NE(text_of(refused).find("invalid base_rgba length"), std::string::npos) << text_of(refused);
  // Width × height × 4 is about 2^66 here and overflows even 64 bits. Cut to 32 bits it would be
  // 4, which this buffer covers, so a wrapped length would let the call through.
  const Bytes huge = call(FunctionId::optimal_group_photo_smart_replace_on_base_rgba, rgba, 0xFFFFFFFFu, 0xFFFFFFFFu,
                          donor_path, base_face, donor_face);
  EXPECT_NE(text_of(huge).find("invalid base_rgba length"), std::string::npos) << text_of(huge);

  rgba.push_back(7);
  const auto packed = result_of<std::vector<uint8_t>>(call(FunctionId::optimal_group_photo_smart_replace_on_base_rgba,
                                                           rgba, 640u, 480u, donor_path, base_face, donor_face));
  const auto fused = unpack_packed_rgba(packed);
  ASSERT_TRUE(fused);
  // The base is the image from before the packing and went through no JPEG, so both results must
  // match exactly.
  const auto direct = smart_replace_face("", donor_path, base, decoded_file(donor_path), base_face, donor_face);
  ASSERT_TRUE(direct);
  EXPECT_EQ(fused->pixels, direct->fused.pixels);
  EXPECT_EQ(lp_changes_outside(*fused, base, direct->paste_roi), 0u);
  EXPECT_NE(fused->pixels, base.pixels);
}

TEST_F(SmartReplaceTest, TheFileIsPngOnlyForThePngExtensionAndAFailureLeavesTheOldFile) {
  load_pack();
  const std::string base_path = path("base.jpg");
  write_jpeg_file(base_path, lp_face_photo(640, 480, 300, 240, 1.2f));
  const DetectedFace base_face = lp_drawn_face(300, 240, 1.2f);
  struct Case {
    std::string_view name;
    bool png;
  };
  // The case of the extension does not matter. The other names here, .webp and the one without an
  // extension included, give a JPEG.
  for (const Case c : {Case{"out.PNG", true}, Case{"out.png", true}, Case{"out.jpeg", false}, Case{"out.webp", false},
                       Case{"out", false}}) {
    const std::string out = path(c.name);
    const Bytes reply = call(FunctionId::optimal_group_photo_fuse_single_face_to_file, base_path, donor_path,
                             base_face, donor_face, 12345u, out);
    EXPECT_EQ(result_of<std::string>(reply), "ok");
    EXPECT_EQ(file_head(out, 3), c.png ? std::string("\x89PN") : std::string("\xFF\xD8\xFF")) << c.name;
    const Rgb8Image written = decoded_file(out);
    EXPECT_EQ(written.width, 640u);
    EXPECT_EQ(written.height, 480u);
  }
  const std::string kept = path("kept.png");
  std::ofstream(kept) << "an earlier result";
  const Bytes failed = call(FunctionId::optimal_group_photo_fuse_single_face_to_file, base_path, path("none.jpg"),
                            base_face, donor_face, 0u, kept);
  EXPECT_EQ(failed.at(0), 1) << text_of(failed);
  // The old text is 17 bytes long, and 47 zero bytes bring it to the 64 asked for, so this also
  // proves that nothing was appended.
  EXPECT_EQ(file_head(kept, 64), std::string("an earlier result").append(47, '\0'));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 8u);  // donor, base, five outputs, the kept file: nothing left beside them
}

TEST(RegionFusionRule, LargeUprightJpegsOnly) {
  struct Case {
    uint32_t width, height;
    ExifOrientation orientation;
    std::string_view path;
    bool region;
  };
  // The size limit is a pixel count and includes its boundary: 10000 × 7999 is 79,990,000 and too
  // small, 10000 × 8000 is 80,000,000 and enough. The rotated photo and the PNG are larger still,
  // but are refused for their orientation and extension.
  for (const Case c : {Case{12000, 8000, ExifOrientation::Normal, "a.jpg", true},
                       Case{12000, 8000, ExifOrientation::Normal, "a.JPEG", true},
                       Case{10000, 7999, ExifOrientation::Normal, "a.jpg", false},
                       Case{10000, 8000, ExifOrientation::Normal, "a.jpg", true},
                       Case{12000, 8000, ExifOrientation::Rotate90Cw, "a.jpg", false},
                       Case{12500, 8000, ExifOrientation::Normal, "a.png", false}}) {
    EXPECT_EQ(region_fusion_applies(c.width, c.height, c.orientation, c.path), c.region)
        << c.width << "x" << c.height << " " << c.path;
  }
}

// Bridge 71 on a small photo takes the whole-image path: the crop points are those of the whole base.
TEST_F(SmartReplaceTest, TheSingleFaceJpegIsWrittenAtItsLongSideLimit) {
  load_pack();
  const std::string base_path = path("base.jpg");
  write_jpeg_file(base_path, lp_face_photo(640, 480, 300, 240, 1.2f));
  const DetectedFace base_face = lp_drawn_face(300, 240, 1.2f);
  const std::string out = path("single.jpg");
  // The output path comes before the two faces here, while fuse_single_face_to_file takes it last.
  // The limit of 320 halves the 640 × 480 photo to 320 × 240.
  EXPECT_EQ(result_of<std::string>(call(FunctionId::optimal_group_photo_compose_single_face_to_jpeg, base_path,
                                        donor_path, out, base_face, donor_face, 320u, 90u)),
            "ok");
  const Rgb8Image written = decoded_file(out);
  EXPECT_EQ(written.width, 320u);
  EXPECT_EQ(written.height, 240u);
  // The key is made from an image with a size but no pixels; finding it shows that the points were
  // taken on a 640 × 480 image.
  EXPECT_TRUE(lp_landmark_cache().lock()->contains(lp_crop_points_cache_key(base_path, base_face, Rgb8Image{640, 480, {}})));
}

// A 12000 × 8000 JPEG is fused on a block around the face and pasted into one full decode: the written PNG
// equals the decoded photo everywhere but near the face.
TEST_F(SmartReplaceTest, AVeryLargeJpegIsFusedOnARegionAroundTheFace) {
  load_pack();
  const std::string base_path = path("huge.jpg");
  // The face lies off the centre, so a block pasted back at a wrong offset would change pixels
  // outside the box checked below.
  constexpr float kCx = 7000, kCy = 3000, kScale = 3;
  write_jpeg_file(base_path, lp_face_photo(12000, 8000, kCx, kCy, kScale));
  const DetectedFace base_face = lp_drawn_face(kCx, kCy, kScale);
  // PNG is lossless, which lets the written file be compared with the decoded photo pixel by
  // pixel.
  const std::string out = path("huge_out.png");
  EXPECT_EQ(result_of<std::string>(call(FunctionId::optimal_group_photo_fuse_single_face_to_file, base_path,
                                        donor_path, base_face, donor_face, 0u, out)),
            "ok");
  EXPECT_FALSE(lp_landmark_cache().lock()->contains(
      lp_crop_points_cache_key(base_path, base_face, Rgb8Image{12000, 8000, {}})));  // not the whole photo

  const Rgb8Image written = decoded_file(out);
  auto base = decode_jpeg_file_rgb8(base_path);
  ASSERT_TRUE(base);
  ASSERT_EQ(written.width, 12000u);
  ASSERT_EQ(written.height, 8000u);
  // The bridge reply holds no paste rectangle, so a box around the face takes its place.
  EXPECT_EQ(lp_changes_outside(written, *base, lp_near_face_box(base_face)), 0u);
  EXPECT_NE(written.pixels, base->pixels);
}

}  // namespace
}  // namespace engine::testing
