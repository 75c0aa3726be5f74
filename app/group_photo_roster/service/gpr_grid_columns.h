// Columns of seated faces: every row is aligned, in its left-to-right order, to the positions of the row
// with the most faces, so a shorter row keeps the columns of the people it stands behind or in front of.
#pragma once

#include <cstddef>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/service/gpr_grid_measures.h"

namespace gpr_grid {

// One column per point; empty for no points.
APP_EXPORT std::vector<int> colAssignmentForRows(const std::vector<GprLayoutPoint>& points, const GprRowLabels& rows);
// Columns of one row's members (given left to right) against the reference cx values (ascending): the
// order-keeping match with the smallest total distance; more members than references count 1 .. i.
APP_EXPORT std::vector<int> assignColsOrdered(const std::vector<std::size_t>& members, const std::vector<double>& references,
                                              const std::vector<GprLayoutPoint>& points);

}  // namespace gpr_grid
