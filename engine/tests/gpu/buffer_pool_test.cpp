// The pool of full-image buffers: at most three per size, one staging buffer, all-or-nothing taking.
#include "gpu/buffer_pool.h"

#include <gtest/gtest.h>

#include "gpu/gpu_test_context.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

// Hands small device buffers to the process-wide pool and watches through weak pointers which ones
// it keeps. The tests move their shared pointers into buffer_pool_return, so that afterwards only
// the pool can keep a buffer alive and expiry means it let go. The base fixture empties the pool
// before and after each test, so counts start at zero.
class GpuBufferPoolTest : public GpuPoolTest {
 protected:
  static SharedGpuBuffer pixel_buffer() {
    return GpuBuffer::create(device(), 12 * kPixels, GpuBufferKind::resident_pixels);
  }
  static constexpr uint32_t kPixels = 6;
};

TEST_F(GpuBufferPoolTest, KeepsThreeBuffersAKeyAndReleasesTheRest) {
  std::vector<SharedGpuBuffer> four{pixel_buffer(), pixel_buffer(), pixel_buffer(), pixel_buffer()};
  // Taken before the move below, while the pointers are still valid; weak pointers don't keep the
  // buffers alive themselves.
  std::vector<std::weak_ptr<GpuBuffer>> watched(four.begin(), four.end());
  buffer_pool_return(kPixels, std::move(four));
  EXPECT_FALSE(watched[0].expired());
  EXPECT_FALSE(watched[2].expired());
  EXPECT_TRUE(watched[3].expired());
  SharedGpuBuffer fifth = pixel_buffer();
  const std::weak_ptr<GpuBuffer> watched_fifth = fifth;
  buffer_pool_return(kPixels, {std::move(fifth)});
  EXPECT_TRUE(watched_fifth.expired());
  // The fifth buffer found the key full and was dropped, so the three taken are the early ones,
  // with the first returned at the front.
  const PooledBuffers taken = buffer_pool_take(kPixels);
  ASSERT_EQ(taken.buffers.size(), 3u);
  EXPECT_EQ(taken.buffers[0], watched[0].lock());
}

TEST_F(GpuBufferPoolTest, AReturnedStagingBufferReplacesTheOlderOne) {
  SharedGpuBuffer first = pixel_buffer();
  const std::weak_ptr<GpuBuffer> watched_first = first;
  buffer_pool_return(kPixels, {}, std::move(first));
  EXPECT_FALSE(watched_first.expired());
  // Created while the first is still pooled, so the two addresses must differ and the comparison
  // below can tell them apart.
  SharedGpuBuffer second = pixel_buffer();
  const GpuBuffer* second_address = second.get();
  buffer_pool_return(kPixels, {}, std::move(second));
  EXPECT_TRUE(watched_first.expired());
  EXPECT_EQ(buffer_pool_take(kPixels).staging.get(), second_address);
}

TEST_F(GpuBufferPoolTest, TakingGivesEverythingOnceAndNothingForAnAbsentKey) {
  buffer_pool_return(kPixels, {pixel_buffer(), pixel_buffer()}, pixel_buffer());
  const PooledBuffers absent = buffer_pool_take(kPixels + 1);
  EXPECT_TRUE(absent.buffers.empty());
  EXPECT_EQ(absent.staging, nullptr);
  const PooledBuffers first = buffer_pool_take(kPixels);
  EXPECT_EQ(first.buffers.size(), 2u);
  EXPECT_NE(first.staging, nullptr);
  const PooledBuffers second = buffer_pool_take(kPixels);
  EXPECT_TRUE(second.buffers.empty());
  EXPECT_EQ(second.staging, nullptr);
}

TEST_F(GpuBufferPoolTest, ClearingReleasesEveryKeyAndLogsIt) {
  SharedGpuBuffer pooled = pixel_buffer();
  const std::weak_ptr<GpuBuffer> watched = pooled;
  buffer_pool_return(kPixels, {std::move(pooled)});
  // Capture starts after the return, and the comparison is with the whole list, so clearing must
  // log exactly this one line.
  LogCapture log;
  buffer_pool_clear();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"[INFO] vexilo_ai_native::portrait_retouching::gpu::context - "
                                                  "[gpu] buffer pool 已清空"});
}

}  // namespace
}  // namespace engine::testing
