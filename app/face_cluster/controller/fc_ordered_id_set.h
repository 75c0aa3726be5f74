// A set of row ids that remembers the order in which they were added: selections keep the order of the
// user's clicks, which later operations read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class FcOrderedIdSet {
 public:
  bool contains(std::int64_t id) const { return std::find(_ids.begin(), _ids.end(), id) != _ids.end(); }
  // False when the id was there already (its place stays).
  bool insert(std::int64_t id) {
    if (contains(id)) return false;
    _ids.push_back(id);
    return true;
  }
  bool remove(std::int64_t id) { return std::erase(_ids, id) > 0; }
  void clear() { _ids.clear(); }
  bool empty() const { return _ids.empty(); }
  std::size_t size() const { return _ids.size(); }
  const std::vector<std::int64_t>& values() const { return _ids; }

  bool operator==(const FcOrderedIdSet&) const = default;

 private:
  std::vector<std::int64_t> _ids;
};
