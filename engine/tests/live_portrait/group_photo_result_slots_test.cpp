/*
 * Checks the three process-wide slots that hand a finished job's result to a later take: preview
 * bytes, export text and packed export bytes. store_job_outcome puts a value, or a marker with the
 * error text, into a slot and replies to the job; a take returns the content and empties the slot.
 * As the slots outlive each test, a test has to take what it stored and clear any poison it set,
 * or later tests would see it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_portrait/group_photo_result_slots.h"

namespace engine {
namespace {

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(GroupPhotoResultSlots, TakeTwiceAfterOneStore) {
  // The marker is passed on success too, but leaves no trace in the stored bytes: the take gives
  // back exactly 1, 2, 3.
  ASSERT_TRUE(store_job_outcome(ogp_export_batch_packed_slot(), std::vector<uint8_t>{1, 2, 3}, kOgpPreviewErrorMarker));
  EXPECT_EQ(take_optimal_group_photo_export_batch_packed_result(), (std::vector<uint8_t>{1, 2, 3}));
  auto second = take_optimal_group_photo_export_batch_packed_result();
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message, "no export batch packed result available");
}

TEST(GroupPhotoResultSlots, EmptySlotTexts) {
  // Relies on the slots being empty at this point, so the tests that store into them must also
  // take.
  auto preview = take_optimal_group_photo_preview_batch_result();
  ASSERT_FALSE(preview.has_value());
  EXPECT_EQ(preview.error().message, "no preview batch result available");
  auto text = take_optimal_group_photo_export_batch_result();
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().message, "no export batch result available");
}

TEST(GroupPhotoResultSlots, FailedJobLeavesTheMarkerFormAndRepliesWithItsError) {
  // A failed job still fills the slot. The job's caller gets the error at once, and whoever takes
  // later finds it as ordinary content.
  auto reply = store_job_outcome(ogp_preview_batch_slot(), std::unexpected(EngineError{"合成失败", {}}),
                                 kOgpPreviewErrorMarker);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().message, "合成失败");
  const auto taken = take_optimal_group_photo_preview_batch_result();
  // The take itself succeeds, so a reader must look for the marker at the start to tell a failure
  // from a result.
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(*taken, bytes_of("__vx_ogp_preview_error__\n合成失败"));
  // The length of the prefix before the message: 24 characters of marker and one newline. A reader
  // that cuts the prefix off by length depends on it.
  EXPECT_EQ(bytes_of(kOgpPreviewErrorMarker).size() + 1, 25u);

  EXPECT_FALSE(store_job_outcome(ogp_export_batch_slot(), std::unexpected(EngineError{"disk full", {}}),
                                 kOgpExportErrorMarker));
  EXPECT_EQ(take_optimal_group_photo_export_batch_result(), "__vx_ogp_export_error__\ndisk full");
  EXPECT_EQ(kOgpExportErrorMarker.size() + 1, 24u);
}

TEST(GroupPhotoResultSlots, LaterStoreReplacesAnUntakenResult) {
  ASSERT_TRUE(store_job_outcome(ogp_export_batch_slot(), std::string("/a.psd"), kOgpExportErrorMarker));
  // A slot holds one value and is no queue: the second store succeeds without complaint and the
  // first path is lost.
  ASSERT_TRUE(store_job_outcome(ogp_export_batch_slot(), std::string("/b.psd"), kOgpExportErrorMarker));
  EXPECT_EQ(take_optimal_group_photo_export_batch_result(), "/b.psd");
}

// Exactly one of the two slot pointers is set in a row and picks the branch below. An empty
// store_lock_text leaves the slot's own wording in place; a given one changes the store's error
// but not the take's.
struct PoisonCase {
  const char* name;
  OgpBytesSlot* bytes_slot;
  OgpTextSlot* text_slot;
  std::string_view store_lock_text;
  const char* store_error;
  const char* take_error;
};

TEST(GroupPhotoResultSlots, PoisonedSlotsReplyWithTheirLockErrors) {
  for (const auto& c : {
           PoisonCase{"preview", &ogp_preview_batch_slot(), nullptr, {},
                      "preview batch lock failed: poisoned lock: another task failed inside",
                      "preview batch lock failed: poisoned lock: another task failed inside"},
           PoisonCase{"export", nullptr, &ogp_export_batch_slot(), {},
                      "ogp export batch lock failed: poisoned lock: another task failed inside",
                      "ogp export batch lock failed: poisoned lock: another task failed inside"},
           PoisonCase{"packed", &ogp_export_batch_packed_slot(), nullptr, {},
                      "ogp export batch packed lock failed: poisoned lock: another task failed inside",
                      "ogp export batch packed lock failed: poisoned lock: another task failed inside"},
           PoisonCase{"packed, stored by the timeline export", &ogp_export_batch_packed_slot(), nullptr,
                      kExportBatchPackedStoreLockError,
                      "export batch packed lock failed: poisoned lock: another task failed inside",
                      "ogp export batch packed lock failed: poisoned lock: another task failed inside"},
       }) {
    SCOPED_TRACE(c.name);
    std::expected<void, EngineError> stored;
    std::string take_error;
    if (c.bytes_slot != nullptr) {
      c.bytes_slot->poison_for_test();
      // A failing job's own error is dropped as well: the lock error is the reply.
      stored = store_job_outcome(*c.bytes_slot, std::unexpected(EngineError{"own", {}}), kOgpPreviewErrorMarker,
                                 c.store_lock_text);
      auto taken = c.bytes_slot->take();
      ASSERT_FALSE(taken.has_value());
      take_error = taken.error().message;
      // The slot is shared by the whole process and the packed one appears in two rows, so the
      // poison has to be lifted before the next use.
      c.bytes_slot->cell().clear_poison();
    } else {
      c.text_slot->poison_for_test();
      stored = store_job_outcome(*c.text_slot, std::string("x"), kOgpExportErrorMarker, c.store_lock_text);
      auto taken = c.text_slot->take();
      ASSERT_FALSE(taken.has_value());
      take_error = taken.error().message;
      c.text_slot->cell().clear_poison();
    }
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error().message, c.store_error);
    EXPECT_EQ(take_error, c.take_error);
  }
}

}  // namespace
}  // namespace engine
