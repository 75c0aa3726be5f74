#include "optimal_group_photo/compose/batch_fusion_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "image/image_dimensions.h"
#include "live_portrait/group_photo_result_slots.h"
#include "live_portrait/packed_rgba.h"
#include "optimal_group_photo/compose/clear_compose_caches.h"
#include "optimal_group_photo/compose/square_painting_fusion.h"
#include "optimal_group_photo/preview_base.h"
#include "bridge/bridge_reader.h"
#include "support/image_fixtures.h"
#include "support/log_capture.h"
#include "support/lp_test_faces.h"
#include "support/recording_port.h"

namespace engine {
namespace {

std::string held_text(std::expected<std::vector<uint8_t>, EngineError> held) {
  return held ? std::string(held->begin(), held->end()) : "(" + held.error().message + ")";
}

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BatchFusionJobs, EmptyOpsFailFirstAndSlotMembersLeaveTheirMarker) {
  const std::vector<OgpReplaceOp> none;
  const ProgressSinkOf<bridge::ClusterProgress> unread(0);
  const std::string missing = "/missing/base.jpg";
  const std::string empty = "ops is empty";

  const auto exported = export_batch_with_progress(missing, none, "/missing/out.jpg", 0, 90, unread);
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message, empty);
  EXPECT_EQ(ogp_export_batch_slot().take().value_or("(empty)"), "__vx_ogp_export_error__\nops is empty");

  const std::string preview_marker = "__vx_ogp_preview_error__\nops is empty";
  const struct {
    const char* name;
    std::function<std::expected<void, EngineError>()> run;
    OgpBytesSlot& slot;
  } byte_members[] = {
      {"packed export", [&] { return export_batch_packed_with_progress(missing, none, unread); },
       ogp_export_batch_packed_slot()},
      {"packed export from a buffer", [&] { return export_batch_from_packed_with_progress({}, missing, none, unread); },
       ogp_export_batch_packed_slot()},
      {"preview", [&] { return preview_batch_with_progress(missing, none, unread); }, ogp_preview_batch_slot()},
      {"preview from a buffer", [&] { return preview_batch_from_packed_with_progress({}, missing, none, unread); },
       ogp_preview_batch_slot()},
  };
  for (const auto& member : byte_members) {
    const auto reply = member.run();
    ASSERT_FALSE(reply) << member.name;
    EXPECT_EQ(reply.error().message, empty) << member.name;
    EXPECT_EQ(held_text(member.slot.take()), preview_marker) << member.name;
  }
  const auto direct = export_apply_ops_to_jpeg(missing, none, "/missing/out.jpg", 0, 90);
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().message, empty);
  const auto preview = preview_apply_ops_to_packed(missing, none);
  ASSERT_FALSE(preview);
  EXPECT_EQ(preview.error().message, empty);
}

TEST(BatchFusionJobs, ASecondPreviewReplacesTheFirstInTheSlot) {
  const ProgressSinkOf<bridge::ClusterProgress> unread(0);
  ASSERT_FALSE(preview_batch_with_progress("/missing/a.jpg", {}, unread));
  ASSERT_FALSE(preview_batch_with_progress("/missing/b.jpg", {OgpReplaceOp{}}, unread));
  const std::string held = held_text(ogp_preview_batch_slot().take());
  EXPECT_TRUE(held.starts_with("__vx_ogp_preview_error__\n")) << held;
  EXPECT_EQ(held.find("ops is empty"), std::string::npos) << held;
  EXPECT_EQ(held_text(ogp_preview_batch_slot().take()), "(no preview batch result available)");
}

// The fusion paints each op's square (square_painting_fusion) and records the target box it was given.
class BatchFusionJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_optimal_group_photo_layer_cache();
    clear_preview_base_cache();
    donor_path_ = folder_.write("donor.jpg", testing::encode_jpeg(testing::solid_rgb8(8, 8, 9, 9, 9), 0, 90));
    base_path_ = folder_.write("base.jpg", testing::encode_jpeg(testing::solid_rgb8(32, 16, 0, 0, 0), 0, 100));
    fusion_ = testing::square_painting_fusion([this](const DetectedFace& target) {
      const std::lock_guard lock(mutex_);
      target_boxes_.push_back(target.box);
    });
  }

  std::vector<OgpReplaceOp> ops(size_t count) const {
    std::vector<OgpReplaceOp> out(count);
    for (size_t k = 0; k < count; ++k) {
      out[k].donor_image_path = donor_path_;
      out[k].expression_weight = float(k);
      out[k].target_face.box = {8, 4, 8, 8};
    }
    return out;
  }

  BatchFusionJob job(std::span<const OgpReplaceOp> batch) {
    return BatchFusionJob{base_path_, batch,
                          [this](double fraction, std::string_view message) {
                            const std::lock_guard lock(mutex_);
                            reports_.emplace_back(fraction, std::string(message));
                          },
                          fusion_};
  }

  std::vector<double> fractions() {
    std::vector<double> out;
    for (const auto& report : reports_) out.push_back(report.first);
    std::sort(out.begin(), out.end());
    return out;
  }

  testing::TempFolder folder_;
  std::string donor_path_;
  std::string base_path_;
  ReplaceOpFusion fusion_;
  std::mutex mutex_;
  std::vector<std::pair<double, std::string>> reports_;
  std::vector<FaceBox> target_boxes_;
};

void expect_fractions_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << name << " report " << i;
}

TEST_F(BatchFusionJobTest, JpegExportReportsEachFinishedOpThenPastingWritingAndTheEnd) {
  const struct {
    const char* name;
    size_t ops;
    std::vector<double> fractions;
  } cases[] = {
      {"one op", 1, {0.87, 0.91, 0.96, 1.0}},
      {"four ops", 4, {0.2325, 0.445, 0.6575, 0.87, 0.91, 0.96, 1.0}},
  };
  for (const auto& c : cases) {
    reports_.clear();
    const auto batch = ops(c.ops);
    const auto written = export_batch_to_jpeg(job(batch), (folder_.path() / "out.jpg").string(), 0, 90);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, "ok") << c.name;
    expect_fractions_near(fractions(), c.fractions, c.name);
  }
}

TEST_F(BatchFusionJobTest, JpegExportKeepsTheFullSizeAtLongSide0AndClampsTheQuality) {
  const auto batch = ops(1);
  const auto write = [&](const std::string& name, uint32_t quality) {
    const std::string path = (folder_.path() / name).string();
    const auto written = export_batch_to_jpeg(job(batch), path, 0, quality);
    EXPECT_TRUE(written) << name;
    return path;
  };
  const std::string q0 = write("q0.jpg", 0), q1 = write("q1.jpg", 1), q100 = write("q100.jpg", 100),
                    q150 = write("q150.jpg", 150);
  const auto size = read_image_dimensions(q0);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 32u);
  EXPECT_EQ(size->height, 16u);
  EXPECT_EQ(file_bytes(q0), file_bytes(q1));
  EXPECT_EQ(file_bytes(q150), file_bytes(q100));
  EXPECT_NE(file_bytes(q1), file_bytes(q100));
}

TEST_F(BatchFusionJobTest, AFailingOpFailsTheJobBeforeAnythingIsWritten) {
  auto batch = ops(3);
  batch[1].face_sharpen_amount = -1;
  const std::string path = (folder_.path() / "never.jpg").string();
  const auto written = export_batch_to_jpeg(job(batch), path, 0, 90);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "op failed");
  EXPECT_FALSE(std::filesystem::exists(path));
  const auto packed = export_batch_packed(job(batch));
  ASSERT_FALSE(packed);
  EXPECT_EQ(packed.error().message, "op failed");
}

TEST_F(BatchFusionJobTest, PreviewReportsOnceWithTheFaceNumberAndNothingAfterTheLastOp) {
  const auto batch = ops(1);
  const auto packed = preview_batch_packed(job(batch));
  ASSERT_TRUE(packed) << packed.error().message;
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NEAR(reports_[0].first, 0.85, 1e-6);
  EXPECT_EQ(reports_[0].second, "正在处理第1/1个人脸");
  const auto image = unpack_packed_rgba(*packed);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels[0], 10);  // the op's square
  EXPECT_EQ(image->pixels[size_t{20} * 3], 0);
}

TEST_F(BatchFusionJobTest, PackedBasesKeepTheirSizeAndScaleFacesByTheirPhoto) {
  const auto batch = ops(1);
  const std::vector<uint8_t> half = pack_rgba(testing::solid_rgb8(16, 8, 0, 0, 0));
  const auto preview = preview_batch_from_packed(job(batch), half);
  ASSERT_TRUE(preview) << preview.error().message;
  const auto image = unpack_packed_rgba(*preview);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 16u);
  EXPECT_EQ(image->height, 8u);
  const auto exported = export_batch_packed(job(batch), std::span(half));
  ASSERT_TRUE(exported) << exported.error().message;
  ASSERT_EQ(target_boxes_.size(), 2u);
  for (const FaceBox& box : target_boxes_) EXPECT_EQ(box, (FaceBox{4, 2, 4, 4}));  // the photo is 32 × 16
}

TEST_F(BatchFusionJobTest, MalformedPackedBasesFail) {
  const auto batch = ops(1);
  const std::vector<uint8_t> short_of_a_pixel{2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4};
  EXPECT_FALSE(preview_batch_from_packed(job(batch), short_of_a_pixel));
  EXPECT_FALSE(export_batch_packed(job(batch), std::span(short_of_a_pixel)));
  EXPECT_TRUE(target_boxes_.empty());
}

// The progress items that reached the port before its close marker.
std::vector<bridge::ClusterProgress> progress_items_of(int64_t port) {
  std::vector<bridge::ClusterProgress> items;
  for (const auto& message : testing::RecordingPort::instance().received(port)) {
    if (message.bytes.at(0) != 0) break;
    bridge::BridgeReader reader(std::span<const uint8_t>(message.bytes).subspan(1), bridge::Direction::engine_to_app);
    items.push_back(bridge::read<bridge::ClusterProgress>(reader));
  }
  return items;
}

// Stage, count, total, fraction (as float) and message of each item.
void expect_progress_items(const std::vector<bridge::ClusterProgress>& got,
                           const std::vector<bridge::ClusterProgress>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].stage, want[i].stage) << i;
    EXPECT_EQ(got[i].current, want[i].current) << i;
    EXPECT_EQ(got[i].total, want[i].total) << i;
    EXPECT_NEAR(got[i].progress, want[i].progress, 1e-6) << i;
    EXPECT_EQ(got[i].message, want[i].message) << i;
  }
}

// One direct replacement of a drawn face by itself: the landmark fusion needs no model.
class BatchFusionBridgeJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RecordingPort::instance().install();
    clear_optimal_group_photo_layer_cache();
    clear_preview_base_cache();
    photo_ = folder_.write("base.jpg", testing::encode_jpeg(testing::lp_face_photo(400, 400, 200, 200, 1), 0, 95));
    op_.donor_image_path = photo_;
    op_.target_face = testing::lp_drawn_face();
    op_.donor_face = op_.target_face;
    op_.fusion_mode = 1;
    op_.expression_weight = 1;
    op_.face_sharpen_amount = 0.2f;
    op_.crop_scale = 2.3f;
  }

  testing::TempFolder folder_;
  std::string photo_;
  OgpReplaceOp op_;
};

TEST_F(BatchFusionBridgeJobTest, JpegExportPostsCountAndPercentItemsAndLeavesOkForOneTake) {
  const int64_t port = testing::RecordingPort::instance().new_port();
  {
    const ProgressSinkOf<bridge::ClusterProgress> sink(port);
    const auto reply = export_batch_with_progress(photo_, {op_}, (folder_.path() / "out.jpg").string(), 0, 90, sink);
    ASSERT_TRUE(reply) << reply.error().message;
  }
  std::vector<bridge::ClusterProgress> want;
  for (const double fraction : {0.87, 0.91, 0.96, 1.0}) {
    want.push_back({"ogp_export_batch", 1, 1, fraction, ""});
    want.push_back({"ogp_export_batch_percent", uint64_t(std::lround(fraction * 100)), 100, fraction, ""});
  }
  expect_progress_items(progress_items_of(port), want);
  EXPECT_EQ(ogp_export_batch_slot().take().value_or("(empty)"), "ok");
  const auto again = ogp_export_batch_slot().take();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "no export batch result available");
}

TEST_F(BatchFusionBridgeJobTest, PreviewPostsOneFaceReportAndLeavesThePackedPreview) {
  const int64_t port = testing::RecordingPort::instance().new_port();
  {
    const ProgressSinkOf<bridge::ClusterProgress> sink(port);
    const auto reply = preview_batch_with_progress(photo_, {op_}, sink);
    ASSERT_TRUE(reply) << reply.error().message;
  }
  expect_progress_items(progress_items_of(port),
                        {{"ogp_preview_batch", 1, 1, 0.85, "正在处理第1/1个人脸"},
                         {"ogp_preview_batch_percent", 85, 100, 0.85, "正在处理第1/1个人脸"}});
  const auto held = ogp_preview_batch_slot().take();
  ASSERT_TRUE(held);
  const auto image = unpack_packed_rgba(*held);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 400u);
  EXPECT_EQ(image->height, 400u);
}

}  // namespace
}  // namespace engine
