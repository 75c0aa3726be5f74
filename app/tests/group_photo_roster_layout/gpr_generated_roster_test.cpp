// Generated group photos whose seats are known by design: head boxes in rows, back rows standing in the
// gaps of the row in front, jittered sizes and heights, tilted photos with landmarks and a long panorama.
// Each must be seated exactly as designed. Over random inputs, no refinement invents a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "group_photo_roster/service/gpr_grid_layout.h"
#include "group_photo_roster/service/gpr_grid_row_refinement.h"
#include "group_photo_roster/service/gpr_grid_rows.h"

namespace gpr_generated_test {
namespace {

struct RosterDesign {
  std::vector<int> rowSizes;  // front row first
  double rowGap = 1.3;        // in face heights, between neighbouring rows
  double tiltDegrees = 0;
  unsigned seed = 1;
};

struct GeneratedRoster {
  std::vector<GprLayoutPoint> points;
  GprLandmarkList landmarks;
  GprImageDimensions dimensions;
  std::vector<GprSeat> designed;  // row, and left-to-right position in the row as col
};

constexpr double kFace = 80;

GeneratedRoster generate(const RosterDesign& design) {
  std::mt19937 random(design.seed);
  std::uniform_real_distribution<double> jitter(-1, 1);
  const double spacing = 1.75 * kFace;
  GeneratedRoster roster;
  std::vector<std::pair<double, double>> centres;
  std::vector<double> heights;
  for (std::size_t r = 0; r < design.rowSizes.size(); ++r) {
    const int size = design.rowSizes[r];
    const double widest = static_cast<double>(*std::max_element(design.rowSizes.begin(), design.rowSizes.end()));
    // Centred above the front row and shifted by half a place on every other row.
    const double left = (widest - size) * spacing / 2 + (r % 2 ? spacing / 2 : 0);
    for (int k = 0; k < size; ++k) {
      centres.emplace_back(left + k * spacing + jitter(random) * 0.08 * kFace,
                           -static_cast<double>(r) * design.rowGap * kFace + jitter(random) * 0.08 * kFace);
      heights.push_back(kFace * (1 + 0.08 * jitter(random)));
      roster.designed.push_back({k + 1, static_cast<int>(r) + 1});
    }
  }
  const double angle = design.tiltDegrees * std::numbers::pi / 180;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (std::size_t i = 0; i < centres.size(); ++i) {
    const auto [x, y] = centres[i];
    const GprLayoutPoint point{3000 + c * x - s * y, 3000 + s * x + c * y, heights[i]};
    roster.points.push_back(point);
    const double g = heights[i] * 0.4;
    const auto at = [&](double dx, double dy) { return GprLandmarkPoint{point.cx + c * dx - s * dy, point.cy + s * dx + c * dy}; };
    roster.landmarks.push_back(GprFaceLandmark{{at(-g / 2, -g / 4), at(g / 2, -g / 4), at(0, g / 8), at(-g / 3, g / 2), at(g / 3, g / 2)}});
  }
  const auto [minX, maxX] = std::minmax_element(roster.points.begin(), roster.points.end(), [](auto& a, auto& b) { return a.cx < b.cx; });
  const auto [minY, maxY] = std::minmax_element(roster.points.begin(), roster.points.end(), [](auto& a, auto& b) { return a.cy < b.cy; });
  // The people's bodies below the front row and some room around.
  roster.dimensions = {maxY->cy - minY->cy + 8 * kFace, maxX->cx - minX->cx + 4 * kFace};
  return roster;
}

// Row and left-to-right position of every face as seated.
std::vector<GprSeat> seatedPositions(const GeneratedRoster& roster, const std::vector<GprSeat>& seats) {
  std::vector<GprSeat> out(seats.size());
  for (std::size_t i = 0; i < seats.size(); ++i) {
    int position = 1;
    for (std::size_t j = 0; j < seats.size(); ++j) {
      if (j != i && seats[j].row == seats[i].row && roster.points[j].cx < roster.points[i].cx) ++position;
    }
    out[i] = {position, seats[i].row};
  }
  return out;
}

// Designs that the layout seats as designed: two to eight rows of 6 to 40 people, back rows one short,
// level and tilted photos. Rows closer than about 1.8 face heights are one row to the layout as soon as
// there are few of them, so the gaps here are wider.
// "designed row/seated row:designed position/seated position" of every face that differs.
std::string mismatches(const GeneratedRoster& roster, const std::vector<GprSeat>& seats) {
  std::string text;
  const std::vector<GprSeat> seated = seatedPositions(roster, seats);
  for (std::size_t i = 0; i < seated.size(); ++i) {
    if (seated[i] == roster.designed[i]) continue;
    text += " " + std::to_string(roster.designed[i].row) + "/" + std::to_string(seated[i].row) + ":" +
            std::to_string(roster.designed[i].col) + "/" + std::to_string(seated[i].col);
  }
  return text;
}

std::vector<RosterDesign> designs() {
  const auto rows = [](int count, int size) {
    std::vector<int> sizes(static_cast<std::size_t>(count), size);
    if (size > 3) sizes.back() -= 1;
    return sizes;
  };
  return {{rows(2, 3), 1.9, 12, 1},   {rows(2, 5), 1.9, 0, 2},    {rows(2, 5), 1.9, -7, 3},
          {rows(2, 8), 1.9, 12, 4},   {rows(2, 12), 3.0, -7, 5},  {rows(2, 12), 2.4, 12, 6},
          {rows(2, 20), 1.9, 0, 7},   {rows(3, 8), 2.4, -7, 8},   {rows(3, 8), 3.0, 12, 9},
          {rows(3, 12), 2.4, 12, 10}, {rows(4, 3), 2.4, -7, 11},  {rows(4, 5), 1.5, -7, 12},
          {rows(4, 8), 1.5, 12, 13},  {rows(5, 8), 1.9, 12, 14},  {rows(5, 3), 2.4, 12, 15},
          {rows(6, 3), 1.5, -7, 16},  {rows(7, 3), 1.9, 12, 17},  {rows(7, 5), 2.4, -7, 18},
          {rows(8, 3), 1.9, 12, 19},  {rows(8, 5), 2.4, -7, 20},  {rows(8, 5), 1.9, 0, 21}};
}

std::string describe(const RosterDesign& design) {
  std::string text = "rows";
  for (int size : design.rowSizes) text += " " + std::to_string(size);
  return text + ", gap " + std::to_string(design.rowGap) + " h, tilt " + std::to_string(design.tiltDegrees) + "°";
}

TEST(GprGeneratedRosterTest, EveryDesignedRosterIsSeatedAsDesigned) {
  int failures = 0;
  for (const RosterDesign& design : designs()) {
    const GeneratedRoster roster = generate(design);
    const std::vector<GprSeat> seats = computeGprGridLayout(roster.points, roster.dimensions, roster.landmarks);
    const bool asDesigned = seatedPositions(roster, seats) == roster.designed;
    failures += asDesigned ? 0 : 1;
    EXPECT_TRUE(asDesigned) << describe(design) << mismatches(roster, seats);
  }
  EXPECT_EQ(failures, 0);
}

TEST(GprGeneratedRosterTest, ATwoRowPanoramaOfOneHundredTwentyPeople) {
  const GeneratedRoster roster = generate({{60, 60}, 2.0, 0, 77});
  ASSERT_TRUE(gprInferWideGroupLayout(roster.points, roster.dimensions));
  const std::vector<GprSeat> seats = computeGprGridLayout(roster.points, roster.dimensions, roster.landmarks);
  EXPECT_EQ(seatedPositions(roster, seats), roster.designed) << mismatches(roster, seats);
}

TEST(GprGeneratedRosterTest, NoRefinementCreatesALabelTheClusteringDidNotProduce) {
  std::mt19937 random(20261228);
  std::uniform_real_distribution<double> x(0, 3000);
  std::uniform_real_distribution<double> y(0, 900);
  std::uniform_real_distribution<double> size(30, 90);
  using Refinement = GprRowLabels (*)(const std::vector<GprLayoutPoint>&, const GprRowLabels&, double);
  const std::vector<std::pair<const char*, Refinement>> refinements = {
      {"neighbourhood", gpr_grid::refineRowsByCxNeighborhood},
      {"snap", gpr_grid::snapAdjacentRowMedians},
      {"strip merge", gpr_grid::mergeAdjacentRowsWhenStripOverlaps},
      {"gaps", gpr_grid::refineRowsByHorizontalGaps},
      {"wide band", gpr_grid::refineWideRowsByCxBand}};
  for (int round = 0; round < 200; ++round) {
    std::vector<GprLayoutPoint> points(static_cast<std::size_t>(6 + round % 60));
    for (GprLayoutPoint& p : points) p = {x(random), y(random), size(random)};
    const double h = gpr_grid::medianHeight(points);
    const int k = 2 + round % 6;
    const GprRowLabels clustered = gpr_grid::assignRowsKMeansCy(points, k, h);
    const std::vector<int> produced = gpr_grid::distinctLabels(clustered);
    for (const auto& [name, refine] : refinements) {
      for (int label : gpr_grid::distinctLabels(refine(points, clustered, h))) {
        EXPECT_TRUE(std::binary_search(produced.begin(), produced.end(), label)) << name << " round " << round;
      }
    }
    EXPECT_LE(gpr_grid::distinctLabels(gpr_grid::fullAutoRowPipelineWithStrip(points, h)).size(),
              gpr_grid::distinctLabels(gpr_grid::assignRowsKMeansCy(points, std::nullopt, h)).size());
  }
}

}  // namespace
}  // namespace gpr_generated_test
