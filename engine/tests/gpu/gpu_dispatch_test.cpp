// Dispatch sizing, device choice and the element-count guard of the shaders.
#include "gpu/gpu_recording.h"

#include <gtest/gtest.h>

#include <array>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_resident.h"

namespace engine::testing {
namespace {

// Checks the arithmetic from element count to workgroup count to dispatch size, then the ranking
// and refusal of adapters, all with plain values and no device. The last test needs the GPU
// fixture: it runs a real warp whose element count doesn't fill its last workgroup and reads the
// whole output buffer back.
struct DispatchCase {
  uint32_t workgroups;
  GpuDispatchSize expected;
};

TEST(GpuDispatch, SpreadsWorkgroupsOverXAndY) {
  // x stops at 65535 and y takes the quotient rounded up: 65536 needs two rows, and 131071 = 2 ×
  // 65535 + 1 needs three. The grid may therefore hold more workgroups than asked for. Zero work
  // gives zero in x and y.
  const std::array<DispatchCase, 5> cases{{{0, {0, 0, 1}},
                                           {1, {1, 1, 1}},
                                           {65535, {65535, 1, 1}},
                                           {65536, {65535, 2, 1}},
                                           {131071, {65535, 3, 1}}}};
  for (const DispatchCase& c : cases) EXPECT_EQ(dispatch_size(c.workgroups), c.expected) << c.workgroups;
}

TEST(GpuDispatch, WorkgroupsCoverEveryElement) {
  EXPECT_EQ(workgroups_for(0), 0u);
  EXPECT_EQ(workgroups_for(1), 1u);
  EXPECT_EQ(workgroups_for(256), 1u);
  EXPECT_EQ(workgroups_for(257), 2u);
  // The largest count, 2^32 - 1, rounds up to 2^24 groups of 256. Adding 255 in 32 bits before
  // dividing would wrap and give 0.
  EXPECT_EQ(workgroups_for(0xFFFFFFFFu), 16777216u);
}

GpuAdapterCandidate adapter(VkPhysicalDeviceType type) { return {type, true, 1024, 1024, 65535, 65535}; }

TEST(GpuAdapterChoice, RanksDiscreteIntegratedOtherVirtualThenSoftware) {
  // Listed from worst to best, so each shorter prefix drops the current winner and the answer is
  // its last index. A choice that took the first usable device would answer 0 each time.
  const std::array<GpuAdapterCandidate, 5> all{
      adapter(VK_PHYSICAL_DEVICE_TYPE_CPU), adapter(VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU),
      adapter(VK_PHYSICAL_DEVICE_TYPE_OTHER), adapter(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU),
      adapter(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU)};
  EXPECT_EQ(choose_gpu_adapter(all, true), 4u);
  EXPECT_EQ(choose_gpu_adapter(std::span(all).first(4), true), 3u);
  EXPECT_EQ(choose_gpu_adapter(std::span(all).first(3), true), 2u);
  EXPECT_EQ(choose_gpu_adapter(std::span(all).first(2), true), 1u);
  EXPECT_EQ(choose_gpu_adapter(std::span(all).first(1), true), 0u);
}

TEST(GpuAdapterChoice, SoftwareDevicesOnlyWhenAllowed) {
  const std::array<GpuAdapterCandidate, 1> cpu{adapter(VK_PHYSICAL_DEVICE_TYPE_CPU)};
  EXPECT_EQ(choose_gpu_adapter(cpu, false), std::nullopt);
  EXPECT_EQ(choose_gpu_adapter(cpu, true), 0u);
}

TEST(GpuAdapterChoice, RefusesDevicesBelowTheDispatchNeeds) {
  // Each candidate starts as an acceptable discrete device and has one property spoiled, so a
  // refusal can only come from that property.
  GpuAdapterCandidate no_queue = adapter(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
  no_queue.has_compute_queue = false;
  GpuAdapterCandidate few_invocations = adapter(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
  few_invocations.max_invocations = 255;
  GpuAdapterCandidate narrow = adapter(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
  narrow.max_group_size_x = 128;
  GpuAdapterCandidate few_x = adapter(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
  few_x.max_groups_x = 65534;
  GpuAdapterCandidate few_y = adapter(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
  few_y.max_groups_y = 65534;
  for (const GpuAdapterCandidate& c : {no_queue, few_invocations, narrow, few_x, few_y})
    EXPECT_EQ(choose_gpu_adapter(std::span(&c, 1), true), std::nullopt);
  // The better-ranked device comes first but is refused; the index returned still counts it, hence
  // 1.
  const std::array<GpuAdapterCandidate, 2> fallback{few_x, adapter(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU)};
  EXPECT_EQ(choose_gpu_adapter(fallback, true), 1u);
}

using GpuElementGuard = GpuTest;

// 257 elements take two workgroups; the 255 surplus invocations must leave the rest of a larger output
// buffer as it was.
TEST_F(GpuElementGuard, SurplusInvocationsWriteNothing) {
  constexpr uint32_t kPixels = 257;
  constexpr uint32_t kCapacity = 512;
  PingPongImage image;
  image.width = kPixels;
  image.height = 1;
  image.pixel_count = kPixels;
  // Room for 512 pixels of three floats is exactly two workgroups of 256, so a surplus write would
  // land inside the buffer and show up in the read-back.
  image.buffer_a = GpuBuffer::create(device(), kCapacity * 12, GpuBufferKind::resident_pixels);
  image.buffer_b = GpuBuffer::create(device(), kCapacity * 12, GpuBufferKind::resident_pixels);
  std::vector<float> input(std::size_t{kCapacity} * 3);
  // Inputs stay at or below 0.75, so none can be mistaken for the sentinel 7.0.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 7) / 8.0f;
  const std::vector<float> sentinel(std::size_t{kCapacity} * 3, 7.0f);
  {
    GpuRecording upload(device());
    upload.upload(image.buffer_a, std::as_bytes(std::span(input)));
    upload.upload(image.buffer_b, std::as_bytes(std::span(sentinel)));
    upload.submit();
  }
  // With zero flow the warp copies each pixel onto itself, which makes the input the expected
  // output.
  const std::vector<float> zero_flow(std::size_t{kPixels} * 2, 0.0f);
  ASSERT_TRUE(gpu_flow_warp_resident(image, zero_flow, 0, 0, kPixels, 1));
  const auto out = gpu_read_back_f32(device(), image.buffer_b, uint64_t{kCapacity} * 12, "test_read");
  ASSERT_TRUE(out);
  for (std::size_t i = 0; i < std::size_t{kPixels} * 3; ++i) ASSERT_NEAR((*out)[i], input[i], 1e-6f) << i;
  for (std::size_t i = std::size_t{kPixels} * 3; i < out->size(); ++i) ASSERT_EQ((*out)[i], 7.0f) << i;
}

}  // namespace
}  // namespace engine::testing
