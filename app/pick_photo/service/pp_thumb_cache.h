// Made pick thumbnails in memory, one per photo, under a bound on their bytes: least recently used first
// out. An entry holds the version it was made for; asked for another version, the entry is dropped. The
// bytes are kept in a sealed memory file, so that an answer leaves from it without a copy (sendfile), as
// long as fewer entries than the file bound hold one (each holds a descriptor of the process); beyond it,
// or where no such file can be made, they are kept as they are.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "app_export.h"
#include "utils/unique_fd.h"

// Exactly one of the two is set.
struct APP_EXPORT PpCachedThumb {
  std::shared_ptr<const UniqueFd> file;
  QByteArray jpeg;
};

class APP_EXPORT PpThumbCache {
 public:
  static constexpr std::int64_t kDefaultByteBound = std::int64_t{128} << 20;
  // Well below the 1024 descriptors a process is commonly allowed.
  static constexpr std::size_t kDefaultFileBound = 256;

  explicit PpThumbCache(std::int64_t byteBound = kDefaultByteBound, std::size_t fileBound = kDefaultFileBound)
      : _byteBound(byteBound), _fileBound(fileBound) {}

  // The photo's thumbnail of this version, now most recently used; none when there is none of this
  // version, and an entry of another version is dropped.
  std::optional<PpCachedThumb> find(std::int64_t imageId, const QByteArray& version);
  // Keeps the thumbnail as most recently used, in place of the photo's entry; one larger than the whole
  // bound is not kept.
  void store(std::int64_t imageId, QByteArray version, QByteArray jpeg);

  std::int64_t bytes() const { return _bytes; }
  std::size_t files() const { return _files; }
  std::size_t size() const { return _entries.size(); }

 private:
  struct Entry {
    std::int64_t imageId;
    QByteArray version;
    PpCachedThumb thumb;
    qsizetype bytes = 0;
  };
  using Entries = std::list<Entry>;

  void erase(Entries::iterator position);

  std::int64_t _byteBound;
  std::size_t _fileBound;
  std::int64_t _bytes = 0;
  std::size_t _files = 0;  // entries holding a sealed file
  Entries _entries;  // least recently used first
  std::unordered_map<std::int64_t, Entries::iterator> _positions;
};
