// Faces the roster leaves out of a layout: faces alone in their row, and faces far from all others. Both
// name some faces only while they are few (at most a third) and at least four others remain.
#pragma once

#include <cstddef>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/service/gpr_grid_measures.h"

// Indices of the seats that are alone in their row.
APP_EXPORT std::vector<std::size_t> gprLocalIndicesOnSingletonGridRows(const std::vector<GprSeat>& seats);
// Indices of the points whose second-nearest neighbour lies at least max(12 × the median of that
// distance, 6) face heights away.
APP_EXPORT std::vector<std::size_t> gprLocalIndicesOfExtremeSpatialOutlierFaces(const std::vector<GprLayoutPoint>& points);
