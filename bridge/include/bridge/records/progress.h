// Progress items of the batch jobs that count finished units.
#pragma once

#include <cstdint>
#include <tuple>

#include "bridge/codec.h"

namespace bridge {

// Progress of a face avatar batch: faces handled so far (failures included) out of all items.
struct FaceAvatarBatchProgress {
  uint32_t done = 0;
  uint32_t total = 0;

  static auto fields(auto& self) { return std::tie(self.done, self.total); }
  bool operator==(const FaceAvatarBatchProgress&) const = default;
};

// Progress of a text-recognition batch: photos finished so far out of all photos.
struct OcrBatchProgress {
  uint32_t done = 0;
  uint32_t total = 0;

  static auto fields(auto& self) { return std::tie(self.done, self.total); }
  bool operator==(const OcrBatchProgress&) const = default;
};

}  // namespace bridge
