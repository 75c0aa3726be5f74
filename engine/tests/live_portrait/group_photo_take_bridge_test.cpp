/*
 * Runs the three take functions through the bridge by function id, as an outside caller would, and
 * decodes their replies. The slots are filled directly with store_job_outcome, read once for their
 * content and then once more for the failure text of an empty slot. The second round therefore
 * depends on the first having emptied all three.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/function_ids.h"
#include "live_portrait/group_photo_result_slots.h"
#include "support/bridge_call.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::FunctionId;

// The first byte of a reply tells success from failure; after this value comes the error text.
constexpr uint8_t kTakeFailure = 1;

class GroupPhotoTakeBridge : public ::testing::Test {
 protected:
  // The port has to be in place before the first bridge call, since replies are collected through
  // it.
  void SetUp() override { engine::testing::RecordingPort::instance().install(); }
};

TEST_F(GroupPhotoTakeBridge, EachTakeRepliesWithItsSlotThenWithItsEmptyText) {
  // All three slots are filled before the first take, each with different content, so an id wired
  // to the wrong slot gives a visibly wrong reply.
  ASSERT_TRUE(store_job_outcome(ogp_export_batch_packed_slot(), std::vector<uint8_t>{8, 0, 0}, kOgpPreviewErrorMarker));
  ASSERT_TRUE(store_job_outcome(ogp_preview_batch_slot(), std::vector<uint8_t>{1, 2}, kOgpPreviewErrorMarker));
  ASSERT_TRUE(store_job_outcome(ogp_export_batch_slot(), std::string("/out/pack"), kOgpExportErrorMarker));

  EXPECT_EQ(engine::testing::result_of<std::vector<uint8_t>>(
                engine::testing::call(FunctionId::take_optimal_group_photo_export_batch_packed_result)),
            (std::vector<uint8_t>{8, 0, 0}));
  EXPECT_EQ(engine::testing::result_of<std::vector<uint8_t>>(
                engine::testing::call(FunctionId::take_optimal_group_photo_preview_batch_result)),
            (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(engine::testing::result_of<std::string>(
                engine::testing::call(FunctionId::take_optimal_group_photo_export_batch_result)),
            "/out/pack");

  for (const auto& [id, text] : {
           // std::pair deduces const char* from each literal, so texts of different lengths still
           // share one type in the list.
           std::pair{FunctionId::take_optimal_group_photo_export_batch_packed_result,
                     "no export batch packed result available"},
           std::pair{FunctionId::take_optimal_group_photo_preview_batch_result, "no preview batch result available"},
           std::pair{FunctionId::take_optimal_group_photo_export_batch_result, "no export batch result available"},
       }) {
    SCOPED_TRACE(text);
    const engine::testing::Bytes reply = engine::testing::call(id);
    EXPECT_EQ(reply.at(0), kTakeFailure);
    EXPECT_EQ(engine::testing::text_of(reply), text);
  }
}

}  // namespace
}  // namespace engine
