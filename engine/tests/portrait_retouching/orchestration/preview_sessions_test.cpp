// Preview sessions: the store's least-recently-used eviction, the packed preview, the preview size, and
// opening photos (reuse, orientation, colour-only without models, the model and decode refusals).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "portrait_retouching/orchestration/executor.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/longer_side_fit.h"
#include "portrait_retouching/orchestration/preview_session_store.h"
#include "portrait_retouching/orchestration/preview_session_support.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "support/jpeg_test_images.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using std::chrono::steady_clock;

// A clock the test sets by hand: each session is stamped with the time the test chose.
struct HandClock {
  // Starts at the clock's epoch, so a session inserted before the first at() call would be stamped
  // with second 0.
  steady_clock::time_point now{};
  // Sets an absolute time instead of advancing, so a test can also move backwards, which a real
  // steady clock never does.
  void at(int64_t seconds) { now = steady_clock::time_point{} + std::chrono::seconds(seconds); }
};

// Only the width is filled in, as a tag to read back later. The picture has no pixels, so such a
// session can be stored and compared but not rendered.
PreviewSession session_marked(uint32_t width) {
  PreviewSession session;
  session.context.base_image.width = width;
  return session;
}

TEST(PreviewSessionStore, SixthInsertEvictsTheLeastRecentlyUsedButNeverItself) {
  HandClock clock;
  // The lambda reads the clock by reference, so every later at() call reaches the store. The clock
  // is declared first and therefore outlives it.
  PreviewSessionStore store([&] { return clock.now; });
  LogCapture log;
  for (int64_t id = 1; id <= 5; ++id) {
    clock.at(10 * id);
    store.insert(id, PreviewSession{});
  }
  clock.at(0);  // the new session is stamped older than all others and still stays
  store.insert(6, PreviewSession{});
  // Sessions 1 to 5 carry the stamps 10 to 50 and session 6 carries 0. A plain search for the
  // smallest stamp would pick 6; the store has to pass over it and drop 1, the oldest of the
  // others.
  EXPECT_EQ(store.size(), 5u);
  EXPECT_EQ(store.find(1), nullptr);
  EXPECT_NE(store.find(6), nullptr);
  EXPECT_EQ(log.lines_containing("[session] LRU淘汰会话: 1").size(), 1u);
}

TEST(PreviewSessionStore, TouchingTheOldestMakesTheNextOneTheCandidate) {
  HandClock clock;
  PreviewSessionStore store([&] { return clock.now; });
  for (int64_t id = 1; id <= 5; ++id) {
    clock.at(10 * id);
    store.insert(id, PreviewSession{});
  }
  clock.at(60);
  // The stamps are now 60, 20, 30, 40 and 50 for ids 1 to 5, so the insert at 70 must drop id 2
  // instead of id 1.
  store.touch(*store.find(1));
  clock.at(70);
  store.insert(6, PreviewSession{});
  EXPECT_NE(store.find(1), nullptr);
  EXPECT_EQ(store.find(2), nullptr);
}

TEST(PreviewSessionStore, ASecondInsertOfOneIdReplacesTheFirst) {
  PreviewSessionStore store;
  store.insert(3, session_marked(11));
  store.insert(3, session_marked(22));
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store.find(3)->context.base_image.width, 22u);
  // The first removal finds the one remaining entry. The second returns false, which shows that
  // the replaced session did not linger behind the new one.
  EXPECT_TRUE(store.remove(3));
  EXPECT_FALSE(store.remove(3));
}

TEST(PreviewSessionStore, APoisonedLockEndsEveryLaterCallAsAPanic) {
  PreviewSessionMap map;
  EXPECT_THROW(
      {
        auto guard = lock_preview_sessions(map);
        throw std::runtime_error("stage fault");
      },
      std::runtime_error);
  // The exception above left the scope while the guard was held, and that poisons the map. Locking
  // twice shows that a refused attempt does not clear the state.
  EXPECT_THROW(lock_preview_sessions(map), PreviewSessionsPoisoned);
  EXPECT_THROW(lock_preview_sessions(map), PreviewSessionsPoisoned);
}

TEST(PackRgbPreview, WritesSizeLittleEndianThenRgbWithOpaqueAlpha) {
  const Rgb8Image image{2, 1, {1, 2, 3, 4, 5, 6}};
  // Width 2 and height 1 take four bytes each, lowest byte first. Each pixel then gains a 255
  // after its three colours, giving 8 + 2 × 4 = 16 bytes.
  const std::vector<uint8_t> expected{2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 255, 4, 5, 6, 255};
  EXPECT_EQ(pack_rgb_preview(image), expected);
}

TEST(PackRgbPreview, StraightFromTheWorkingImageGivesTheSameBytesAsConvertingFirst) {
  // Values beyond the display range on both sides, and enough pixels to split the work.
  WorkingRgb image{std::vector<float>(size_t{37} * 29 * 3), 37, 29};
  // The values run from -0.1 (k % 101 = 0) to 1.15 (k % 101 = 100), so clamping at both ends is
  // compared as well as the range between.
  for (size_t k = 0; k < image.data.size(); ++k) image.data[k] = static_cast<float>(k % 101) / 80.0f - 0.1f;
  const auto rgb8 = working_rgb_to_rgb8(image);
  ASSERT_TRUE(rgb8);
  const auto packed = pack_working_preview(std::make_shared<const WorkingRgb>(image));
  ASSERT_TRUE(packed);
  // Keep this call ahead of the look at the kept bytes below: they are only promised once the
  // reply has been written.
  EXPECT_EQ(packed->reply.bytes(), pack_rgb_preview(*rgb8));
  // Once the reply is written, the bytes to keep are the same.
  const uint8_t* kept = packed->kept.data.get();
  EXPECT_EQ(std::vector<uint8_t>(kept, kept + packed->kept.size), pack_rgb_preview(*rgb8));

  // A 2 × 1 picture needs 2 × 1 × 3 = 6 floats. With 5 the packing must answer with an error, not
  // read past the end.
  const auto refused = pack_working_preview(std::make_shared<const WorkingRgb>(WorkingRgb{std::vector<float>(5), 2, 1}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "working rgb size");
}

TEST(PreviewCurrentPicture, IsTheNewestStageOutput) {
  PreviewSession session = session_marked(1);
  EXPECT_EQ(current_picture(session).width, 1u);
  session.context.stage_a_output = WorkingRgb{{}, 2, 0};
  // The warp output stays unset between two filled stages, so the choice must skip an empty stage
  // and still find the skin output. The widths 1 to 4 tell the pictures apart.
  session.context.skin_output = WorkingRgb{{}, 3, 0};
  EXPECT_EQ(current_picture(session).width, 3u);
  session.context.color_output = std::make_shared<const WorkingRgb>(WorkingRgb{{}, 4, 0});
  EXPECT_EQ(current_picture(session).width, 4u);
}

struct FitCase {
  uint32_t width, height, side;
  ScaledSize expected;
};

TEST(FitLongerSide, TruncatesAndKeepsEverySideAtLeastOnePixel) {
  // The second case separates truncating from rounding: 1333 × 300 / 2000 is 199.95 and must give
  // 199. In the last case both sides come to 0 and are raised to 1.
  const FitCase cases[] = {
      {6000, 4000, 2000, {2000, 1333}},
      {2000, 1333, 300, {300, 199}},
      {4000, 6000, 2000, {1333, 2000}},
      {5000, 2, 100, {100, 1}},  // 2 × 0.02 would be empty
      {300, 200, 0, {1, 1}},
  };
  for (const FitCase& c : cases) {
    const ScaledSize size = fit_longer_side(c.width, c.height, c.side);
    EXPECT_EQ(size, c.expected) << c.width << "x" << c.height << " to " << c.side;
  }
}

// A face without a cache keeps its empty slot, so the next face is never paired with another face's data.
TEST_F(PreviewSessionTest, AFaceWhosePrecomputeFailedKeepsAnEmptySlot) {
  const Rgb8Image photo = gradient_image(64, 48);
  std::vector<RetouchFace> faces(2);
  faces[0].box = FaceBox{500, 500, 20, 20};  // outside the photo: no crop
  faces[1].box = FaceBox{20, 10, 20, 20};
  LogCapture log;
  const RetouchInferenceCache cache = build_session_inference_cache(RetouchModelSet{}, photo, faces);
  // Faces and caches are matched by index, so the list must be as long as the face list even when
  // a face yields nothing.
  ASSERT_EQ(cache.face_caches.size(), 2u);
  EXPECT_FALSE(cache.face_caches[0]);
  ASSERT_TRUE(cache.face_caches[1]);
  EXPECT_EQ(cache.face_caches[1]->roi_x0, face_crop_rect(faces[1].box, 64, 48).x) << "the second face's own crop";
  // The log counts faces from 1, so face 1 here is index 0.
  EXPECT_EQ(log.lines_containing("人脸 1 推理缓存失败").size(), 1u);
  EXPECT_TRUE(log.lines_containing("人脸 2 推理缓存失败").empty());
}

TEST_F(PreviewSessionTest, ALargePhotoOpensAtThePreviewSideWithoutModelsWhenColourOnly) {
  const std::string path = write_photo("large.jpg", 6000, 4000);
  LogCapture log;
  // No model is loaded in this test, so the opening succeeds only if the colour-only flag keeps it
  // away from the model checks.
  const auto preview = open_preview_session(path, 1, 2000, true);
  ASSERT_TRUE(preview) << preview.error().text();
  EXPECT_EQ(packed_size(*preview), (PackedSize{2000, 1333}));
  EXPECT_TRUE(contains(log, "[session] color_only 模式，跳过人脸推理"));
}

TEST_F(PreviewSessionTest, MaxSideZeroOrAboveThePhotoKeepsTheDecodedSize) {
  const std::string path = write_photo("small.jpg", 48, 32);
  const auto kept = open_preview_session(path, 1, 0, true);
  // A side of 48 equals the photo's longer side, the limit at which nothing is scaled. It needs
  // its own id, since id 1 would just return the session already open.
  const auto above = open_preview_session(path, 2, 48, true);
  ASSERT_TRUE(kept && above);
  EXPECT_EQ(packed_size(*kept), (PackedSize{48, 32}));
  EXPECT_EQ(packed_size(*above), (PackedSize{48, 32}));
}

TEST_F(PreviewSessionTest, ReopeningAnIdReturnsItsPictureAndIgnoresPathAndSide) {
  const std::string path = write_photo("first.jpg", 48, 32);
  const auto first = open_preview_session(path, 7, 0, true);
  ASSERT_TRUE(first);
  LogCapture log;
  // The path does not exist, side 10 would shrink the picture and a full opening would need
  // models. Success at the old size therefore means the id is looked up before any of these is
  // used.
  const auto again = open_preview_session(folder_path("missing.jpg"), 7, 10, false);
  ASSERT_TRUE(again) << again.error().text();
  // The session keeps the working image, so the second answer went through one more conversion.
  ASSERT_EQ(again->size(), first->size());
  int largest = 0;
  // The bytes are promoted to int before the subtraction, so a negative difference does not wrap.
  // The size check above keeps the index in range for both.
  for (std::size_t i = 0; i < first->size(); ++i) largest = std::max(largest, std::abs((*again)[i] - (*first)[i]));
  EXPECT_LE(largest, 2);
  EXPECT_TRUE(contains(log, "[session] 复用已有会话"));
}

TEST_F(PreviewSessionTest, OrientationSixIsAppliedAndLogged) {
  const std::string turned = write_photo("turned.jpg", 40, 20, 6);
  const std::string upright = write_photo("upright.jpg", 40, 20, 1);
  LogCapture log;
  const auto preview = open_preview_session(turned, 1, 0, true);
  ASSERT_TRUE(preview);
  // Orientation 6 is a quarter turn, so the stored 40 × 20 becomes 20 × 40.
  EXPECT_EQ(packed_size(*preview), (PackedSize{20, 40}));
  EXPECT_TRUE(contains(log, "[session] EXIF orientation=6 已应用"));
  ASSERT_TRUE(open_preview_session(upright, 2, 0, true));
  EXPECT_TRUE(log.lines_containing("EXIF orientation=1").empty());
}

TEST_F(PreviewSessionTest, AFullOpeningNeedsTheGeneratorAndThenTheDetectorAndStoresNothingOnFailure) {
  const std::string path = write_photo("photo.jpg", 48, 32);
  const auto without_generator = open_preview_session(path, 1, 0, false);
  ASSERT_FALSE(without_generator);
  EXPECT_EQ(without_generator.error().message, "portrait_generator 未加载");
  load_generator();
  const auto without_detector = open_preview_session(path, 1, 0, false);
  ASSERT_FALSE(without_detector);
  EXPECT_EQ(without_detector.error().message, "人脸检测模型未加载");
  // A colour-only render needs no models, so the only thing left to refuse it is the missing
  // session. This shows that neither failed opening stored id 1, which the successful opening
  // below uses again.
  const auto update = update_preview(1, RetouchParams{}, true);
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error().message, "预览会话不存在: 1");
  load_face_detector();
  LogCapture log;
  const auto opened = open_preview_session(path, 1, 0, false);
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_EQ(packed_size(*opened), (PackedSize{48, 32}));
  EXPECT_TRUE(contains(log, "[cache] 人脸检测: "));
}

TEST_F(PreviewSessionTest, UnreadableAndUndecodableFilesReadDifferently) {
  const std::string text = folder_path("note.jpg");
  // The file exists and can be read, so only decoding fails, despite its .jpg name. The missing
  // file below fails one step earlier and gets the other message.
  write_bytes(text, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  const auto undecodable = open_preview_session(text, 1, 0, true);
  ASSERT_FALSE(undecodable);
  EXPECT_TRUE(undecodable.error().message.starts_with("无法加载图像 " + text + ": ")) << undecodable.error().message;
  const std::string missing = folder_path("missing.jpg");
  const auto unreadable = open_preview_session(missing, 2, 0, true);
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().message.starts_with("无法读取图像 " + missing + ": ")) << unreadable.error().message;
}

TEST_F(PreviewSessionTest, OpeningSixPhotosEvictsTheLeastRecentlyRendered) {
  const std::string path = write_photo("photo.jpg", 16, 12);
  for (int64_t id = 1; id <= 5; ++id) ASSERT_TRUE(open_preview_session(path, id, 0, true));
  // Without this render id 1 would be the oldest and be evicted. With it, id 2 is the least
  // recently used when the sixth photo opens.
  ASSERT_TRUE(update_preview(1, RetouchParams{}, true));  // a render counts as use
  LogCapture log;
  ASSERT_TRUE(open_preview_session(path, 6, 0, true));
  EXPECT_EQ(log.lines_containing("[session] LRU淘汰会话: 2").size(), 1u);
  EXPECT_TRUE(update_preview(1, RetouchParams{}, true));
  const auto evicted = update_preview(2, RetouchParams{}, true);
  ASSERT_FALSE(evicted);
  EXPECT_EQ(evicted.error().message, "预览会话不存在: 2");
}

}  // namespace
}  // namespace engine::testing
