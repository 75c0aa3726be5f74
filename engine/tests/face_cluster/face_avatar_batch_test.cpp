// The face avatar batch: one decode per photo, results in request order, progress per face, failures of a
// face against failures of a photo, the decode budget, and the LAST_FACE_AVATAR_BATCH slot.
#include "face_cluster/face_avatar_batch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

using bridge::FaceAvatarBatchProgress;

// Cuts faces out of a photo made of three coloured bands and reads the colour at the centre of
// each avatar, so a result in the wrong position shows up as the wrong colour. The fixture writes
// the photos to a scratch directory, collects the progress items and captures the log, whose lines
// prove how often a photo was decoded. The batch is driven directly for order, decoding and
// budget, and through a slot for what is stored or kept after a failure. Where the budget is
// checked after a batch, it must be back at zero.
const testing::Rgb kRed{220, 30, 30};
const testing::Rgb kGreen{30, 200, 30};
const testing::Rgb kBlue{30, 30, 220};

// 600 × 400 in three upright bands: red, green, blue, 200 pixels each.
Rgb8Image bands() {
  Rgb8Image image{600, 400, std::vector<uint8_t>(600 * 400 * 3)};
  for (uint32_t y = 0; y < 400; ++y) {
    for (uint32_t x = 0; x < 600; ++x) {
      const testing::Rgb c = x < 200 ? kRed : x < 400 ? kGreen : kBlue;
      // Rows are packed without padding, three bytes to a pixel: pixel (250, 1) starts at byte
      // (600 + 250) × 3 = 2550.
      uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 600 + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return image;
}

// A face in the middle of band 0, 1 or 2.
FaceAvatarRequest face(const std::string& path, int band) {
  FaceAvatarRequest r;
  r.image_path = path;
  // The box is 30 wide, so its middle lies at 200 × band + 100, that is x = 100, 300 or 500,
  // halfway across a band.
  r.x = 200.0f * static_cast<float>(band) + 85.0f;
  r.y = 150;
  r.width = 30;
  r.height = 36;
  return r;
}

class FaceAvatarBatchTest : public ::testing::Test {
 protected:
  // Encodes with 4:4:4 sampling, which keeps the colour channels at full resolution, so the band
  // colours survive well enough for the tolerance of 16 used below.
  std::string photo(const std::string& name) const {
    const std::string path = dir_.path(name);
    testing::write_bytes(path, testing::tj_encode(bands(), kSubsamp444, 95));
    return path;
  }

  // Appends to progress_ without clearing it, so a test that checks the progress items should call
  // this once. GoogleTest builds a new fixture for each test, so nothing carries over between
  // tests.
  std::expected<FaceAvatarBatchResult, EngineError> run(const std::vector<FaceAvatarRequest>& requests,
                                                        DecodeBudget& budget, bool upper_body = false) {
    return cut_face_avatar_batch(requests, upper_body, budget,
                                 [this](const FaceAvatarBatchProgress& item) { progress_.push_back(item); });
  }

  static testing::Rgb centre_of(const std::vector<uint8_t>& jpeg) {
    const auto avatar = testing::tj_decode(jpeg);
    return testing::pixel_at(avatar, avatar.width / 2, avatar.height / 2);
  }

  testing::ScratchDir dir_;
  testing::LogCapture log_;
  std::vector<FaceAvatarBatchProgress> progress_;  // the callback runs under the batch's progress lock
};

TEST_F(FaceAvatarBatchTest, ThreeFacesOfOnePhotoShareOneDecode) {
  const std::string path = photo("bands.jpg");
  DecodeBudget budget;
  const auto results = run({face(path, 0), face(path, 1), face(path, 2)}, budget);
  ASSERT_TRUE(results) << results.error().text();
  ASSERT_EQ(results->size(), 3u);
  EXPECT_TRUE(testing::near_colour(centre_of((*results)[0]), kRed, 16));
  EXPECT_TRUE(testing::near_colour(centre_of((*results)[1]), kGreen, 16));
  EXPECT_TRUE(testing::near_colour(centre_of((*results)[2]), kBlue, 16));
  // Each item is a pair of faces finished and faces in total; it does not say which face was
  // finished.
  EXPECT_EQ(progress_, (std::vector<FaceAvatarBatchProgress>{{1, 3}, {2, 3}, {3, 3}}));

  EXPECT_EQ(log_.lines_containing("[avatar_batch] start items=3 unique_paths=1 upper_body=false").size(), 1u);
  const auto decodes = log_.lines_containing("[avatar_batch] path file=bands.jpg logical=");
  ASSERT_EQ(decodes.size(), 1u);
  // The photo's long side of 600 is below the decode side of 2000, so it is decoded at its own
  // size and not enlarged.
  EXPECT_NE(decodes[0].find("logical=600x400 decode_long_edge=2000 decoded=600x400 faces=3 decode="), std::string::npos)
      << decodes[0];
  EXPECT_EQ(log_.lines_containing("via=batch_crop").size(), 3u);
  EXPECT_EQ(log_.lines_containing("[avatar_batch] path file=bands.jpg crop_ok=3 ").size(), 1u);
  EXPECT_EQ(log_.lines_containing("已释放缓存内存").size(), 1u);
  EXPECT_EQ(log_.lines_containing("[avatar_batch] done items=3 paths=1 total=").size(), 1u);
  EXPECT_EQ(budget.in_use(), 0u);
}

// A box without size fails only its own face: the batch still succeeds, and the empty entry keeps
// the later results at the index of their request.
TEST_F(FaceAvatarBatchTest, AFaceThatCannotBeCutLeavesAnEmptyEntry) {
  const std::string path = photo("bands.jpg");
  FaceAvatarRequest empty_box = face(path, 1);
  empty_box.x = 0;
  empty_box.y = 0;
  empty_box.width = 0;
  empty_box.height = 0;
  DecodeBudget budget;
  const auto results = run({face(path, 0), empty_box, face(path, 2)}, budget);
  ASSERT_TRUE(results) << results.error().text();
  ASSERT_EQ(results->size(), 3u);
  EXPECT_FALSE((*results)[0].empty());
  EXPECT_TRUE((*results)[1].empty());
  EXPECT_FALSE((*results)[2].empty());
  // The face that failed counts as finished too, otherwise the progress would stop at 2 of 3.
  EXPECT_EQ(progress_.size(), 3u);
  EXPECT_EQ(log_.lines_containing("[avatar_batch] face idx=1 file=bands.jpg batch_crop_err | 无效的人脸边界框").size(),
            1u);
  EXPECT_EQ(log_.lines_containing("crop_ok=2 ").size(), 1u);
}

TEST_F(FaceAvatarBatchTest, ManyPhotosInParallelKeepRequestOrder) {
  const std::string a = photo("a.jpg");
  const std::string b = photo("b.jpg");
  const std::string c = photo("c.jpg");
  // The faces of a photo are deliberately scattered: a.jpg has requests 0, 2 and 6, b.jpg 1 and 4,
  // c.jpg 3 and 5. Results returned photo by photo would therefore mismatch the expected colours.
  const std::vector<FaceAvatarRequest> requests = {face(a, 0), face(b, 2), face(a, 1), face(c, 1),
                                                   face(b, 0), face(c, 2), face(a, 2)};
  DecodeBudget budget;
  const auto results = run(requests, budget, true);
  ASSERT_TRUE(results) << results.error().text();
  const std::vector<testing::Rgb> expected = {kRed, kBlue, kGreen, kGreen, kRed, kBlue, kBlue};
  ASSERT_EQ(results->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(testing::near_colour(centre_of((*results)[i]), expected[i], 16)) << i;
  }
  ASSERT_EQ(progress_.size(), 7u);
  // Photos may finish in any order, but the count must still rise by one at a time, from {1, 7} to
  // {7, 7}.
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(progress_[i], (FaceAvatarBatchProgress{i + 1, 7}));
  EXPECT_EQ(log_.lines_containing("[avatar_batch] start items=7 unique_paths=3 upper_body=true").size(), 1u);
  // One decode line covers three faces and two lines cover two each, which accounts for all seven
  // requests in three decodes.
  EXPECT_EQ(log_.lines_containing("faces=3 decode=").size(), 1u);
  EXPECT_EQ(log_.lines_containing("faces=2 decode=").size(), 2u);
  EXPECT_EQ(budget.in_use(), 0u);
}

TEST_F(FaceAvatarBatchTest, APhotoWaitsUntilItsWholeChargeFits) {
  const std::string path = photo("bands.jpg");  // 600 × 400: 240,000 units
  std::mutex mutex;
  std::condition_variable waited;
  int waits = 0;
  // The budget holds exactly one photo's charge, and the hook counts how often a caller has to
  // wait for room.
  DecodeBudget budget(240'000, [&] {
    const std::lock_guard lock(mutex);
    ++waits;
    waited.notify_all();
  });
  ASSERT_TRUE(run({face(path, 0)}, budget));
  EXPECT_EQ(waits, 0);

  // One unit taken leaves 239,999, one short of the charge, so the next batch has to wait although
  // the budget is almost free.
  budget.acquire(1);
  std::expected<FaceAvatarBatchResult, EngineError> late;
  std::jthread call([&] { late = cut_face_avatar_batch({face(path, 0)}, false, budget, {}); });
  {
    std::unique_lock lock(mutex);
    // The predicate also covers a hook that ran before this line. Releasing the unit earlier could
    // let the batch through without ever waiting, and the test would prove nothing.
    waited.wait(lock, [&] { return waits > 0; });
  }
  budget.release(1);
  // The join comes before late is read, because the other thread writes it.
  call.join();
  ASSERT_TRUE(late) << late.error().text();
  EXPECT_EQ(budget.in_use(), 0u);
}

TEST_F(FaceAvatarBatchTest, APhotoThatCannotBeReadFailsTheBatchAndKeepsTheSlot) {
  const std::string good = photo("bands.jpg");
  const std::string lossless = dir_.path("lossless.jpg");
  testing::write_bytes(lossless, testing::lossless_jpeg_header(64, 48));
  FaceAvatarBatchSlot slot;
  // Puts a recognisable earlier result in the slot, to be found unchanged after the three failures
  // below.
  ASSERT_TRUE(store_face_avatar_batch(slot, {{1, 2, 3}}));
  DecodeBudget budget;
  // The bad photo stands between two faces of a good one, so the batch fails even though other
  // faces could be cut. The three files fail differently: one does not exist, one has a lossless
  // JPEG header, one is text named as a camera raw.
  for (const std::string& bad : {dir_.path("missing.jpg"), lossless, dir_.file("broken.dng", "not raw")}) {
    const auto stored = run_face_avatar_batch({face(good, 0), face(bad, 0), face(good, 1)}, false, budget, {}, slot);
    ASSERT_FALSE(stored) << bad;
    EXPECT_NE(stored.error().text().find(bad), std::string::npos) << stored.error().text();
    EXPECT_EQ(budget.in_use(), 0u) << bad;
  }
  EXPECT_EQ(take_face_avatar_batch(slot), (FaceAvatarBatchResult{{1, 2, 3}}));

  FaceAvatarBatchSlot empty;
  // With nothing stored beforehand, a failed batch must leave the slot empty, not holding an empty
  // result.
  const auto failed = run_face_avatar_batch({face(lossless, 0)}, false, budget, {}, empty);
  ASSERT_FALSE(failed);
  EXPECT_EQ(take_face_avatar_batch(empty).error().text(), "无批量裁头像结果");
}

// No requests still counts as a success: the earlier {9} is replaced by an empty result, which can
// be taken without an error, unlike an empty slot.
TEST_F(FaceAvatarBatchTest, AnEmptyBatchStoresAnEmptyResultQuietly) {
  FaceAvatarBatchSlot slot;
  ASSERT_TRUE(store_face_avatar_batch(slot, {{9}}));
  DecodeBudget budget;
  ASSERT_TRUE(run_face_avatar_batch(
      {}, false, budget, [this](const FaceAvatarBatchProgress& item) { progress_.push_back(item); }, slot));
  EXPECT_EQ(take_face_avatar_batch(slot), FaceAvatarBatchResult{});
  EXPECT_TRUE(progress_.empty());
  EXPECT_TRUE(log_.lines_containing("[avatar_batch]").empty());
}

TEST(FaceAvatarBatchSlot, TakingEmptiesItAndABrokenLockIsReported) {
  FaceAvatarBatchSlot slot;
  EXPECT_EQ(take_face_avatar_batch(slot).error().text(), "无批量裁头像结果");
  ASSERT_TRUE(store_face_avatar_batch(slot, {{1}, {}}));
  ASSERT_TRUE(store_face_avatar_batch(slot, {{2}}));  // replaces
  EXPECT_EQ(take_face_avatar_batch(slot), (FaceAvatarBatchResult{{2}}));
  EXPECT_EQ(take_face_avatar_batch(slot).error().text(), "无批量裁头像结果");

  try {
    // The exception leaves the block while the lock is held. From then on both storing and taking
    // report the broken lock, and the error names the slot.
    const auto held = slot.lock();
    throw std::runtime_error("a holder fails");
  } catch (const std::runtime_error&) {
  }
  const std::string broken = "LAST_FACE_AVATAR_BATCH lock: poisoned lock: another task failed inside";
  const auto stored = store_face_avatar_batch(slot, {{3}});
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().text(), broken);
  EXPECT_EQ(take_face_avatar_batch(slot).error().text(), broken);
}

}  // namespace
}  // namespace engine
