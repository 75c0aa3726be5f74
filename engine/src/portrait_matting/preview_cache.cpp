/*
 * Keeps a single cut-out under a mutex: a store replaces it, and a find copies it out while still
 * holding the lock.
 */
#include "portrait_matting/preview_cache.h"

#include "runtime/no_destructor.h"

namespace engine {

std::optional<Rgba8Image> MattingPreviewCache::find(const std::string& path, uint32_t max_side) const {
  const std::lock_guard lock(mutex_);
  if (!entry_ || entry_->path != path || entry_->max_side != max_side) return std::nullopt;
  return entry_->cutout;
}

void MattingPreviewCache::store(std::string path, uint32_t max_side, Rgba8Image cutout) {
  // Built before locking, so the lock covers only the final move.
  Entry entry{std::move(path), max_side, std::move(cutout)};
  const std::lock_guard lock(mutex_);
  entry_ = std::move(entry);
}

MattingPreviewCache& matting_preview_cache() {
  static NoDestructor<MattingPreviewCache> cache;
  return cache.get();
}

}  // namespace engine
