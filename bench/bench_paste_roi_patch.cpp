// Merging per-face patches into an export: 20 paste_roi_patch merges of 600 × 600 patches (each with its
// feathered mask) into a 6000 × 4000 RGB photo, beside memcpy of the same patch bytes into the same rows.
// The merge reads out, base, patch and mask per pixel and rounds; memcpy is the floor any merge pays.
// Reported: the median of 9 runs of each and their ratio.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "live_portrait/paste.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

constexpr uint32_t kPhotoWidth = 6000;
constexpr uint32_t kPhotoHeight = 4000;
constexpr uint32_t kPatchSide = 600;
constexpr int kPatches = 20;
constexpr int kRuns = 9;

struct PatchCase {
  engine::PasteRoi roi;
  engine::Rgb8Image patch;
  engine::RoiMask mask;
};

engine::Rgb8Image textured_photo() {
  engine::Rgb8Image photo{kPhotoWidth, kPhotoHeight, std::vector<uint8_t>(size_t{kPhotoWidth} * kPhotoHeight * 3)};
  for (size_t k = 0; k < photo.pixels.size(); ++k) photo.pixels[k] = static_cast<uint8_t>((k * 2654435761u) >> 24);
  return photo;
}

// Patches on a 5 × 4 grid that overlaps its neighbours by 100 pixels, masks fading from the centre.
std::vector<PatchCase> face_patches() {
  std::vector<PatchCase> patches;
  for (int i = 0; i < kPatches; ++i) {
    const engine::PasteRoi roi{static_cast<uint32_t>(i % 5) * 500 + 300, static_cast<uint32_t>(i / 5) * 500 + 300,
                               kPatchSide, kPatchSide};
    engine::Rgb8Image patch{kPatchSide, kPatchSide, std::vector<uint8_t>(size_t{kPatchSide} * kPatchSide * 3)};
    for (size_t k = 0; k < patch.pixels.size(); ++k) patch.pixels[k] = static_cast<uint8_t>(k * 7 + i);
    engine::RoiMask mask{kPatchSide, kPatchSide, std::vector<float>(size_t{kPatchSide} * kPatchSide * 3)};
    for (uint32_t y = 0; y < kPatchSide; ++y) {
      for (uint32_t x = 0; x < kPatchSide; ++x) {
        const float dx = (static_cast<float>(x) - 300.0f) / 300.0f;
        const float dy = (static_cast<float>(y) - 300.0f) / 300.0f;
        const float w = std::clamp(1.5f - 1.5f * (dx * dx + dy * dy), 0.0f, 1.0f);
        std::fill_n(mask.values.begin() + static_cast<ptrdiff_t>((size_t{y} * kPatchSide + x) * 3), 3, w);
      }
    }
    patches.push_back({roi, std::move(patch), std::move(mask)});
  }
  return patches;
}

template <class Fn>
double median_ms(Fn&& fn) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = bench::Clock::now();
    fn();
    times.push_back(bench::ms_since(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const engine::Rgb8Image base = textured_photo();
  const std::vector<PatchCase> patches = face_patches();
  engine::Rgb8Image out = base;

  const double merge = median_ms([&] {
    for (const PatchCase& p : patches) engine::paste_roi_patch(out, p.patch, base, p.roi, p.mask);
  });
  const double copy = median_ms([&] {
    for (const PatchCase& p : patches) {
      for (uint32_t y = 0; y < kPatchSide; ++y) {
        std::memcpy(out.pixels.data() + ((size_t{p.roi.y} + y) * kPhotoWidth + p.roi.x) * 3,
                    p.patch.pixels.data() + size_t{y} * kPatchSide * 3, size_t{kPatchSide} * 3);
      }
    }
  });
  std::printf("20 paste_roi_patch merges of 600x600 into 6000x4000: %.2f ms\n", merge);
  std::printf("memcpy of the same patch rows:                       %.2f ms\n", copy);
  std::printf("ratio merge / memcpy: %.1f\n", merge / copy);
  return bench::Verdicts{}.finish_without_goals();
}
