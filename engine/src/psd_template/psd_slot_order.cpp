/*
 * Sorts template slots by the number read out of each layer name. slot_name_number scans the bytes
 * with digit_at, which accepts both digit widths, and order_slots_by_name_number uses the result
 * as sort key before it rewrites the indices.
 */
#include "psd_template/psd_slot_order.h"

#include <algorithm>
#include <limits>

namespace engine::psd {
namespace {

// Nine digits reach at most 999999999, which fits uint32_t and stays below the maximum that ranks
// unnumbered slots last.
constexpr size_t kMaxDigits = 9;

// The digit at `at` and its length in bytes: '0'-'9', or U+FF10-U+FF19 (EF BC 90-99) in UTF-8.
std::optional<std::pair<uint32_t, size_t>> digit_at(std::string_view name, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(name[k]); };
  // Reads name[at] unchecked, so callers keep `at` below name.size().
  if (name[at] >= '0' && name[at] <= '9') return std::pair{static_cast<uint32_t>(name[at] - '0'), size_t{1}};
  if (at + 2 < name.size() && byte(at) == 0xEF && byte(at + 1) == 0xBC && byte(at + 2) >= 0x90 &&
      byte(at + 2) <= 0x99) {
    return std::pair{static_cast<uint32_t>(byte(at + 2) - 0x90), size_t{3}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint32_t> slot_name_number(std::string_view name) {
  size_t at = 0;
  while (at < name.size() && !digit_at(name, at)) ++at;
  if (at == name.size()) return std::nullopt;
  uint32_t number = 0;
  size_t digits = 0;
  for (auto digit = digit_at(name, at); digit; digit = at < name.size() ? digit_at(name, at) : std::nullopt) {
    // Leading zeros count too: a run of ten digits such as 0000000001 gives no number rather than
    // 1.
    if (++digits > kMaxDigits) return std::nullopt;
    number = number * 10 + digit->first;
    at += digit->second;
  }
  return number;
}

void order_slots_by_name_number(std::vector<bridge::PsdTemplateSlot>& slots) {
  const auto rank = [](const bridge::PsdTemplateSlot& slot) {
    return slot_name_number(slot.name).value_or(std::numeric_limits<uint32_t>::max());
  };
  std::ranges::stable_sort(slots, {}, rank);
  for (size_t i = 0; i < slots.size(); ++i) slots[i].index = static_cast<uint32_t>(i);
}

}  // namespace engine::psd
