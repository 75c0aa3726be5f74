/*
 * Reads 45 as 0.45 but 1 as complete, and tests NaN before any comparison.
 */
#include "optimal_group_photo/service/ogp_engine_progress.h"

#include <algorithm>
#include <cmath>

double ogpEngineProgressFraction(double progress) {
  if (std::isnan(progress)) return 1;
  const double fraction = progress > 1 ? progress / 100 : progress;
  return std::max(0.0, std::min(fraction, 1.0));
}
