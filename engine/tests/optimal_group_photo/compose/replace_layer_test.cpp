/*
 * Checks how one replace op becomes a layer, meaning a cut patch, its weights and its rectangle,
 * and when that layer comes from the process-wide cache. Most tests pass a fusion double that
 * counts its calls, so a hit shows as a count that does not rise. The key is a text of paths,
 * sizes, file keys and op settings, hashed to 64 bits, and several tests rebuild it to inspect the
 * entry itself. The cache outlives a test, so the fixture clears it first, and the test that
 * poisons its lock has to undo that.
 */
#include "optimal_group_photo/compose/replace_layer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "live_portrait/group_photo_result_slots.h"
#include "live_portrait/siphash13.h"
#include "optimal_group_photo/compose/clear_compose_caches.h"
#include "optimal_group_photo/compose/fuse_face_for_op.h"
#include "optimal_group_photo/lp_crop_points.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ReplaceLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_donor(32);
    clear_optimal_group_photo_layer_cache();
  }

  // The side alters the length of the encoded file, which together with the modification time
  // tells one donor version from another.
  void write_donor(uint32_t side) {
    donor_path_ = folder_.write("donor.jpg", testing::encode_jpeg(testing::solid_rgb8(side, side, 90, 120, 150), 0, 90));
  }

  OgpReplaceOp op(uint32_t mode = 0) const {
    OgpReplaceOp o;
    o.donor_image_path = donor_path_;
    o.target_face.box.x = 2;
    o.target_face.box.y = 2;
    o.target_face.box.width = 4;
    o.target_face.box.height = 4;
    o.fusion_mode = mode;
    o.crop_scale = 2.3f;
    return o;
  }

  // A fusion that paints a 2 × 2 rectangle at (1, 1) and counts its calls; weights 0.5 when asked.
  ReplaceOpFusion counting_fusion(bool with_alpha = true) {
    ReplaceOpFusion f;
    f.fuse = [this, with_alpha](const std::string&, const Rgb8Image& base, const Rgb8Image&, const DetectedFace&,
                                const OgpReplaceOp& o) -> std::expected<FusedFaceResult, EngineError> {
      // Counted before the check below, so a refused op counts as a call too.
      ++fuse_calls_;
      if (o.fusion_mode == 2 && !o.expression_controls) {
        return std::unexpected(EngineError{"表情编辑缺少 expression_controls", {}});
      }
      // The result is at most 6 × 6 whatever the base, and the base's pixels are never read, which
      // lets a test pass a huge base without any.
      const uint32_t w = std::min<uint32_t>(base.width, 6), h = std::min<uint32_t>(base.height, 6);
      FusedFaceResult r{testing::numbered_rgb8(w, h), PasteRoi{1, 1, 2, 2}, std::nullopt};
      if (with_alpha) r.alpha = RoiMask{2, 2, std::vector<float>(12, 1.0f)};
      return r;
    };
    f.weights = [this](const OgpReplaceOp&, const DetectedFace&, const Rgb8Image&, const std::string&,
                       PasteRoi roi) -> std::expected<RoiMask, EngineError> {
      ++weight_calls_;
      // Half weights, unlike the 1.0 that fuse gives, show which of the two functions a layer's
      // weights came from.
      return RoiMask{roi.width, roi.height, std::vector<float>(size_t{roi.width} * roi.height * 3, 0.5f)};
    };
    return f;
  }

  std::expected<FusedFaceLayer, EngineError> apply(const OgpReplaceOp& o, const Rgb8Image& base, bool use_cache,
                                                   const ReplaceOpFusion& fusion) const {
    // The file key is made up and the base path need not exist. Tests that rebuild a key must use
    // the same path and FileKey{10, 20}.
    return apply_replace_op(o, ReplaceOpInput{base, base_path_, 1.0f, 1.0f, FileKey{10, 20}, use_cache}, fusion);
  }

  // The lock is held just for this expression, so a following call can take it again.
  size_t cached() const { return layer_cache().lock()->size(); }

  testing::TempFolder folder_;
  std::string donor_path_;
  std::string base_path_ = "/photos/base.jpg";
  Rgb8Image base_ = testing::numbered_rgb8(8, 8);
  int fuse_calls_ = 0;
  int weight_calls_ = 0;
};

TEST_F(ReplaceLayerTest, CutsTheRectangleOfTheFusedPhoto) {
  const auto layer = apply(op(), base_, false, counting_fusion());
  ASSERT_TRUE(layer.has_value()) << layer.error().message;
  const Rgb8Image fused = testing::numbered_rgb8(6, 6);
  ASSERT_EQ(layer->patch.pixels.size(), 12u);
  for (uint32_t row = 0; row < 2; ++row) {
    for (uint32_t b = 0; b < 6; ++b) {
      // The rectangle starts at (1, 1) of a photo 6 wide, so the patch's first byte is byte (1 × 6
      // + 1) × 3 = 21 of the fused one. A patch row is 2 pixels, or 6 bytes.
      EXPECT_EQ(layer->patch.pixels[row * 6 + b], fused.pixels[((row + 1) * 6 + 1) * 3 + b]);
    }
  }
  EXPECT_EQ(layer->roi, (PasteRoi{1, 1, 2, 2}));
}

// A failed op must leave nothing behind, or a later preview with the same key would be served from
// it.
TEST_F(ReplaceLayerTest, ExpressionEditWithoutControlsFailsBeforeAnyInsert) {
  const auto layer = apply(op(2), base_, true, counting_fusion());
  ASSERT_FALSE(layer.has_value());
  EXPECT_EQ(layer.error().message, "表情编辑缺少 expression_controls");
  EXPECT_EQ(cached(), 0u);
}

TEST_F(ReplaceLayerTest, SecondIdenticalPreviewOpHitsAndLogsItsKey) {
  testing::LogCapture log;
  const auto fusion = counting_fusion();
  const auto first = apply(op(), base_, true, fusion);
  const auto second = apply(op(), base_, true, fusion);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(fuse_calls_, 1);
  EXPECT_EQ(second->patch.pixels, first->patch.pixels);
  EXPECT_EQ(second->alpha.values, first->alpha.values);
  EXPECT_EQ(second->roi, first->roi);
  // The logged key is the hash as 16 hex digits, rebuilt here from the inputs apply() passes for
  // the 8 × 8 base.
  const std::string key = fmt::format(
      "{:016x}", layer_cache_key(layer_cache_key_text(op(), base_path_, 8, 8, FileKey{10, 20},
                                                      file_mtime_key(donor_path_))));
  EXPECT_TRUE(testing::contains(log, "[ogp] layer_cache hit key=" + key));
}

// Switching the cache off stops storing as well as looking up; otherwise exports would fill it.
TEST_F(ReplaceLayerTest, WithoutUseCacheTheCacheStaysEmpty) {
  const auto fusion = counting_fusion();
  ASSERT_TRUE(apply(op(), base_, false, fusion));
  ASSERT_TRUE(apply(op(), base_, false, fusion));
  EXPECT_EQ(fuse_calls_, 2);
  EXPECT_EQ(cached(), 0u);
}

TEST_F(ReplaceLayerTest, ChangedDonorFileMisses) {
  const auto fusion = counting_fusion();
  ASSERT_TRUE(apply(op(), base_, true, fusion));
  write_donor(48);  // another length
  ASSERT_TRUE(apply(op(), base_, true, fusion));
  // The content and length stay the same here, so this miss comes from the time alone. The time is
  // moved explicitly because two quick writes may share a timestamp.
  fs::last_write_time(donor_path_, fs::last_write_time(donor_path_) + std::chrono::seconds(5));
  ASSERT_TRUE(apply(op(), base_, true, fusion));
  EXPECT_EQ(fuse_calls_, 3);
}

TEST_F(ReplaceLayerTest, BasesUpTo80MegapixelsAreCached) {
  struct Case {
    uint32_t width, height;
    size_t cached;
  };
  // The limit is inclusive: 10000 × 8000 is exactly 80,000,000 and is kept, while one more column
  // makes 80,008,000 and is not. The larger op still succeeds, just uncached.
  for (const Case c : {Case{10'000, 8'000, 1}, Case{10'001, 8'000, 0}}) {
    clear_optimal_group_photo_layer_cache();
    // Only the size is read: the fusion double paints a 6 × 6 photo.
    const Rgb8Image large{c.width, c.height, {}};
    ASSERT_TRUE(apply(op(), large, true, counting_fusion()));
    EXPECT_EQ(cached(), c.cached) << c.width << "x" << c.height;
  }
  EXPECT_EQ(kLayerCacheMaxPixels, 80'000'000u);
}

TEST_F(ReplaceLayerTest, ClearingTheCachesMakesEveryOpMissOnce) {
  const auto fusion = counting_fusion();
  OgpReplaceOp other = op();
  // One differing setting is enough for a second key, so two entries exist before the clearing.
  other.face_sharpen_amount = 0.5f;
  for (const auto& o : {op(), other}) ASSERT_TRUE(apply(o, base_, true, fusion));
  ASSERT_TRUE(ogp_preview_batch_slot().store({1, 2, 3}));
  clear_optimal_group_photo_layer_cache();
  // Clearing the layer cache empties the preview batch slot too.
  EXPECT_FALSE(ogp_preview_batch_slot().take().has_value());
  // The first round misses for both ops and the second hits for both, so two calls from before and
  // two from here make 4.
  for (int round = 0; round < 2; ++round) {
    for (const auto& o : {op(), other}) ASSERT_TRUE(apply(o, base_, true, fusion));
  }
  EXPECT_EQ(fuse_calls_, 4);
}

TEST_F(ReplaceLayerTest, WeightsAreBuiltWhenTheFusionGivesNoneAndCachedOnlyWhenTheyFollowTheKey) {
  struct Case {
    bool follow_key;
    int weight_calls;
  };
  // The fused patch is cached either way, hence one fuse call. Weights that do not follow the key
  // may differ between equal keys, so they are built anew for each preview.
  for (const Case c : {Case{false, 2}, Case{true, 1}}) {
    clear_optimal_group_photo_layer_cache();
    fuse_calls_ = weight_calls_ = 0;
    ReplaceOpFusion fusion = counting_fusion(false);
    fusion.weights_follow_key = c.follow_key;
    for (int round = 0; round < 2; ++round) {
      const auto layer = apply(op(1), base_, true, fusion);
      ASSERT_TRUE(layer);
      EXPECT_EQ(layer->alpha.values, std::vector<float>(12, 0.5f));
    }
    EXPECT_EQ(fuse_calls_, 1) << c.follow_key;
    EXPECT_EQ(weight_calls_, c.weight_calls) << c.follow_key;
    const auto entry = layer_cache().lock()->get(
        layer_cache_key(layer_cache_key_text(op(1), base_path_, 8, 8, FileKey{10, 20}, file_mtime_key(donor_path_))));
    ASSERT_TRUE(entry.has_value());
    // Built weights go to built_alpha and leave alpha empty, so an entry still shows that the
    // fusion itself gave none.
    EXPECT_FALSE(entry->alpha.has_value()) << c.follow_key;
    EXPECT_EQ(entry->built_alpha.has_value(), c.follow_key);
  }
}

// The engine's fusion builds the weights of a landmark-fused layer (it gives none) once and keeps them with
// the cached layer; a later preview hit takes both from the cache.
TEST_F(ReplaceLayerTest, TheEngineFusionKeepsTheWeightsItBuildsWithTheCachedLayer) {
  const Rgb8Image photo = testing::lp_face_photo(400, 400, 200, 200, 1);
  const std::string path = folder_.write("face.jpg", testing::encode_jpeg(photo, 0, 95));
  const OgpReplaceOp face = testing::lp_self_direct_replace(path, testing::lp_drawn_face(200, 200, 1));
  ReplaceOpFusion fusion = replace_op_fusion();
  int built = 0;
  // The capture copies the engine's function before the assignment replaces it, so the wrapper
  // calls the original and not itself.
  fusion.weights = [&built, engine_weights = fusion.weights](auto&&... arguments) {
    ++built;
    return engine_weights(arguments...);
  };
  const ReplaceOpInput input{photo, path, 1.0f, 1.0f, file_mtime_key(path), true};
  const auto first = apply_replace_op(face, input, fusion);
  const auto second = apply_replace_op(face, input, fusion);
  ASSERT_TRUE(first && second) << (first ? second.error().message : first.error().message);
  EXPECT_TRUE(replace_op_fusion().weights_follow_key);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(second->alpha.values, first->alpha.values);
  EXPECT_EQ(second->patch.pixels, first->patch.pixels);
  // The photo is both base and donor here, so its file key appears twice.
  const auto entry = layer_cache().lock()->get(
      layer_cache_key(layer_cache_key_text(face, path, 400, 400, file_mtime_key(path), file_mtime_key(path))));
  ASSERT_TRUE(entry.has_value());
  EXPECT_FALSE(entry->alpha.has_value());
  ASSERT_TRUE(entry->built_alpha.has_value());
  EXPECT_EQ(entry->built_alpha->values, first->alpha.values);
}

TEST_F(ReplaceLayerTest, AnOpFusedOntoAnotherUnderlayMisses) {
  const auto fusion = counting_fusion();
  const auto on = [&](std::optional<uint64_t> underlay) {
    ReplaceOpInput input{base_, base_path_, 1.0f, 1.0f, FileKey{10, 20}, true};
    input.underlay_key = underlay;
    return apply_replace_op(op(), input, fusion).has_value();
  };
  // The first three underlays are new and miss; the repeated 1 and the bare photo hit. A fusion
  // blends into what lies beneath it, so a layer belongs to one underlay, and a new one adds an
  // entry without displacing the others.
  for (const auto underlay : {std::optional<uint64_t>{}, std::optional<uint64_t>{1}, std::optional<uint64_t>{2},
                              std::optional<uint64_t>{1}, std::optional<uint64_t>{}}) {
    ASSERT_TRUE(on(underlay));
  }
  EXPECT_EQ(fuse_calls_, 3) << "the bare photo and two canvases, each fused once";
  EXPECT_EQ(cached(), 3u);
}

TEST_F(ReplaceLayerTest, WeightsThatFollowTheKeyAreKeptForTheNextPreviewHit) {
  struct Case {
    bool follow_key, use_cache;
    int weight_calls;
  };
  // Both conditions are needed to save the second build: with the cache off there is nowhere to
  // keep the weights, even if they follow the key.
  for (const Case c : {Case{true, true, 1}, Case{true, false, 2}, Case{false, true, 2}}) {
    clear_optimal_group_photo_layer_cache();
    weight_calls_ = 0;
    ReplaceOpFusion fusion = counting_fusion(false);
    fusion.weights_follow_key = c.follow_key;
    for (int round = 0; round < 2; ++round) {
      const auto layer = apply(op(1), base_, c.use_cache, fusion);
      ASSERT_TRUE(layer) << layer.error().message;
      EXPECT_EQ(layer->alpha.values, std::vector<float>(12, 0.5f));
      EXPECT_EQ(layer->roi, (PasteRoi{1, 1, 2, 2}));
    }
    EXPECT_EQ(weight_calls_, c.weight_calls) << c.follow_key << c.use_cache;
    // With the cache off there is no entry to inspect.
    if (!c.use_cache) continue;
    // The fusion's own weights stay as it returned them: absent.
    const auto entry = layer_cache().lock()->get(
        layer_cache_key(layer_cache_key_text(op(1), base_path_, 8, 8, FileKey{10, 20}, file_mtime_key(donor_path_))));
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->alpha.has_value());
    EXPECT_EQ(entry->built_alpha.has_value(), c.follow_key);
  }
}

TEST_F(ReplaceLayerTest, RectangleOutsideTheFusedPhotoFails) {
  ReplaceOpFusion fusion = counting_fusion();
  fusion.fuse = [](const std::string&, const Rgb8Image&, const Rgb8Image&, const DetectedFace&,
                   const OgpReplaceOp&) -> std::expected<FusedFaceResult, EngineError> {
    // Columns 2 to 4 reach past a width of 4, while rows 1 and 2 fit the height of 3, so the width
    // alone must be enough to refuse the cut.
    return FusedFaceResult{testing::numbered_rgb8(4, 3), PasteRoi{2, 1, 3, 2}, std::nullopt};
  };
  const auto layer = apply(op(), base_, true, fusion);
  ASSERT_FALSE(layer);
  EXPECT_EQ(layer.error().message, "融合层裁剪越界: 图=4x3 ROI=(2,1 3x2)");
  EXPECT_EQ(cached(), 0u);
}

TEST_F(ReplaceLayerTest, PoisonedCacheFailsPreviewsAndIsSkippedByClearing) {
  try {
    // The guard is destroyed while the exception unwinds, and that is what marks the lock as
    // poisoned.
    auto guard = layer_cache().lock();
    throw std::runtime_error("failed inside");
  } catch (const std::runtime_error&) {
  }
  clear_optimal_group_photo_layer_cache();
  const auto fusion = counting_fusion();
  const auto preview = apply(op(), base_, true, fusion);
  ASSERT_FALSE(preview);
  EXPECT_EQ(preview.error().message, "ogp layer cache lock: poisoned lock: another task failed inside");
  // An op without the cache never needs the lock, so exports keep working while previews fail.
  EXPECT_TRUE(apply(op(), base_, false, fusion));
  // The cache is shared by the process and clearing skips a poisoned one, so SetUp could not
  // repair it for the tests that follow.
  layer_cache().clear_poison();
}

TEST(LayerCacheKey, PrintsSeventeenFieldsAndHashesThemWithATerminator) {
  OgpReplaceOp o;
  o.donor_image_path = "/d.jpg";
  o.fusion_mode = 2;
  o.replace_eyes_only = true;
  o.expression_weight = 0.25f;
  o.crop_scale = 2.3f;
  o.expression_controls = bridge::OgpExpressionControls{};
  o.expression_controls->crop_factor = 1.5f;
  // Neither face is set on the op, so both face fields print the same text.
  const std::string text = layer_cache_key_text(o, "/b.jpg", 30, 20, FileKey{5, 7}, FileKey{0, 0});
  const std::string face = lp_landmark_cache_key(o.target_face);
  EXPECT_EQ(text, fmt::format("/b.jpg|30x20|(5, 7)|(0, 0)|/d.jpg|{0}|{0}|2|1|0|0.250000|0.000000|0.000000|0.000000|"
                              "2.3000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|0.000|"
                              "0.000|1.500",
                              face));
  SipHash13 hash;
  // The hash covers the text's bytes followed by one 0xFF, so hashing the bare text gives another
  // key.
  const std::vector<uint8_t> terminated{'a', 'b', 0xFF};
  hash.update(terminated);
  EXPECT_EQ(layer_cache_key("ab"), hash.finish());
  // At three decimals 1.5004 prints as 1.500, so settings that differ by less than the printed
  // precision share a layer on purpose. Changing the number of decimals changes which ops count as
  // equal.
  o.expression_controls->crop_factor = 1.5004f;  // agrees to the printed decimals
  EXPECT_EQ(layer_cache_key_text(o, "/b.jpg", 30, 20, FileKey{5, 7}, FileKey{0, 0}), text);
  // An underlay key is appended as a further field of 16 hex digits. Without one nothing is added,
  // so layers on the bare photo keep the plain text.
  EXPECT_EQ(layer_cache_key_text(o, "/b.jpg", 30, 20, FileKey{5, 7}, FileKey{0, 0}, 0xab), text + "|00000000000000ab");
}

TEST(UnderlayContentKey, NamesTheSizeAndEveryPixel) {
  const Rgb8Image image = testing::numbered_rgb8(4, 3);
  Rgb8Image one_changed = image;
  // The last byte is changed, so a hash that stopped short of the end would be caught.
  ++one_changed.pixels.back();
  const Rgb8Image turned{3, 4, image.pixels};  // the same bytes in another shape
  const uint64_t key = underlay_content_key(image);
  // Built separately from the first image, so equality must come from the content and not from the
  // object.
  EXPECT_EQ(underlay_content_key(testing::numbered_rgb8(4, 3)), key);
  EXPECT_NE(underlay_content_key(one_changed), key);
  // 4 × 3 and 3 × 4 hold the same 36 bytes, so the sizes themselves must enter the hash.
  EXPECT_NE(underlay_content_key(turned), key);
}

}  // namespace
}  // namespace engine
