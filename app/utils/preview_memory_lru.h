// A small in-memory cache of decoded previews keyed by photo id, least recently used first out, that never
// evicts the photo on screen. The cache owns its values: every value that leaves it (replaced, removed,
// evicted, cleared, or left when the cache goes) is disposed, which frees the decoded image it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

// What a cached value offers: freeing the decoded image it holds.
class PreviewMemoryLruEntry {
 public:
  virtual ~PreviewMemoryLruEntry() = default;
  virtual void dispose() = 0;
};

template <class Value>
class PreviewMemoryLru {
 public:
  static constexpr std::size_t kCapacity = 10;
  // The key that eviction must keep (the photo on screen), or none.
  using ProtectedKey = std::function<std::optional<std::int64_t>()>;

  explicit PreviewMemoryLru(ProtectedKey protectedKey) : _protectedKey(std::move(protectedKey)) {}
  ~PreviewMemoryLru() { clear(); }
  PreviewMemoryLru(const PreviewMemoryLru&) = delete;
  PreviewMemoryLru& operator=(const PreviewMemoryLru&) = delete;

  // Stores the value as most recently used; a value already under the key is disposed at once.
  void put(std::int64_t key, Value value) {
    remove(key);
    _entries.emplace_back(key, std::move(value));
    _positions[key] = std::prev(_entries.end());
    evict();
  }

  // The value, now most recently used; nullptr on a miss, which changes nothing. Valid until the next
  // change of the cache.
  Value* get(std::int64_t key) {
    const auto found = _positions.find(key);
    if (found == _positions.end()) return nullptr;
    _entries.splice(_entries.end(), _entries, found->second);
    return &found->second->second;
  }

  void remove(std::int64_t key) {
    const auto found = _positions.find(key);
    if (found == _positions.end()) return;
    erase(found->second);
  }

  void clear() {
    while (!_entries.empty()) erase(_entries.begin());
  }

  std::size_t size() const { return _entries.size(); }
  // Keys from least to most recently used.
  std::list<std::int64_t> keys() const {
    std::list<std::int64_t> keys;
    for (const auto& entry : _entries) keys.push_back(entry.first);
    return keys;
  }

 private:
  using Entries = std::list<std::pair<std::int64_t, Value>>;

  void erase(typename Entries::iterator position) {
    Value value = std::move(position->second);
    _positions.erase(position->first);
    _entries.erase(position);
    value.dispose();
  }

  void evict() {
    const std::optional<std::int64_t> keep = _protectedKey ? _protectedKey() : std::nullopt;
    while (_entries.size() > kCapacity) {
      auto oldest = _entries.begin();
      while (oldest != _entries.end() && keep && oldest->first == *keep) ++oldest;
      if (oldest == _entries.end()) return;
      erase(oldest);
    }
  }

  ProtectedKey _protectedKey;
  Entries _entries;
  std::unordered_map<std::int64_t, typename Entries::iterator> _positions;
};
