// A least-recently-used map of fixed capacity behind one poisonable mutex, held only for a lookup or an
// insert. Lookups hand out copies, so callers never share changeable memory with the cache.
#pragma once

#include <cstddef>
#include <expected>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "runtime/kept_result_slot.h"
#include "runtime/poisonable.h"

namespace engine {

template <class Key, class Value>
class LpLruMap {
 public:
  explicit LpLruMap(size_t capacity) : capacity_(capacity) {}

  // The value, now the most recently used; nothing when absent.
  std::optional<Value> get(const Key& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->second;
  }

  // Replaces the key's value or inserts it, evicting the least recently used entry when full.
  void put(const Key& key, Value value) {
    if (const auto found = index_.find(key); found != index_.end()) {
      found->second->second = std::move(value);
      entries_.splice(entries_.begin(), entries_, found->second);
      return;
    }
    if (capacity_ == 0) return;
    if (entries_.size() >= capacity_) {
      index_.erase(entries_.back().first);
      entries_.pop_back();
    }
    entries_.emplace_front(key, std::move(value));
    index_.emplace(key, entries_.begin());
  }

  bool contains(const Key& key) const { return index_.contains(key); }
  size_t size() const { return entries_.size(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  size_t capacity_;
  std::list<std::pair<Key, Value>> entries_;
  std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator> index_;
};

template <class Key, class Value>
using LpLruCache = Poisonable<LpLruMap<Key, Value>>;

// The cache's guard, or `lock_error` of the poisoning text once a holder failed (the lock released).
template <class Key, class Value>
std::expected<typename LpLruCache<Key, Value>::Guard, std::string> lp_lock_cache(
    LpLruCache<Key, Value>& cache, std::string (*lock_error)(std::string_view)) {
  auto guard = cache.lock();
  if (guard.poisoned()) return std::unexpected(lock_error(kPoisonedSlotText));
  return guard;
}

}  // namespace engine
