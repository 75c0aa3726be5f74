/*
 * Tests the material pack export, which puts the base photo, the replaced faces, their donor
 * pictures and the AI patches into one folder as separate files. The first tests fix how labels
 * become file names; many later ones compare the whole set of names in the folder, so a surplus
 * file fails as surely as a missing one. The fixture calls the export directly with small grey
 * photos and a painted fusion, while the face tests run the bridge job on drawn faces. Jobs leave
 * the folder or an error marker in a shared slot, which is emptied by taking it.
 */
#include "optimal_group_photo/layered_export/material_pack_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "image/open_image.h"
#include "live_portrait/group_photo_result_slots.h"
#include "optimal_group_photo/compose/square_painting_fusion.h"
#include "optimal_group_photo/layered_export/pack_entry_names.h"
#include "support/exif_fixtures.h"
#include "support/exiftool_tags.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"
#include "support/psd_outside_layers.h"

namespace engine {
namespace {

// A folder that does not exist gives an empty set, where the iterator would throw. The set also
// makes the comparison independent of directory order.
std::set<std::string> files_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(PackEntryNames, LabelsAreMadeSafeForFileSystems) {
  const struct {
    std::string label, name;
  } cases[] = {
      {"A/B:C.", "A_B_C"},     {". . ", "图层"},         {"", "图层"},         {"  .甲", "  .甲"},
      {"a*b?c\\d|e\"f<g>h", "a_b_c_d_e_f_g_h"}, {"x\ty\x7fz", "x_y_z"}, {"u\xc2\x85v", "u_v"}, {"张三 ", "张三"},
  };
  // Dots and spaces are trimmed at the end only, so "  .甲" stays as it is, and a label with
  // nothing left becomes 图层. The bytes C2 85 are one control character in UTF-8 and must turn into
  // one underscore, not two.
  for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.label), c.name) << c.label;
}

TEST(PackEntryNames, TakenNamesGetANumberedSuffixAndTheExtensionLosesItsDots) {
  // The set carries the names from call to call. It holds complete names: "A/" becomes "A_" and is
  // free, the third A.png gets _3, and A.jpg does not collide with A.png.
  PackEntryNames taken;
  EXPECT_EQ(unique_pack_entry_name("/p", "A", "png", taken), "/p/A.png");
  EXPECT_EQ(unique_pack_entry_name("/p", "A", ".png", taken), "/p/A_2.png");
  EXPECT_EQ(unique_pack_entry_name("/p", "A/", "png", taken), "/p/A_.png");
  EXPECT_EQ(unique_pack_entry_name("/p", "A", "png", taken), "/p/A_3.png");
  EXPECT_EQ(unique_pack_entry_name("/p", "A", "jpg", taken), "/p/A.jpg");
}

TEST(PackEntryNames, TheBaseExtensionIsLoweredOrJpg) {
  const struct {
    const char *path, *ext;
  } cases[] = {{"/a/b.PNG", "png"}, {"/a/b", "jpg"}, {"/a/b.jpeg", "jpeg"}, {"/a/.hidden", "jpg"}, {"/a/b.", "jpg"},
               {"/a.d/b", "jpg"}};
  // A leading dot starts a hidden name rather than an extension, a final dot leaves an empty one,
  // and a dot in a folder name does not count; all three fall back to jpg.
  for (const auto& c : cases) EXPECT_EQ(pack_base_extension(c.path), c.ext) << c.path;
}

class MaterialPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_path_ = write_png("base.png", 64, 32, 100);
    fusion_ = testing::square_painting_fusion();
  }

  std::string write_png(const std::string& name, uint32_t width, uint32_t height, uint8_t value) {
    const Rgb8Image image = testing::solid_rgb8(width, height, value, value, value);
    return folder_.write(name, testing::png_file(width, height, 8, 2, testing::png_rows(image.pixels, size_t{width} * 3)));
  }

  OgpReplaceOp op(uint32_t k) const {
    OgpReplaceOp op;
    op.expression_weight = static_cast<float>(k);
    op.fusion_mode = 2;
    // The donor path is filled in although no donor file is expected, so it is the kind of op, not
    // a missing path, that keeps the file away.
    op.donor_image_path = base_path_;
    return op;
  }

  // Builds a square edit whose selection equals its crop, so the whole patch is visible. `side`
  // has to be a whole number, as the cast for the upload size drops fractions.
  bridge::OgpAiInpaintPriorEdit ai_edit(std::string path, double left, double top, double side) const {
    bridge::OgpAiInpaintPriorEdit edit;
    edit.patch_path = std::move(path);
    auto& c = edit.crop_context;
    c.crop_left = c.selection_left = left;
    c.crop_top = c.selection_top = top;
    c.crop_width = c.crop_height = c.selection_width = c.selection_height = side;
    c.upload_scale = 1;
    c.upload_patch_width = c.upload_patch_height = static_cast<uint32_t>(side);
    return edit;
  }

  // Bypasses the bridge job and so leaves the result slot alone. `reports_` is not cleared, so a
  // test that runs several exports would find their fractions one after the other.
  std::expected<void, EngineError> run(const std::vector<OgpReplaceOp>& ops, const std::vector<std::string>& names,
                                       const std::vector<bridge::OgpAiInpaintPriorEdit>& edits = {}) {
    const MaterialPackRequest request{base_path_, ops, names, pack_, 0, edits, {}};
    return export_material_pack(request, [this](double f) { reports_.push_back(f); }, fusion_);
  }

  testing::TempFolder folder_;
  std::string base_path_;
  std::string pack_ = (folder_.path() / "pack" / "inner").string();
  ReplaceOpFusion fusion_;
  std::vector<double> reports_;
};

TEST_F(MaterialPackTest, FaceFilesAreNamedByPersonAndExpressionEditsHaveNoDonorFile) {
  const struct {
    std::vector<std::string> names;
    std::set<std::string> files;
  } cases[] = {
      {{"A", "A"}, {"底图.png", "A.png", "A_2.png"}},
      {{"A", ""}, {"底图.png", "A.png", "人物2.png"}},
      {{"A/B:C.", ". ."}, {"底图.png", "A_B_C.png", "图层.png"}},
  };
  for (const auto& c : cases) {
    // Files of the previous case would otherwise stay in the folder and enter the compared set.
    std::filesystem::remove_all(pack_);
    const auto done = run({op(0), op(1)}, c.names);
    ASSERT_TRUE(done) << done.error().text();
    EXPECT_EQ(files_in(pack_), c.files);
  }
  // Reads what the last row of the table left behind, so a row added after it would break this
  // part.
  const std::string face_path = (std::filesystem::path(pack_) / "A_B_C.png").string();
  std::ifstream in(face_path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 25u);
  // The signature takes 8 bytes, chunk length and type 8 more, width and height another 8; the bit
  // depth is then byte 24 and the colour type byte 25.
  EXPECT_EQ(bytes[25], 6);  // IHDR colour type: RGBA
  auto face = open_image(face_path);
  ASSERT_TRUE(face);
  // The file is cut to the painted 4-pixel square, without the margin that a face layer in the PSD
  // has around it.
  EXPECT_EQ(face->width, 4u);
  EXPECT_EQ(to_rgb8(*face).pixels[0], 10);
}

TEST_F(MaterialPackTest, NoOpAndNoEditWritesOnlyTheBaseWithItsProgress) {
  const auto done = run({}, {});
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(files_in(pack_), (std::set<std::string>{"底图.png"}));
  // Compared exactly and in order; even an empty pack passes through every one of these fractions.
  EXPECT_EQ(reports_, (std::vector<double>{0.1, 0.5, 0.94, 1.0}));
}

TEST_F(MaterialPackTest, TheBaseFormatFollowsTheBasesExtension) {
  const struct {
    const char* file;
    const char* written;
    uint8_t first_byte;  // PNG or JPEG signature
  } cases[] = {{"shot.PNG", "底图.png", 0x89}, {"shot", "底图.jpg", 0xFF}, {"shot.jpeg", "底图.jpeg", 0xFF}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(pack_);
    // The data is PNG under each of the three names, so the format written can only have followed
    // the extension.
    base_path_ = write_png(c.file, 8, 8, 50);
    ASSERT_TRUE(run({}, {}));
    const auto path = std::filesystem::path(pack_) / c.written;
    std::ifstream in(path, std::ios::binary);
    // get() returns -1 when the file could not be opened, so a wrong file name fails here too.
    EXPECT_EQ(in.get(), c.first_byte) << c.file;
  }
}

TEST_F(MaterialPackTest, NamesOfAnotherCountFailBeforeAnythingIsWritten) {
  const auto done = run({op(0), op(1), op(2)}, {"A", "B"});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "layer_names 长度 2 与 ops 3 不一致");
  EXPECT_FALSE(std::filesystem::exists(pack_));
  // Not even the first fraction, 0.1, was reported: the counts are compared before the work
  // starts.
  EXPECT_TRUE(reports_.empty());
}

TEST_F(MaterialPackTest, AiFilesCountEveryEditShareTheNameSetAndSkipMissingPatches) {
  const std::string patch = folder_.write("p.jpg", testing::encode_jpeg(testing::solid_rgb8(32, 32, 250, 250, 250), 0, 100));
  const std::string gone = (folder_.path() / "gone.jpg").string();
  testing::LogCapture log;
  // The person is deliberately called like the first patch, which therefore has to move to
  // AI重绘1_2. The second edit has no file but still uses up number 2, so the third is AI重绘3; the
  // PSD export, in contrast, does not number missing patches.
  const auto done = run({op(0)}, {"AI重绘1"}, {ai_edit(patch, 32, 0, 32), ai_edit(gone, 0, 0, 8), ai_edit(patch, 0, 0, 16)});
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(files_in(pack_), (std::set<std::string>{"底图.png", "AI重绘1.png", "AI重绘1_2.png", "AI重绘3.png"}));
  EXPECT_EQ(log.lines_containing("OGP AI 重绘 patch 缺失，已跳过: " + gone).size(), 1u);
  auto person = open_image((std::filesystem::path(pack_) / "AI重绘1.png").string());
  ASSERT_TRUE(person);
  EXPECT_EQ(person->width, 4u);  // the person's face, not overwritten by the patch
  // The crop context is in the photo's own pixels: the crop file has the crop's size.
  auto ai = open_image((std::filesystem::path(pack_) / "AI重绘1_2.png").string());
  ASSERT_TRUE(ai);
  EXPECT_EQ(ai->width, 32u);
  EXPECT_EQ(ai->height, 32u);
}

TEST_F(MaterialPackTest, AnAiLayerWithNoVisiblePixelWritesNoFileAndKeepsTheOthersNumbers) {
  const std::string patch =
      folder_.write("p.jpg", testing::encode_jpeg(testing::solid_rgb8(16, 16, 250, 250, 250), 0, 100));
  // The first edit's selection lies beside its crop, so no patch pixel falls inside it: a transparent layer.
  auto beside = ai_edit(patch, 0, 0, 16);
  // The selection now spans x 40 to 55 and the crop x 0 to 15, so they share no pixel.
  beside.crop_context.selection_left = 40;
  const auto done = run({}, {}, {beside, ai_edit(patch, 0, 0, 16)});
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(files_in(pack_), (std::set<std::string>{"底图.png", "AI重绘2.png"}));
}

TEST_F(MaterialPackTest, TheJobLeavesTheFolderForOneTakeOrTheMarker) {
  const ProgressSinkOf<bridge::ClusterProgress> unread(0);
  const auto ok = export_batch_material_pack_with_progress(base_path_, {}, {}, pack_, 0, 32, 16, {}, unread);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(take_optimal_group_photo_export_batch_result().value_or("(empty)"), pack_);
  // The first take emptied the slot, so a second one is an error rather than the old folder again.
  const auto again = take_optimal_group_photo_export_batch_result();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "no export batch result available");
  const auto failed = export_batch_material_pack_with_progress(base_path_, {}, {"A"}, pack_, 0, 32, 16, {}, unread);
  ASSERT_FALSE(failed);
  EXPECT_EQ(take_optimal_group_photo_export_batch_result().value_or("(empty)"),
            "__vx_ogp_export_error__\nlayer_names 长度 1 与 ops 0 不一致");
}

TEST_F(MaterialPackTest, TheJobPlacesPatchesInTheOpenedPhotoWhateverPreviewSizeItIsGiven) {
  // The right half of the 64 × 32 base; a context rescaled from the preview size would land off the photo.
  const std::string patch =
      folder_.write("p.jpg", testing::encode_jpeg(testing::solid_rgb8(32, 32, 250, 250, 250), 0, 100));
  const std::vector<bridge::OgpAiInpaintPriorEdit> edits{ai_edit(patch, 32, 0, 32)};
  const struct {
    float width, height;
  } previews[] = {{64, 32}, {32, 16}, {128, 64}};
  // Rescaling would show in the last two rows: a 32-pixel preview would double left = 32 to 64,
  // the photo's right edge, and a 128-pixel one would halve the crop to 16 pixels.
  for (const auto& preview : previews) {
    SCOPED_TRACE(preview.width);
    std::filesystem::remove_all(pack_);
    const auto done = export_batch_material_pack_with_progress(base_path_, {}, {}, pack_, 0, preview.width,
                                                               preview.height, edits,
                                                               ProgressSinkOf<bridge::ClusterProgress>(0));
    ASSERT_TRUE(done) << done.error().text();
    // Taking the result in every round makes sure that it comes from this run and not from the one
    // before.
    EXPECT_EQ(take_optimal_group_photo_export_batch_result().value_or("(empty)"), pack_);
    ASSERT_EQ(files_in(pack_), (std::set<std::string>{"底图.png", "AI重绘1.png"}));
    auto ai = open_image((std::filesystem::path(pack_) / "AI重绘1.png").string());
    ASSERT_TRUE(ai);
    ASSERT_EQ(ai->width, 32u);
    ASSERT_EQ(ai->height, 32u);
    // The centre of the 32 × 32 crop; 250 less a little JPEG loss stays above 240, far from the
    // base's 100.
    EXPECT_GT(to_rgb8(std::move(*ai)).pixels[(size_t{16} * 32 + 16) * 3], 240);
  }
}

TEST(MaterialPackFaces, TwoDirectReplacementsNamedAlikeGiveNumberedFaceAndDonorFiles) {
  testing::TempFolder folder;
  const std::string photo =
      folder.write("base.jpg", testing::encode_jpeg(testing::lp_face_photo(400, 300, 200, 150, 1), 0, 95));
  const OgpReplaceOp op = testing::lp_self_direct_replace(photo, testing::lp_drawn_face(200, 150, 1));
  const std::string pack = (folder.path() / "pack").string();
  const auto done = export_batch_material_pack_with_progress(photo, {op, op}, {"A", "A"}, pack, 0, 400, 300, {},
                                                             ProgressSinkOf<bridge::ClusterProgress>(0));
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(ogp_export_batch_slot().take().value_or("(empty)"), pack);
  // Donor files number their own label, so the second is A_来源人脸_2 and not A_2_来源人脸. A direct
  // replacement writes such a file, an expression edit does not.
  EXPECT_EQ(files_in(pack), (std::set<std::string>{"底图.jpg", "A.png", "A_2.png", "A_来源人脸.jpg", "A_来源人脸_2.jpg"}));
  auto donor = open_image((std::filesystem::path(pack) / "A_来源人脸.jpg").string());
  ASSERT_TRUE(donor);
  EXPECT_GT(donor->width, 100u);
}

// The photo as a JPEG whose EXIF names its camera.
testing::Bytes jpeg_with_camera(const Rgb8Image& photo, const std::string& make, const std::string& model) {
  testing::TiffDirectories directories;
  // 0x010F and 0x0110 are the TIFF tags Make and Model, listed in ascending order as a TIFF
  // directory requires.
  directories.ifd0 = {testing::le_ascii(0x010F, make), testing::le_ascii(0x0110, model)};
  const testing::Bytes exif = testing::little_endian_exif(directories);
  return testing::jpeg_with_exif(testing::encode_jpeg(photo, 0, 95), exif);
}

// The file as ImageMagick decodes it (its scratch files go to `scratch`), its colours checked against our own
// decoder's to within `tolerance` (the two JPEG decoders round apart); ours drops the alpha, which the caller
// checks. A reading that fails gives no pixels and fails the test with the tool's output.
testing::OutsideLayer decoded_by_imagemagick(const std::filesystem::path& file, const std::filesystem::path& scratch,
                                             int tolerance) {
  SCOPED_TRACE(file.filename().string());
  const auto images = testing::read_with_imagemagick(file, scratch);
  EXPECT_TRUE(images) << images.error();
  // The function returns a value, so ASSERT cannot be used; the empty result makes the caller's
  // own assertion stop the test.
  if (!images) return {};
  EXPECT_EQ(images->size(), 1u);
  const testing::OutsideLayer& seen = images->front();
  auto ours = open_image(file.string());
  EXPECT_TRUE(ours) << ours.error().text();
  if (!ours) return seen;
  const Rgb8Image rgb = to_rgb8(std::move(*ours));
  EXPECT_EQ(seen.width, rgb.width);
  EXPECT_EQ(seen.height, rgb.height);
  EXPECT_EQ(seen.rgba.size(), size_t{rgb.width} * rgb.height * 4);
  // Guards the loop below, which reads four bytes in `seen` for every three of ours.
  if (seen.rgba.size() != size_t{rgb.width} * rgb.height * 4) return seen;
  int worst = 0;
  // Keeps the largest difference instead of a mean, so that one wrong pixel is enough to fail.
  for (size_t k = 0; k < rgb.pixels.size(); ++k)
    worst = std::max(worst, std::abs(seen.rgba[k / 3 * 4 + k % 3] - rgb.pixels[k]));
  EXPECT_LE(worst, tolerance);
  return seen;
}

// Does no range check: callers first assert that the image was decoded and pass coordinates inside
// it.
uint8_t alpha_at(const testing::OutsideLayer& image, uint32_t x, uint32_t y) {
  return image.rgba[(size_t{y} * image.width + x) * 4 + 3];
}

// The camera fields exiftool reads from the file.
std::map<std::string, std::string> camera_fields(const std::filesystem::path& file) {
  auto tags = testing::read_tags_with_exiftool(file.string(), {"Make", "Model"});
  EXPECT_TRUE(tags.has_value()) << tags.error();
  // A failed reading yields an empty map, which then also fails the comparison with the expected
  // fields.
  return tags.value_or(std::map<std::string, std::string>{});
}

TEST(MaterialPackFaces, OutsideReadersDecodeEveryFileAndEachJpegCarriesItsOwnPhotosExif) {
  testing::TempFolder folder;
  const Rgb8Image photo = testing::lp_face_photo(400, 300, 200, 150, 1);
  // Base and donor have the same pixels and differ only in their camera, so swapped or shared EXIF
  // data would show in the two files.
  const std::string base = folder.write("base.jpg", jpeg_with_camera(photo, "BaseMaker", "Base One"));
  const std::string donor = folder.write("donor.jpg", jpeg_with_camera(photo, "DonorMaker", "Donor Two"));
  // The patch is a PNG because its colour is later compared exactly, which JPEG loss would not
  // allow.
  const std::string patch = folder.write(
      "patch.png",
      testing::png_file(60, 60, 8, 2, testing::png_rows(testing::solid_rgb8(60, 60, 30, 200, 30).pixels, 60 * 3)));
  bridge::OgpAiInpaintPriorEdit edit;
  edit.patch_path = patch;
  auto& c = edit.crop_context;
  c.crop_left = c.selection_left = 320;
  c.crop_top = c.selection_top = 200;
  c.crop_width = c.crop_height = c.selection_width = c.selection_height = 60;
  c.upload_scale = 1;
  c.upload_patch_width = c.upload_patch_height = 60;
  const std::string pack = (folder.path() / "pack").string();
  const auto done = export_batch_material_pack_with_progress(
      base, {testing::lp_self_direct_replace(donor, testing::lp_drawn_face(200, 150, 1))}, {"A"}, pack, 0, 400, 300,
      {edit}, ProgressSinkOf<bridge::ClusterProgress>(0));
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(ogp_export_batch_slot().take().value_or("(empty)"), pack);
  ASSERT_EQ(files_in(pack), (std::set<std::string>{"底图.jpg", "A.png", "A_来源人脸.jpg", "AI重绘1.png"}));
  const std::filesystem::path folder_path(pack);
  const std::filesystem::path scratch = folder.path() / "imagemagick";
  for (const char* jpeg : {"底图.jpg", "A_来源人脸.jpg"}) {
    // Each file has its own scratch folder, so images extracted from one cannot be read as those
    // of another. A tolerance of 2 is given to the JPEGs, while the PNGs below must match exactly.
    const auto decoded = decoded_by_imagemagick(folder_path / jpeg, scratch / jpeg, 2);
    ASSERT_FALSE(decoded.rgba.empty()) << jpeg;
    EXPECT_EQ(alpha_at(decoded, decoded.width / 2, decoded.height / 2), 255) << jpeg;
  }
  // The replaced face carries its blend mask: opaque inside, clear at the crop's corner.
  const auto face = decoded_by_imagemagick(folder_path / "A.png", scratch / "A", 0);
  ASSERT_GT(face.width, 100u);
  uint8_t most = 0;
  // Walks the alpha bytes only and takes their maximum, so the check does not depend on where the
  // face lies in its crop.
  for (size_t k = 3; k < face.rgba.size(); k += 4) most = std::max(most, face.rgba[k]);
  EXPECT_EQ(most, 255);
  EXPECT_EQ(alpha_at(face, 0, 0), 0);
  const auto ai = decoded_by_imagemagick(folder_path / "AI重绘1.png", scratch / "AI", 0);
  ASSERT_EQ(ai.width, 60u);
  ASSERT_EQ(ai.height, 60u);
  // Pixel (30, 30) is the middle of the 60 × 60 crop, where the patch must be fully opaque with
  // its colour unchanged.
  const uint8_t* centre = ai.rgba.data() + (size_t{30} * 60 + 30) * 4;
  EXPECT_EQ(std::vector<uint8_t>(centre, centre + 4), (std::vector<uint8_t>{30, 200, 30, 255}));
  using Fields = std::map<std::string, std::string>;
  EXPECT_EQ(camera_fields(folder_path / "底图.jpg"), (Fields{{"Make", "BaseMaker"}, {"Model", "Base One"}}));
  EXPECT_EQ(camera_fields(folder_path / "A_来源人脸.jpg"), (Fields{{"Make", "DonorMaker"}, {"Model", "Donor Two"}}));
}

}  // namespace
}  // namespace engine
