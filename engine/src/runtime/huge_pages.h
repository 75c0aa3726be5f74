// Fresh large buffers faulted in as huge pages. A fresh buffer is faulted in page by page when first written:
// 80 ms for the 72 MB of a 6000 × 4000 photo on the machines measured, against 10 ms in huge pages.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks for huge pages over the whole huge pages inside [data, data + size): a hint; when refused, the pages
// stay small.
void advise_huge_pages(void* data, size_t size);

// An empty vector with room for `count` values; room of four huge pages or more is advised before it is
// first written.
template <class T>
std::vector<T> advised_empty_vector(size_t count) {
  std::vector<T> values;
  values.reserve(count);
  if (count * sizeof(T) >= 4 * kHugePageBytes) advise_huge_pages(values.data(), count * sizeof(T));
  return values;
}

// Room for `count` values left unwritten, advised as above: scratch whose every element is written before it
// is read, first touched by the loop that fills it.
template <class T>
std::unique_ptr<T[]> advised_scratch(size_t count) {
  auto values = std::make_unique_for_overwrite<T[]>(count);
  if (count * sizeof(T) >= 4 * kHugePageBytes) advise_huge_pages(values.get(), count * sizeof(T));
  return values;
}

// `count` copies of `value` in an advised buffer.
template <class T>
std::vector<T> filled_vector(size_t count, const T& value) {
  std::vector<T> values = advised_empty_vector<T>(count);
  values.assign(count, value);
  return values;
}

// `count` zero values in an advised buffer.
template <class T>
std::vector<T> zeroed_vector(size_t count) {
  std::vector<T> values = advised_empty_vector<T>(count);
  values.resize(count);
  return values;
}

// A copy of `values` in an advised buffer.
template <class T>
std::vector<T> advised_copy(const std::vector<T>& values) {
  std::vector<T> copy = advised_empty_vector<T>(values.size());
  copy.assign(values.begin(), values.end());
  return copy;
}

}  // namespace engine
