/*
 * Tests the layered PSD export from the layer list held in memory to the written file as other
 * programs decode it. The first fixture composes tiny grey photos with a fusion that paints
 * squares, so a single pixel tells which op, patch or stroke reached it. The second sends a drawn
 * face through the bridge job and the real fusion, then compares psd-tools' and ImageMagick's
 * readings with layers composed from the same inputs. Timeline steps apply in order and stroke
 * layers go on top of them. The job also leaves its outcome in a shared slot, which has to be
 * taken after a run.
 */
#include "optimal_group_photo/layered_export/layered_psd_export.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/open_image.h"
#include "live_portrait/group_photo_result_slots.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/compose/fusion_timeline.h"
#include "optimal_group_photo/compose/square_painting_fusion.h"
#include "psd_template/psd_merged_image.h"
#include "psd_template/psd_reader.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"
#include "support/psd_outside_layers.h"

namespace engine {
namespace {

using ogp_psd::PsdLayerInput;

// The weight only carries the op number to the painted fusion: k = 0 gives a square of value 10
// and k = 1 one of value 20. With fusion_mode 2 the expected layer lists hold no 来源人脸 layer,
// unlike those of a direct replacement.
OgpReplaceOp expression_op(uint32_t k, const std::string& photo) {
  OgpReplaceOp op;
  op.donor_image_path = photo;
  op.expression_weight = static_cast<float>(k);  // the square double's op number
  op.fusion_mode = 2;
  return op;
}

bridge::OgpFusionComposeStep psd_ops_step(std::vector<OgpReplaceOp> ops) {
  bridge::OgpFusionComposeStep step;
  step.kind = kComposeStepOps;
  step.ops = std::move(ops);
  return step;
}

// A patch step whose crop and selection cover the rectangle, with a patch of that size.
bridge::OgpFusionComposeStep psd_patch_step(std::string path, double left, double top, double width, double height) {
  bridge::OgpFusionComposeStep step;
  step.kind = kComposeStepAiPatch;
  step.patch_path = std::move(path);
  auto& c = step.crop_context;
  c.crop_left = c.selection_left = left;
  c.crop_top = c.selection_top = top;
  c.crop_width = c.selection_width = width;
  c.crop_height = c.selection_height = height;
  // Scale 1 and a patch as large as its crop make one patch pixel fall on one photo pixel. The
  // casts below drop fractions, so callers pass whole sizes.
  c.upload_scale = 1;
  c.upload_patch_width = static_cast<uint32_t>(width);
  c.upload_patch_height = static_cast<uint32_t>(height);
  return step;
}

// A layer of one straight-alpha colour over its rectangle.
bridge::OgpPsdStrokeLayer stroke_layer(std::string name, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                                       std::array<uint8_t, 4> rgba) {
  bridge::OgpPsdStrokeLayer layer{std::move(name), left, top, width, height, {}};
  // One RGBA quadruple is appended per pixel, so a 4 × 2 layer holds 32 bytes. The export refuses
  // a layer whose pixel count does not match its rectangle.
  for (size_t k = 0; k < size_t{width} * height; ++k) layer.rgba.insert(layer.rgba.end(), rgba.begin(), rgba.end());
  return layer;
}

// Names the layers from the bottom up. Group records get their section number as a suffix, which
// makes the folder structure comparable as plain strings: "甲#2" lies below the folder's members
// and "甲#1" above them.
std::vector<std::string> layer_names_of(const std::vector<PsdLayerInput>& layers) {
  std::vector<std::string> names;
  for (const auto& layer : layers) {
    names.push_back(layer.section == ogp_psd::kPsdSectionLayer ? layer.name
                                                                : fmt::format("{}#{}", layer.name, layer.section));
  }
  return names;
}

class LayeredPsdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pixel checks compute offsets with this width of 32 written in, so a change of size here
    // has to be carried into them.
    base_path_ = folder_.write("base.png", solid_png(32, 16, 100));
    fusion_ = testing::square_painting_fusion();
  }

  static testing::Bytes solid_png(uint32_t width, uint32_t height, uint8_t value) {
    const Rgb8Image image = testing::solid_rgb8(width, height, value, value, value);
    return testing::png_file(width, height, 8, 2, testing::png_rows(image.pixels, size_t{width} * 3));
  }

  // `ops` is a separate count and is not derived from `steps`; a caller keeps it equal to the
  // number of ops inside the steps and of names. Output path and stroke layers come from the
  // fixture, so tests set them before calling this.
  LayeredPsdRequest request(const std::vector<std::string>& names, const std::vector<bridge::OgpFusionComposeStep>& steps,
                            size_t ops) {
    return LayeredPsdRequest{base_path_, ops, names, output_, 0, stroke_layers_, steps};
  }

  // Gives the layers and the flattened composite directly, which lets the tests check pixels
  // without decoding a PSD.
  std::expected<LayeredPsdContent, EngineError> compose(const LayeredPsdRequest& r) {
    return compose_layered_psd(r, [this](double f) { reports_.push_back(f); }, fusion_);
  }

  testing::TempFolder folder_;
  std::string base_path_;
  // Has to stay declared after `folder_`, since members are initialised in declaration order.
  // Neither "out" nor "deep" exists yet, so a successful export must create both.
  std::string output_ = (folder_.path() / "out" / "deep" / "photo.psd").string();
  std::vector<bridge::OgpPsdStrokeLayer> stroke_layers_;
  ReplaceOpFusion fusion_;
  std::vector<double> reports_;
};

TEST_F(LayeredPsdTest, NamesOfAnotherCountFailBeforeThePhotoIsOpened) {
  const std::vector<std::string> names{"a", "b", "c"};
  // The base path leads nowhere, so receiving the count message (3 names, 2 ops) instead of an
  // opening error shows that the counts are compared first.
  const LayeredPsdRequest r{"/missing/base.jpg", 2, names, output_, 0, {}, {}};
  const auto done = export_layered_psd(r, [](double) {}, fusion_);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "layer_names 长度 3 与 ops 2 不一致");
  EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(LayeredPsdTest, WithoutStepsOrStrokesTheFileHoldsOnlyTheBaseAndMissingFoldersAreMade) {
  const auto done = export_layered_psd(request({}, {}, 0), [this](double f) { reports_.push_back(f); }, fusion_);
  ASSERT_TRUE(done) << done.error().text();
  // The fractions are compared exactly and in order, so adding or moving a progress report in the
  // export means changing this list.
  EXPECT_EQ(reports_, (std::vector<double>{0.1, 0.5, 0.93, 0.94, 1.0}));
  std::ifstream in(output_, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto document = psd::read_psd(bytes);
  ASSERT_TRUE(document) << document.error();
  ASSERT_EQ(document->layers.size(), 1u);
  EXPECT_EQ(document->layers[0].name, "底图");
  EXPECT_EQ(document->header.width, 32u);
  EXPECT_EQ(document->header.height, 16u);
}

TEST_F(LayeredPsdTest, AFileThatCannotBeMadeFailsWithItsPathAndLeavesNothingBehind) {
  output_ = (folder_.path() / "taken.psd").string();
  std::filesystem::create_directory(output_);  // a folder stands where the file should go
  const auto done = export_layered_psd(request({}, {}, 0), [this](double f) { reports_.push_back(f); }, fusion_);
  ASSERT_FALSE(done);
  // The message names the step and the path, while the reason given by the system is kept in the
  // causes.
  EXPECT_EQ(done.error().message, "创建 " + output_);
  EXPECT_FALSE(done.error().causes.empty());
  EXPECT_TRUE(std::filesystem::is_directory(output_));
  size_t entries = 0;
  // Every entry except the base photo counts; the folder "taken.psd" is the 1 expected, so a
  // leftover temporary file would make it 2.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) entries += entry.path() != base_path_;
  EXPECT_EQ(entries, 1u) << "no temporary file is left beside it";
  // Making the file comes after the 0.94 report and before 1.0, so a failure there must never have
  // reported completion.
  EXPECT_EQ(reports_.back(), 0.94);
}

TEST(LayeredExportSize, TheLongSideIsCappedAtTheWritersLimitAndNeverEnlarged) {
  const struct {
    uint32_t width, height, asked;
    ExportTarget size;
  } cases[] = {
      {6000, 4000, 0, {6000, 4000}},       {6000, 4000, 2000, {2000, 1333}}, {6000, 4000, 8000, {6000, 4000}},
      {40000, 20000, 0, {30000, 15000}},   {40000, 20000, 40000, {30000, 15000}},
  };
  // Asking for 0 means no wish, which still leaves the cap of 30000: 40000 × 20000 shrinks by 3/4
  // to 30000 × 15000. Asking for 2000 turns 6000 × 4000 into 2000 × 1333, the short side 1333.3
  // losing its fraction.
  for (const auto& c : cases) {
    EXPECT_EQ(export_target_size(c.width, c.height, layered_export_long_side(c.asked)), c.size) << c.width << " " << c.asked;
  }
}

TEST_F(LayeredPsdTest, EachOpIsAFolderNamedByItsPersonHoldingTheReplacedFace) {
  // The empty name falls back to "人物" and the op's position counted from 1, hence 人物2 for the
  // second op.
  const std::vector<std::string> names{"甲", ""};
  const auto content = compose(request(names, {psd_ops_step({expression_op(0, base_path_), expression_op(1, base_path_)})}, 2));
  ASSERT_TRUE(content) << content.error().text();
  // The checks below index into this order: 1 is the lower record of the first folder, 3 its upper
  // one, and 5 the face of the second op.
  EXPECT_EQ(layer_names_of(content->layers),
            (std::vector<std::string>{"底图", "甲#2", "换脸", "甲#1", "人物2#2", "换脸", "人物2#1"}));
  ASSERT_GE(reports_.size(), 3u);
  EXPECT_NEAR(reports_[2], 0.81, 1e-9);  // after the second of two units
  const PsdLayerInput& divider = content->layers[1];
  EXPECT_FALSE(divider.visible);
  EXPECT_EQ(divider.rgba, std::vector<uint8_t>(4, 0));
  EXPECT_TRUE(content->layers[3].visible);
  // The second face: the whole small canvas is its crop, the first face already in it, its own square masked.
  const PsdLayerInput& face = content->layers[5];
  ASSERT_EQ(face.width, 32u);
  ASSERT_TRUE(face.user_mask);
  const auto pixel = [&](uint32_t x, uint32_t y) { return face.rgba[(size_t{y} * 32 + x) * 4]; };
  EXPECT_EQ(pixel(0, 0), 10);   // op 0's square, pasted before
  EXPECT_EQ(pixel(4, 0), 20);   // op 1's own square
  EXPECT_EQ(pixel(10, 10), 100);
  // The mask has one byte per pixel, against four in `rgba`. Pixel 0 shows op 0's square in the
  // colours but is masked out, because this layer may only show the square of op 1; index 10 * 32
  // + 10 is untouched background.
  EXPECT_EQ((*face.user_mask)[3], 255);
  EXPECT_EQ((*face.user_mask)[0], 0);
  EXPECT_EQ((*face.user_mask)[10 * 32 + 10], 0);
  // The composite is RGB, so pixel 4 of the first row starts at byte 12. Both squares must have
  // survived the flattening.
  EXPECT_EQ(content->composite.pixels[0], 10);
  EXPECT_EQ(content->composite.pixels[4 * 3], 20);
}

TEST(LayeredExportCrop, AnEyesOnlyFaceTakesTheWideMargin) {
  // The eyes-only margin is 120 pixels for this box: 500 - 120 = 380 and 60 + 2 * 120 = 300.
  // Otherwise it is 80, giving 420 and 220. The box lies far enough from the photo's edges that no
  // clipping takes part.
  EXPECT_EQ(ogp_psd::layer_crop_rect(4000, 3000, 500, 400, 60, 40, true), (ogp_psd::LayerCropRect{380, 280, 300, 280}));
  EXPECT_EQ(ogp_psd::layer_crop_rect(4000, 3000, 500, 400, 60, 40, false), (ogp_psd::LayerCropRect{420, 320, 220, 200}));
}

TEST_F(LayeredPsdTest, AMissingPatchIsSkippedUnnumberedAndLaterFacesSeeTheRenderedPatch) {
  const std::string gone = (folder_.path() / "gone.jpg").string();
  const std::string patch = folder_.write("patch.jpg", testing::encode_jpeg(testing::solid_rgb8(32, 16, 250, 250, 250), 0, 100));
  testing::LogCapture log;
  const std::vector<std::string> names{"甲"};
  // The order of the steps matters: the patch comes before the op, so the op's crop is cut from a
  // canvas that already has the patch. The missing file uses up no number here, so the readable
  // patch becomes AI重绘1.
  const auto content = compose(request(
      names, {psd_patch_step(gone, 0, 0, 32, 16), psd_patch_step(patch, 0, 0, 32, 16), psd_ops_step({expression_op(0, base_path_)})},
      1));
  ASSERT_TRUE(content) << content.error().text();
  EXPECT_EQ(layer_names_of(content->layers), (std::vector<std::string>{"底图", "AI重绘1", "甲#2", "换脸", "甲#1"}));
  EXPECT_EQ(log.lines_containing("OGP AI 重绘 patch 缺失或不可读，已跳过: " + gone).size(), 1u);
  const PsdLayerInput& face = content->layers[3];
  // The base is 100 and the patch 250, so a value above 200 at (16, 8) can only come from the
  // patch; the limit leaves room for JPEG loss.
  EXPECT_GT(face.rgba[(size_t{8} * face.width + 16) * 4], 200);  // the patch around the face
  EXPECT_EQ(face.rgba[0], 10);
}

TEST_F(LayeredPsdTest, PatchContextsAreInTheOpenedPhotosPixelsWhateverTheExportSize) {
  base_path_ = folder_.write("large.png", solid_png(64, 32, 100));
  const std::string patch = folder_.write("patch.jpg", testing::encode_jpeg(testing::solid_rgb8(32, 32, 250, 250, 250), 0, 100));
  const std::vector<bridge::OgpFusionComposeStep> steps{psd_patch_step(patch, 32, 0, 32, 32)};
  LayeredPsdRequest r = request({}, steps, 0);
  // The export halves the 64 × 32 photo to 32 × 16. The patch recorded at x 32 to 63 must
  // therefore land at x 16 to 31; read as export pixels, the same context would start beyond the
  // right edge.
  r.max_long_side = 32;
  const auto content = compose(r);
  ASSERT_TRUE(content) << content.error().text();
  ASSERT_EQ(content->layers.size(), 2u);
  const PsdLayerInput& ai = content->layers[1];
  ASSERT_EQ(ai.width, 32u);
  ASSERT_EQ(ai.height, 16u);
  // Byte 3 of a pixel is its alpha: x = 24 lies within the halved patch, x = 8 to the left of it.
  EXPECT_GT(ai.rgba[(size_t{8} * 32 + 24) * 4 + 3], 0);  // at half its recorded place
  EXPECT_EQ(ai.rgba[(size_t{8} * 32 + 8) * 4 + 3], 0);
}

TEST_F(LayeredPsdTest, StrokeLayersStandAboveTheTimelinesLayersInTheirOrderAndFlattenIntoTheComposite) {
  const std::vector<std::string> names{"甲"};
  // The eraser covers x 0 to 3 and the clone x 2 to 5. Pixel (1, 1) thus belongs to the eraser
  // alone, while at (3, 1) both are opaque and the later one has to win.
  stroke_layers_ = {stroke_layer("橡皮擦", 0, 0, 4, 2, {200, 200, 200, 255}),
                    stroke_layer("仿制图章", 2, 0, 4, 2, {0, 0, 0, 255})};
  const auto content = compose(request(names, {psd_ops_step({expression_op(0, base_path_)})}, 1));
  ASSERT_TRUE(content) << content.error().text();
  const auto names_seen = layer_names_of(content->layers);
  ASSERT_GE(names_seen.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(names_seen.end() - 2, names_seen.end()),
            (std::vector<std::string>{"橡皮擦", "仿制图章"}));
  EXPECT_EQ(content->composite.pixels[(size_t{1} * 32 + 1) * 3], 200);  // the eraser's alone
  EXPECT_EQ(content->composite.pixels[(size_t{1} * 32 + 3) * 3], 0);    // the later clone over it
}

TEST_F(LayeredPsdTest, AStrokeLayerOffTheCanvasFailsTheExportWithItsName) {
  // 30 + 4 = 34 exceeds the canvas width of 32. The layer is not clipped: the whole export fails.
  stroke_layers_ = {stroke_layer("模糊", 30, 0, 4, 2, {0, 0, 0, 255})};
  const auto content = compose(request({}, {}, 0));
  ASSERT_FALSE(content);
  EXPECT_EQ(content.error().text(), "修图图层「模糊」超出画布或像素数不符");
}

TEST_F(LayeredPsdTest, TheJobLeavesOkOrTheMarkerInTheExportSlot) {
  const ProgressSinkOf<bridge::ClusterProgress> unread(0);
  const auto ok = export_batch_psd_with_progress(base_path_, {}, {}, output_, 0, {}, {}, unread);
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_TRUE(std::filesystem::exists(output_));
  // Taking the result here keeps it from being mistaken for the outcome of the failing run that
  // follows. A failure is both returned and left in the slot, as a marker line followed by the
  // message.
  EXPECT_EQ(ogp_export_batch_slot().take().value_or("(empty)"), "ok");
  const auto failed = export_batch_psd_with_progress(base_path_, {}, {"甲"}, output_, 0, {}, {}, unread);
  ASSERT_FALSE(failed);
  EXPECT_EQ(ogp_export_batch_slot().take().value_or("(empty)"),
            "__vx_ogp_export_error__\nlayer_names 长度 1 与 ops 0 不一致");
}


// A direct replacement of a drawn face, then an AI patch beside it, through the bridge job and the real fusion.
class LayeredPsdEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    photo_ = folder_.write("base.jpg", testing::encode_jpeg(testing::lp_face_photo(400, 300, 200, 150, 1), 0, 95));
    patch_ = folder_.write("patch.jpg", testing::encode_jpeg(testing::solid_rgb8(60, 60, 30, 200, 30), 0, 95));
    // The photo serves as its own donor, so the replacement needs no second picture.
    ops_ = {testing::lp_self_direct_replace(photo_, testing::lp_drawn_face(200, 150, 1))};
    steps_ = {psd_ops_step(ops_), psd_patch_step(patch_, 320, 200, 60, 60)};
  }

  std::string export_psd(const std::string& name, const std::vector<bridge::OgpPsdStrokeLayer>& stroke_layers) {
    const std::string path = (folder_.path() / name).string();
    const auto done = export_batch_psd_with_progress(photo_, ops_, names_, path, 0, stroke_layers, steps_,
                                                     ProgressSinkOf<bridge::ClusterProgress>(0));
    // ASSERT macros need a void function, so a failed job is only recorded here and the path is
    // returned all the same.
    EXPECT_TRUE(done) << done.error().text();
    EXPECT_EQ(ogp_export_batch_slot().take().value_or("(empty)"), "ok");
    return path;
  }

  // The file written with a layer of each stroke kind; `expected_` gets the layers composed for the same inputs.
  std::string export_every_stroke_kind() {
    // The same strokes, steps and names go into both the composing below and the job; the pixel
    // comparisons hold only while the two sets of inputs stay identical.
    const auto strokes = every_stroke_kind();
    const std::string unused_output = (folder_.path() / "unused.psd").string();
    const LayeredPsdRequest request{photo_, ops_.size(), names_, unused_output, 0, strokes, steps_};
    auto content = compose_layered_psd(request, [](double) {}, replace_op_fusion());
    EXPECT_TRUE(content) << content.error().text();
    // After a failure `expected_` stays empty, which the tests assert against before they read
    // from it.
    if (content) expected_ = std::move(*content);
    return export_psd("layers.psd", strokes);
  }

  // An eraser run, a clone painted after it over part of it, and a half-transparent blur over the face's side.
  static std::vector<bridge::OgpPsdStrokeLayer> every_stroke_kind() {
    // Eraser and clone overlap at x 130 to 139, so their order shows in the composite. The blur's
    // alpha of 96 makes the readers' comparison cover real blending as well as opaque covering.
    return {stroke_layer("橡皮擦", 100, 54, 40, 12, {120, 110, 100, 255}),
            stroke_layer("仿制图章", 130, 50, 30, 20, {40, 60, 80, 255}),
            stroke_layer("模糊", 220, 100, 20, 90, {150, 150, 150, 96})};
  }

  testing::TempFolder folder_;
  std::string photo_;
  std::string patch_;
  std::vector<std::string> names_{"甲"};
  std::vector<OgpReplaceOp> ops_;
  std::vector<bridge::OgpFusionComposeStep> steps_;
  LayeredPsdContent expected_;
};

// The pointers lead into `content.layers`, so the content must outlive the result and its layers
// must not change meanwhile.
std::vector<const PsdLayerInput*> pixel_layers_of(const LayeredPsdContent& content) {
  std::vector<const PsdLayerInput*> layers;
  for (const auto& layer : content.layers) {
    if (layer.section == ogp_psd::kPsdSectionLayer) layers.push_back(&layer);
  }
  return layers;
}

// A reader's layer against the layer written: the same box, the same colours wherever the written layer
// shows, and its alpha; a reader that multiplies the user mask into the alpha is allowed its rounding.
::testing::AssertionResult same_layer_pixels(const PsdLayerInput& written, const testing::OutsideLayer& seen,
                                             bool mask_in_alpha) {
  if (seen.left != written.left || seen.top != written.top || seen.width != written.width ||
      seen.height != written.height) {
    return ::testing::AssertionFailure() << written.name << ": box " << seen.left << "," << seen.top << " "
                                         << seen.width << "x" << seen.height << " instead of " << written.left << ","
                                         << written.top << " " << written.width << "x" << written.height;
  }
  // Has to come before the pixel loop, which indexes both buffers by the written layer's size.
  if (seen.rgba.size() != written.rgba.size()) {
    return ::testing::AssertionFailure() << written.name << ": " << seen.rgba.size() << " bytes for "
                                         << written.rgba.size();
  }
  const bool masked = mask_in_alpha && written.user_mask;
  size_t wrong = 0;
  size_t first_wrong = 0;
  for (size_t k = 0; k < written.rgba.size() / 4; ++k) {
    int alpha = written.rgba[k * 4 + 3];
    // Rounded product of two bytes: alpha 200 under mask 128 gives (25600 + 127) / 255 = 100. A
    // reader may round differently, hence the tolerance of 1 for masked layers only.
    if (masked) alpha = (alpha * (*written.user_mask)[k] + 127) / 255;
    bool differs = std::abs(seen.rgba[k * 4 + 3] - alpha) > (masked ? 1 : 0);
    // Colours are skipped where the resulting alpha is 0, since a reader may store anything in
    // pixels that do not show.
    for (size_t c = 0; c < 3 && alpha > 0; ++c) differs = differs || seen.rgba[k * 4 + c] != written.rgba[k * 4 + c];
    if (differs && wrong++ == 0) first_wrong = k;
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << written.name << ": " << wrong << " pixels differ, the first at ("
                                       << first_wrong % written.width << ", " << first_wrong / written.width << ")";
}

TEST_F(LayeredPsdEndToEndTest, PsdToolsSeesTheFolderOfThePersonThePatchAndEveryStrokeLayerWithItsPixels) {
  const std::string psd = export_every_stroke_kind();
  ASSERT_FALSE(expected_.layers.empty());
  const auto reading = testing::read_psd_with_psd_tools(psd, folder_.path() / "psd_tools");
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->tree, "底图\n[甲]\n  来源人脸 hidden\n  换脸 mask\nAI重绘1\n橡皮擦\n仿制图章\n模糊\n");
  const auto written = pixel_layers_of(expected_);
  ASSERT_EQ(reading->pixel_layers.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const testing::OutsideLayer& seen = reading->pixel_layers[i];
    // psd-tools hands over the layer's own alpha and the user mask apart, so the mask is not
    // multiplied in and gets its own comparison.
    EXPECT_TRUE(same_layer_pixels(*written[i], seen, false));
    EXPECT_EQ(seen.visible, written[i]->visible) << written[i]->name;
    EXPECT_EQ(seen.user_mask, written[i]->user_mask) << written[i]->name;
  }
}

TEST_F(LayeredPsdEndToEndTest, ImageMagickRendersTheCompositeAndEveryLayer) {
  const std::string psd = export_every_stroke_kind();
  ASSERT_FALSE(expected_.layers.empty());
  const auto images = testing::read_with_imagemagick(psd, folder_.path() / "imagemagick");
  ASSERT_TRUE(images) << images.error();
  const testing::OutsideLayer& composite = images->front();
  ASSERT_EQ(composite.rgba.size(), size_t{400} * 300 * 4);
  size_t composite_wrong = 0;
  for (size_t k = 0; k < size_t{400} * 300 * 3; ++k) {
    // Maps an RGB byte to its place in RGBA: k = 4, the green of pixel 1, is read at 1 * 4 + 1 =
    // 5.
    composite_wrong += composite.rgba[k / 3 * 4 + k % 3] != expected_.composite.pixels[k];
  }
  EXPECT_EQ(composite_wrong, 0u);
  // Readers differ on the group records: either each has an image of its own or none has.
  std::vector<const PsdLayerInput*> written;
  if (images->size() - 1 == expected_.layers.size()) {
    for (const auto& layer : expected_.layers) written.push_back(&layer);
  } else {
    written = pixel_layers_of(expected_);
  }
  ASSERT_EQ(images->size() - 1, written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i]->section != ogp_psd::kPsdSectionLayer) continue;
    // Image 0 is the composite, so layer i is image i + 1. Skipped group records still use up
    // their index.
    EXPECT_TRUE(same_layer_pixels(*written[i], (*images)[i + 1], true));
  }
}

TEST_F(LayeredPsdEndToEndTest, TheCompositeMatchesTheTimelinesJpegExport) {
  const std::string psd = export_psd("flat.psd", {});
  const std::string jpeg = (folder_.path() / "timeline.jpg").string();
  const auto exported = compose_fusion_timeline_export_to_jpeg_with_progress(photo_, steps_, jpeg, 0, 95,
                                                                             ProgressSinkOf<bridge::ClusterProgress>(0));
  ASSERT_TRUE(exported) << exported.error().text();
  std::ifstream in(psd, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto document = psd::read_psd(bytes);
  ASSERT_TRUE(document) << document.error();
  const auto merged = psd::read_merged_image(*document);
  ASSERT_TRUE(merged) << merged.error();
  const Rgb8Image composite = to_rgb8(*merged);
  auto decoded = open_image(jpeg);
  ASSERT_TRUE(decoded);
  const Rgb8Image timeline = to_rgb8(std::move(*decoded));
  ASSERT_EQ(composite.pixels.size(), timeline.pixels.size());
  double difference = 0;
  for (size_t k = 0; k < composite.pixels.size(); ++k) difference += std::abs(composite.pixels[k] - timeline.pixels[k]);
  // The timeline went through a JPEG, so only the mean difference per colour byte is limited. No
  // strokes were exported, as the timeline export takes none.
  EXPECT_LT(difference / static_cast<double>(composite.pixels.size()), 2.0);
  // (350, 230) is the centre of the patch at (320, 200). The mean alone would also stay small if
  // both exports had lost the patch.
  EXPECT_GT(composite.pixels[(size_t{230} * 400 + 350) * 3 + 1], 180);  // the patch's green
}

}  // namespace
}  // namespace engine
