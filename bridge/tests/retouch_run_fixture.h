// A retouch run whose every value names its wire position, so that a value found elsewhere shows which one
// moved.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/records/retouch.h"

namespace bridge::test_fixture {

inline float numbered_value(int position) { return static_cast<float>(position) + 0.25f; }

inline void number_field(float& value, int position) { value = numbered_value(position); }
// Negative, so that a sign lost on the way shows.
inline void number_field(int32_t& value, int position) { value = -position; }
inline void number_field(bool& value, int) { value = true; }
// Two points; the first x is the position.
inline void number_field(std::vector<float>& points, int position) {
  points = {static_cast<float>(position), 0.5f, 0.75f, 1.0f};
}

inline RetouchValueRun numbered_retouch_run() {
  RetouchValueRun run;
  int position = 0;
  apply_fields([&position](auto&... field) { (number_field(field, ++position), ...); }, RetouchValueRun::fields(run));
  return run;
}

}  // namespace bridge::test_fixture
