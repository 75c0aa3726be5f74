/*
 * Covers several small services that share no state with each other: the decode budget, file keys,
 * the memory size, the jigsaw layout and the shared error texts. The budget tests use a hook that
 * reports when a booking starts to wait, so blocking is observed without timing. File and layout
 * tests work on real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <condition_variable>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "image/decode_budget.h"
#include "long_jigsaw/jigsaw_layout.h"
#include "runtime/file_mtime_key.h"
#include "runtime/shared_error_texts.h"
#include "runtime/system_memory.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

// Counts the bookings that started waiting, so a test can wait for one without sleeping.
struct WaitWatch {
  std::mutex mutex;
  std::condition_variable changed;
  int waits = 0;

  // The returned function keeps a pointer to this object, so the watch must be declared before the
  // budget that calls it and outlive it.
  std::function<void()> hook() {
    return [this] {
      {
        std::lock_guard lock(mutex);
        ++waits;
      }
      changed.notify_all();
    };
  }
  void wait_for(int count) {
    std::unique_lock lock(mutex);
    // Testing the count, not just the signal, means a wait that began before this call is not
    // missed.
    changed.wait(lock, [&] { return waits >= count; });
  }
};

TEST(DecodeBudget, SecondLargeGrantWaitsForTheFirstRelease) {
  WaitWatch watch;
  DecodeBudget budget(kDecodeBudgetCapacity, watch.hook());
  EXPECT_EQ(budget.acquire(150'000'000), 150'000'000u);
  std::atomic<bool> granted{false};
  std::thread second([&] {
    EXPECT_EQ(budget.acquire(150'000'000), 150'000'000u);
    granted = true;
  });
  // Two grants of 150 million exceed the capacity, so the second thread must block. From here it
  // is known to have reached its wait, which makes the next checks meaningful.
  watch.wait_for(1);
  EXPECT_FALSE(granted.load());
  // A waiting request is not booked yet; only the first grant counts.
  EXPECT_EQ(budget.in_use(), 150'000'000u);
  budget.release(150'000'000);
  second.join();
  EXPECT_TRUE(granted.load());
  EXPECT_EQ(budget.in_use(), 150'000'000u);
}

TEST(DecodeBudget, OversizedRequestsAreCappedAndOverReleasesStopAtZero) {
  DecodeBudget budget;
  // A request above the capacity would wait for ever, so it is cut down to the capacity. The
  // caller has to release the amount returned, not the amount asked for.
  EXPECT_EQ(budget.acquire(300'000'000), kDecodeBudgetCapacity);
  budget.release(kDecodeBudgetCapacity);
  EXPECT_EQ(budget.acquire(10), 10u);
  // Releasing 1000 with 10 booked must stop at 0; an unsigned subtraction would wrap to a huge
  // amount and block later requests.
  budget.release(1'000);
  EXPECT_EQ(budget.in_use(), 0u);
  {
    DecodeBudgetGrant grant(5'000, budget);
    EXPECT_EQ(grant.amount(), 5'000u);
    EXPECT_EQ(budget.in_use(), 5'000u);
  }
  EXPECT_EQ(budget.in_use(), 0u);
  // The process budget is the same object every time and starts empty.
  EXPECT_EQ(&process_decode_budget(), &process_decode_budget());
  const uint64_t held = acquire_decode_budget(1234);
  EXPECT_EQ(held, 1234u);
  release_decode_budget(held);
  EXPECT_EQ(process_decode_budget().in_use(), 0u);
}

TEST(FileMtimeKey, MissingFileAndChangedTime) {
  testing::TempFolder dir;
  EXPECT_EQ(file_mtime_key((dir.path() / "none").string()), FileKey{});
  const std::string path = dir.write("f.bin", testing::Bytes(10, 1));
  // utimensat takes the access time first and the modification time second; only the second
  // differs between these pairs.
  const timespec first[2] = {{1'000, 5}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), first, 0), 0);
  const FileKey key = file_mtime_key(path);
  EXPECT_EQ(key.size, 10u);
  EXPECT_TRUE(key.mtime_ns == static_cast<unsigned __int128>(1'700'000'000) * 1'000'000'000u + 123'456'789u);
  const timespec touched[2] = {{1'000, 5}, {1'700'000'001, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), touched, 0), 0);
  EXPECT_NE(file_mtime_key(path), key);
  EXPECT_EQ(file_mtime_key(path).size, 10u);
  // A time before 1970 is negative and cannot go into the unsigned key, so it becomes 0 while the
  // size is kept.
  const timespec before_epoch[2] = {{1'000, 5}, {-5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), before_epoch, 0), 0);
  EXPECT_EQ(file_mtime_key(path), (FileKey{10, 0}));
}

TEST(TotalPhysicalMemory, PlausibleAndStable) {
  const uint64_t bytes = total_physical_memory();
  EXPECT_GT(bytes, uint64_t{64} << 20);
  EXPECT_EQ(total_physical_memory(), bytes);
}

TEST(LoadJigsawTiles, VerticalAndHorizontalLayouts) {
  std::vector<bridge::LongJigsawExportItem> items(2);
  items[0].width = 1920;
  items[0].height = 1080;
  items[1].width = 1080;
  items[1].height = 1920;
  // Each percent is worth 0.2 % of the base: 10 gives a margin of 20, and 5 gives a gap of 10. Two
  // margins leave 1000 - 40 = 960 for the tiles. The second tile's height is 960 × 1920 / 1080 =
  // 1706.67, cut to 1706. The canvas height is 20 + 540 + 10 + 1706 + 20 = 2296.
  const JigsawLayout vertical = load_jigsaw_tiles(items, true, 1000, 10.0f, 5.0f).value();
  EXPECT_EQ(vertical.margin, 20u);
  EXPECT_EQ(vertical.gap, 10u);
  EXPECT_EQ(vertical.inner, 960u);
  EXPECT_EQ(vertical.tiles, (std::vector<JigsawTileSize>{{960, 540}, {960, 1706}}));
  EXPECT_EQ(vertical.canvas_width, 1000u);
  EXPECT_EQ(vertical.canvas_height, 2296u);

  // The base is now the height, so the tiles share a height of 960 and the widths add up.
  const JigsawLayout horizontal = load_jigsaw_tiles(items, false, 1000, 10.0f, 5.0f).value();
  EXPECT_EQ(horizontal.tiles, (std::vector<JigsawTileSize>{{1706, 960}, {540, 960}}));
  EXPECT_EQ(horizontal.canvas_width, 40u + 1706 + 10 + 540);
  EXPECT_EQ(horizontal.canvas_height, 1000u);

  // Margins eating the whole base leave an inner side of 1; negative percentages count as 0.
  const JigsawLayout squeezed = load_jigsaw_tiles(items, true, 100, 300.0f, -4.0f).value();
  EXPECT_EQ(squeezed.margin, 60u);
  EXPECT_EQ(squeezed.gap, 0u);
  EXPECT_EQ(squeezed.inner, 1u);
}

TEST(LoadJigsawTiles, ItemsWithoutBothSizesAreMeasured) {
  testing::TempFolder dir;
  std::vector<bridge::LongJigsawExportItem> items(1);
  items[0].path = dir.write("a.png", testing::png_file(40, 10, 8, 0, testing::png_rows(testing::Bytes(400, 1), 40)));
  items[0].width = 999;  // only one size given: the file decides
  const JigsawLayout layout = load_jigsaw_tiles(items, true, 100, 0.0f, 0.0f).value();
  // The file's 40 × 10 scaled to a width of 100 gives 25; the stated width of 999 plays no part.
  EXPECT_EQ(layout.tiles, (std::vector<JigsawTileSize>{{100, 25}}));
  items[0].path = (dir.path() / "gone.png").string();
  EXPECT_TRUE(load_jigsaw_tiles(items, true, 100, 0.0f, 0.0f).error().message.starts_with("无法打开文件 "));
}

TEST(SharedErrorTexts, ArgumentsInPlace) {
  EXPECT_EQ(shared_errors::cannot_decode_image("/a.png", "bad").message, "无法解码图片 /a.png: bad");
  EXPECT_EQ(shared_errors::spng_buffer_mismatch(3, 4).message, "spng RGB 缓冲与 3x4 不一致");
  EXPECT_EQ(shared_errors::not_jpeg_magic("/b").message, "非 JPEG 魔数 /b");
  EXPECT_EQ(shared_errors::create_working_jpg_dir_failed("/d", "denied").message, "创建工作 JPG 目录失败 /d: denied");
  EXPECT_EQ(shared_errors::model_source_unrecorded("face").message, "模型来源未登记: face");
}

}  // namespace
}  // namespace engine
