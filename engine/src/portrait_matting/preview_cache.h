// The last cut-out matted for a preview, before post-processing, keyed by its photo path and size limit,
// so that another edge or background for the same photo runs no model.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "portrait_matting/rgba_cutout.h"

namespace engine {

class MattingPreviewCache {
 public:
  // A copy of the entry when its path equals `path` byte for byte and its limit equals `max_side`.
  std::optional<Rgba8Image> find(const std::string& path, uint32_t max_side) const;
  // Replaces the single entry.
  void store(std::string path, uint32_t max_side, Rgba8Image cutout);

 private:
  struct Entry {
    std::string path;
    uint32_t max_side = 0;
    Rgba8Image cutout;
  };
  mutable std::mutex mutex_;
  std::optional<Entry> entry_;
};

// The process's cache, created on first use; releasing the model leaves it as it is.
MattingPreviewCache& matting_preview_cache();

}  // namespace engine
