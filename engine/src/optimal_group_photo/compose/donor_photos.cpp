#include "optimal_group_photo/compose/donor_photos.h"

#include <utility>

#include "optimal_group_photo/fuse_replace_roi.h"

namespace engine {

std::shared_ptr<DonorPhotos::Entry> DonorPhotos::entry_for(const std::string& path) {
  const std::lock_guard lock(_lock);
  std::shared_ptr<Entry>& entry = _entries[path];
  if (!entry) entry = std::make_shared<Entry>();
  return entry;
}

void DonorPhotos::adopt(const std::string& path, const Rgb8Image& photo) {
  const std::shared_ptr<Entry> entry = entry_for(path);
  const std::lock_guard opening(entry->opening);
  // Not owned: the caller keeps the photo alive.
  entry->adopted = std::shared_ptr<const Rgb8Image>(std::shared_ptr<const Rgb8Image>(), &photo);
}

std::expected<std::shared_ptr<const Rgb8Image>, EngineError> DonorPhotos::open(const std::string& path) {
  const std::shared_ptr<Entry> entry = entry_for(path);
  const std::lock_guard opening(entry->opening);
  if (entry->adopted) return entry->adopted;
  if (auto held = entry->photo.lock()) return held;
  {
    // The last photo gives way before another is decoded, so no more than one is kept beyond the ops' own.
    const std::lock_guard lock(_lock);
    _last.reset();
  }
  auto decoded = open_fusion_photo(path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  auto photo = std::make_shared<const Rgb8Image>(std::move(*decoded));
  entry->photo = photo;
  const std::lock_guard lock(_lock);
  _last = photo;
  return photo;
}

}  // namespace engine
