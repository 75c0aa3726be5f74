/*
 * Keeps thumbnails in a list ordered by use, with a map from photo to list position; find and
 * store move entries to the back, and eviction takes them from the front.
 */
#include "pick_photo/service/pp_thumb_cache.h"

#include <QDebug>

#include <utility>

#include "utils/sealed_memory_file.h"

std::optional<PpCachedThumb> PpThumbCache::find(std::int64_t imageId, const QByteArray& version) {
  const auto found = _positions.find(imageId);
  if (found == _positions.end()) return std::nullopt;
  if (found->second->version != version) {
    erase(found->second);
    return std::nullopt;
  }
  // Splicing relinks the node without copying it, so the iterator in _positions stays valid.
  _entries.splice(_entries.end(), _entries, found->second);
  return found->second->thumb;
}

void PpThumbCache::store(std::int64_t imageId, QByteArray version, QByteArray jpeg) {
  if (const auto found = _positions.find(imageId); found != _positions.end()) erase(found->second);
  // The photo's former entry is already gone here, so an oversized thumbnail leaves the photo with
  // none.
  if (jpeg.size() > _byteBound) return;
  const qsizetype size = jpeg.size();
  PpCachedThumb thumb;
  if (_files < _fileBound) {
    if (auto file = sealedMemoryFile(jpeg, "pick-thumb")) {
      thumb.file = std::move(*file);
      ++_files;
    } else {
      qWarning().noquote() << "[PickServer] 缩略图留在内存中，无法放入封存文件:" << file.error();
    }
  }
  if (!thumb.file) thumb.jpeg = std::move(jpeg);
  // Sealed files count towards the byte bound too. As size is within the bound, eviction stops
  // before reaching the new entry.
  _bytes += size;
  _entries.push_back({imageId, std::move(version), std::move(thumb), size});
  _positions[imageId] = std::prev(_entries.end());
  while (_bytes > _byteBound) erase(_entries.begin());
}

void PpThumbCache::erase(Entries::iterator position) {
  _bytes -= position->bytes;
  if (position->thumb.file) --_files;
  // The map goes first: its key is read from the node that the next line destroys.
  _positions.erase(position->imageId);
  _entries.erase(position);
}
