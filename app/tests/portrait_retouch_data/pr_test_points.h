// A point curve of the given numbers, for the retouch tests.
#pragma once

#include <memory>
#include <vector>

#include "portrait_retouch/data/pr_adjust_state.h"

namespace pr_test {

inline PrPoints points(std::vector<double> values) {
  return std::make_shared<const std::vector<double>>(std::move(values));
}

}  // namespace pr_test
