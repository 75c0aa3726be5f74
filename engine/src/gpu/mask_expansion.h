// Expanding one face's parsing-class masks from its aligned 512 × 512 crop into photo-sized masks: each
// photo pixel takes the nearest crop pixel through the inverse of the crop-to-photo transform.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gpu/mask_expansion_gpu.h"

namespace engine {

// The log target of mask expansion; the GPU attempt's fall-back warning is logged under it.
inline constexpr std::string_view kMaskExpansionLogModule = "vexilo_ai_native::common::models";

inline constexpr uint32_t kAlignedMaskSide = 512;

struct AlignedFaceMasks {
  // Crop to photo, row-major 2 × 3: (u, v) lands at (m0·u + m1·v + m2, m3·u + m4·v + m5). Usable only with
  // exactly six values.
  std::vector<float> affine;
  // By parsing class: 512 × 512 values, index v·512 + u.
  std::map<uint64_t, std::vector<float>> masks;
};

// By class: height rows of width values; pixels whose crop position is outside the crop are 0.
using PhotoMasks = std::map<uint64_t, std::vector<float>>;

// The requested classes the face has (absent ids skipped): empty without any or without six affine
// values, all zero for a transform whose determinant is below 1e-6. Runs on the GPU context when one is
// available, else (and after any GPU failure) on the CPU. Width and height at least 1.
PhotoMasks expand_mask_batch(const AlignedFaceMasks& face, std::span<const uint64_t> class_ids, uint32_t width,
                             uint32_t height);

// One face's classes over the photo pixels its crop can reach; every photo pixel outside the window is 0 in
// every class.
struct WindowedPhotoMasks {
  MaskPlaneWindow window;  // empty when the crop reaches no pixel or the transform cannot be inverted
  PhotoMasks masks;        // by class: window.height rows of window.width values
};

// What expand_mask_batch gives, held only over the window that can be non-zero: the same classes, and at
// each photo pixel the same value.
WindowedPhotoMasks expand_mask_window(const AlignedFaceMasks& face, std::span<const uint64_t> class_ids,
                                      uint32_t width, uint32_t height);

// One class on the CPU, rows in parallel; crop positions rounded half away from zero. Nothing when the face
// has no mask of the class; all zero without six affine values or for a determinant below 1e-6.
std::optional<std::vector<float>> expand_mask_batch_cpu(const AlignedFaceMasks& face, uint64_t class_id,
                                                        uint32_t width, uint32_t height);

}  // namespace engine
