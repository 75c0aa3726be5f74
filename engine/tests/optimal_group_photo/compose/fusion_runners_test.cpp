#include "optimal_group_photo/compose/fusion_runners.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "optimal_group_photo/compose/clear_compose_caches.h"
#include "optimal_group_photo/compose/square_painting_fusion.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"

namespace engine {
namespace {

TEST(FusionWorkers, BudgetsByPixelCount) {
  struct Case {
    uint64_t pixels;
    uint32_t workers;
  };
  for (const Case c : {Case{6000ull * 4000, 0}, Case{80'000'000, 0}, Case{80'000'001, 2}, Case{12000ull * 8000, 2},
                       Case{150'000'000, 2}, Case{150'000'001, 1}, Case{15000ull * 12000, 1}}) {
    EXPECT_EQ(fusion_workers_for(c.pixels), c.workers) << c.pixels;
  }
  const FusionBudgetLimits defaults;
  EXPECT_EQ(defaults.shared_pool_max_pixels, 80'000'000u);
  EXPECT_EQ(defaults.two_threads_max_pixels, 150'000'000u);
}

TEST(ImageScaleOverPhoto, PairOnlyWhenBothSidesGiveAFinitePositiveQuotient) {
  const struct {
    const char* name;
    uint32_t photo_width, photo_height;
    std::optional<std::pair<float, float>> pair;
  } cases[] = {
      {"half size", 32, 16, std::pair{0.5f, 0.5f}},
      {"photo width 0", 0, 16, std::nullopt},
      {"photo height 0", 32, 0, std::nullopt},
  };
  const Rgb8Image image = testing::solid_rgb8(16, 8, 0, 0, 0);
  for (const auto& c : cases) {
    EXPECT_EQ(image_scale_over_photo(image, ImageDimensions{c.photo_width, c.photo_height}), c.pair) << c.name;
  }
  EXPECT_EQ(image_scale_over_photo(Rgb8Image{}, ImageDimensions{32, 16}), std::nullopt) << "an empty image";
}

// The fusion paints each op's square (square_painting_fusion).
class FusionRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_optimal_group_photo_layer_cache();
    donor_path_ = folder_.write("donor.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 9, 9, 9), 0, 90));
    fusion_ = testing::square_painting_fusion();
  }

  std::vector<OgpReplaceOp> ops(size_t count) const {
    std::vector<OgpReplaceOp> out(count);
    for (size_t k = 0; k < count; ++k) {
      out[k].donor_image_path = donor_path_;
      out[k].expression_weight = float(k);
    }
    return out;
  }

  std::expected<Rgb8Image, EngineError> preview(std::span<const OgpReplaceOp> batch, FusionBudgetLimits limits,
                                                size_t done = 0, size_t total = 0) {
    return fuse_preview(FusePreviewRequest{image_, batch, base_path_, 0, std::pair{1.0f, 1.0f}, done, total,
                                           [this](const std::string& text, float fraction) {
                                             const std::lock_guard lock(mutex_);
                                             progress_.emplace_back(text, fraction);
                                           },
                                           limits},
                        fusion_);
  }

  testing::TempFolder folder_;
  std::string donor_path_;
  std::string base_path_ = "/photos/base.jpg";
  Rgb8Image image_ = testing::solid_rgb8(16, 8, 0, 0, 0);
  ReplaceOpFusion fusion_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, float>> progress_;
};

// Pixel counts of the 16 × 8 image that put it in each budget.
const std::vector<std::pair<FusionBudgetLimits, std::string>> kRunnerBudgets{
    {FusionBudgetLimits{}, "全并行融合"},
    {FusionBudgetLimits{100, 1000}, "限 2 线程融合"},
    {FusionBudgetLimits{50, 100}, "逐脸串行融合"},
};

TEST_F(FusionRunnerTest, LaterOpsLieOnTopWhereRegionsOverlapInEveryBudget) {
  for (const auto& [limits, stage] : kRunnerBudgets) {
    testing::LogCapture log;
    const auto batch = ops(3);
    const auto out = preview(batch, limits);
    ASSERT_TRUE(out) << out.error().message;
    // Squares at x 0..3, 2..5, 4..7: each later one covers the overlap.
    const auto at = [&](uint32_t x) { return out->pixels[size_t{x} * 3]; };
    EXPECT_EQ(at(1), 10) << stage;
    EXPECT_EQ(at(3), 20) << stage;
    EXPECT_EQ(at(5), 30) << stage;
    EXPECT_EQ(at(8), 0) << stage;
    EXPECT_TRUE(testing::contains(log, stage)) << stage;
  }
}

TEST_F(FusionRunnerTest, PreviewNumbersFacesAfterThoseDoneEarlier) {
  for (const auto& [limits, stage] : kRunnerBudgets) {
    progress_.clear();
    const auto batch = ops(3);
    ASSERT_TRUE(preview(batch, limits, 2, 5));
    std::sort(progress_.begin(), progress_.end());
    const std::vector<std::pair<std::string, float>> want{{"正在处理第3/5个人脸", 0.05f + 0.8f / 3},
                                                          {"正在处理第4/5个人脸", 0.05f + 0.8f * 2 / 3},
                                                          {"正在处理第5/5个人脸", 0.85f}};
    ASSERT_EQ(progress_.size(), want.size()) << stage;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(progress_[i].first, want[i].first) << stage;
      EXPECT_NEAR(progress_[i].second, want[i].second, 1e-6f) << stage;
    }
  }
}

TEST_F(FusionRunnerTest, AFailingOpReturnsItsError) {
  for (const auto& [limits, stage] : kRunnerBudgets) {
    auto batch = ops(3);
    batch[1].face_sharpen_amount = -1;
    const auto out = preview(batch, limits);
    ASSERT_FALSE(out) << stage;
    EXPECT_EQ(out.error().message, "op failed");
  }
}

TEST_F(FusionRunnerTest, ExportScalesFullSizeFacesOntoASmallerCanvasAndReportsDone) {
  const std::string base = folder_.write("base.jpg", testing::encode_jpeg(testing::solid_rgb8(32, 16, 0, 0, 0), 0, 90));
  DetectedFace seen;
  fusion_.fuse = [&seen](const std::string&, const Rgb8Image& b, const Rgb8Image&, const DetectedFace& target,
                         const OgpReplaceOp&) -> std::expected<FusedFaceResult, EngineError> {
    seen = target;
    return FusedFaceResult{b, PasteRoi{0, 0, 1, 1}, RoiMask{1, 1, {1, 1, 1}}};
  };
  auto batch = ops(1);
  batch[0].target_face.box = {8, 4, 16, 8};
  std::vector<float> fractions;
  const auto out = fuse_export(
      FuseExportRequest{image_, batch, base, [&](const std::string& text, float f) {
                          EXPECT_EQ(text, "");
                          fractions.push_back(f);
                        },
                        FusionBudgetLimits{}},
      fusion_);
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(seen.box.x, 4);
  EXPECT_EQ(seen.box.width, 8);
  EXPECT_EQ(seen.box.y, 2);
  ASSERT_EQ(fractions.size(), 2u);
  EXPECT_NEAR(fractions[0], 0.87f, 1e-6f);
  EXPECT_NEAR(fractions[1], 0.91f, 1e-6f);
}

}  // namespace
}  // namespace engine
