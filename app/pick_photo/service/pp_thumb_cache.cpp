#include "pick_photo/service/pp_thumb_cache.h"

#include <utility>

std::optional<QByteArray> PpThumbCache::find(std::int64_t imageId, const QByteArray& version) {
  const auto found = _positions.find(imageId);
  if (found == _positions.end()) return std::nullopt;
  if (found->second->version != version) {
    erase(found->second);
    return std::nullopt;
  }
  _entries.splice(_entries.end(), _entries, found->second);
  return found->second->jpeg;
}

void PpThumbCache::store(std::int64_t imageId, QByteArray version, QByteArray jpeg) {
  if (const auto found = _positions.find(imageId); found != _positions.end()) erase(found->second);
  if (jpeg.size() > _byteBound) return;
  _bytes += jpeg.size();
  _entries.push_back({imageId, std::move(version), std::move(jpeg)});
  _positions[imageId] = std::prev(_entries.end());
  while (_bytes > _byteBound) erase(_entries.begin());
}

void PpThumbCache::erase(Entries::iterator position) {
  _bytes -= position->jpeg.size();
  _positions.erase(position->imageId);
  _entries.erase(position);
}
