#include "psd_template/psd_slot_layers.h"

namespace engine::psd {

bool is_slot_layer_name(std::string_view name) { return name.find("照片") != std::string_view::npos; }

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

}  // namespace engine::psd
