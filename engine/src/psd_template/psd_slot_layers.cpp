/*
 * Gathers, by index arithmetic over a stack numbered from the top down, the run of layers
 * flattened for one slot and the layers left above it.
 */
#include "psd_template/psd_slot_layers.h"

#include <algorithm>

namespace engine::psd {

bool is_slot_layer_name(std::string_view name) { return name.find("照片") != std::string_view::npos; }

// With bases at 0 and 3 among six layers, i = 4 steps back to 3 and on through 5, giving {3, 4,
// 5}.
std::vector<size_t> slot_layer_set(const std::vector<bool>& clipping_base, size_t i) {
  size_t first = 0;
  for (size_t j = i; j >= 1; --j) {
    if (clipping_base[j]) {
      first = j;
      break;
    }
  }
  std::vector<size_t> set;
  for (size_t j = first; j <= i; ++j) set.push_back(j);
  for (size_t j = i + 1; j < clipping_base.size() && !clipping_base[j]; ++j) set.push_back(j);
  return set;
}

std::vector<size_t> layers_over_slot(const std::vector<size_t>& slot_set, const std::vector<bool>& in_slot_sets) {
  // An empty set yields top 0, hence no layers over it.
  const size_t top = slot_set.empty() ? 0 : *std::ranges::min_element(slot_set);
  std::vector<size_t> over;
  for (size_t k = 0; k < std::min(top, in_slot_sets.size()); ++k) {
    if (!in_slot_sets[k]) over.push_back(k);
  }
  return over;
}

}  // namespace engine::psd
