/*
 * Turns split settings into cut lines, lines into pixel spans and spans into rectangles.
 * splitComputeLines gives fractions of the photo's sides, splitEffectiveLines puts dragged lines
 * in their place, and the result feeds splitStripCentres, splitPieceRects and splitPieceCount.
 * Rectangles and count both go through spans, so they agree on the number of pieces. No state is
 * kept here: dragged lines live in the caller's PtSplitManualGuides, which splitDragGuide changes.
 */
#include "photo_tools/data/image_split_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxCount = 999;
constexpr double kTinyGap = 0.000001;

// A count of 4 gives 0.25, 0.5 and 0.75; a count of 1 or less gives no lines, so the side stays
// whole.
std::vector<double> evenPositions(int count) {
  const int n = std::clamp(count, 1, kMaxCount);
  std::vector<double> positions;
  for (int i = 1; i < n; ++i) positions.push_back(double(i) / double(n));
  return positions;
}

// The step must be at least 1, or the loop would not end. A step of 300 on a side of 1000 gives
// 0.3, 0.6 and 0.9, which leaves a last piece of 100 pixels.
std::vector<double> precisePositions(qint64 step, int side) {
  std::vector<double> positions;
  for (qint64 d = step; d < side; d += step) positions.push_back(double(d) / double(side));
  return positions;
}

// Pixel boundaries along a side: 0, the lines' floors, the side.
std::vector<int> pixelBoundaries(std::vector<double> lines, int side) {
  std::sort(lines.begin(), lines.end());
  std::vector<int> bounds{0};
  for (const double line : lines) bounds.push_back(int(std::floor(line * double(side))));
  bounds.push_back(side);
  return bounds;
}

struct Span {
  int from;
  int to;
};

// Lines that floor to the same pixel enclose an empty strip, which is dropped: 8 equal parts of a
// 4-pixel side give the bounds 0,0,1,1,2,2,3,3,4 and so 4 spans.
std::vector<Span> spans(const std::vector<double>& lines, int side) {
  const std::vector<int> bounds = pixelBoundaries(lines, side);
  std::vector<Span> result;
  for (size_t i = 1; i < bounds.size(); ++i)
    if (bounds[i - 1] < bounds[i]) result.push_back({bounds[i - 1], bounds[i]});
  return result;
}

}  // namespace

std::optional<qint64> splitParsePrecisePx(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 value = trimmed.toLongLong(&ok, 10);  // decimal only: "0x10" is no number of pixels
  // A number too large for 64 bits fails the parse as well and ends here.
  if (!ok || value < 1) return -1;
  return value;
}

PtSplitLines splitComputeLines(const PtSplitSettings& settings, QSize size) {
  if (size.isEmpty()) return {};
  if (settings.axisMode == PtSplitAxisMode::Grid)
    return {evenPositions(settings.gridCols), evenPositions(settings.gridRows)};
  const bool vertical = settings.axisMode == PtSplitAxisMode::Vertical;
  std::vector<double> positions;
  if (settings.splitKind == PtSplitKind::Equal) {
    positions = evenPositions(settings.equalCount);
  } else if (settings.precisePx && *settings.precisePx >= 1) {
    // An entry of none or -1 does not get here: there are no lines then, and the photo stays one
    // piece.
    positions = precisePositions(*settings.precisePx, vertical ? size.width() : size.height());
  }
  PtSplitLines lines;
  (vertical ? lines.vertical : lines.horizontal) = std::move(positions);
  return lines;
}

PtSplitLines splitEffectiveLines(const PtSplitLines& computed, const PtSplitManualGuides& manual) {
  PtSplitLines lines = computed;
  // A list of another length was dragged when the settings or the size gave other lines; it is
  // passed over here but not erased.
  if (manual.vertical && manual.vertical->size() == computed.vertical.size()) lines.vertical = *manual.vertical;
  if (manual.horizontal && manual.horizontal->size() == computed.horizontal.size())
    lines.horizontal = *manual.horizontal;
  return lines;
}

bool splitDragGuide(PtSplitManualGuides& manual, const PtSplitLines& computed, QSize size, bool verticalLine, int index,
                    double deltaNorm) {
  if (size.isEmpty() || deltaNorm == 0) return false;
  const int side = verticalLine ? size.width() : size.height();
  const double gap = side < 1 ? kTinyGap : 1.0 / double(side);
  const std::vector<double>& axis = verticalLine ? computed.vertical : computed.horizontal;
  if (axis.empty() || index < 0 || index >= int(axis.size())) return false;
  std::optional<std::vector<double>>& lines = verticalLine ? manual.vertical : manual.horizontal;
  // The first drag on an axis, or the first after its line count changed, starts from the computed
  // lines.
  if (!lines || lines->size() != axis.size()) lines = axis;
  std::vector<double>& moved = *lines;
  // With lines at 0.25, 0.5 and 0.75 on 100 pixels the middle one may lie within 0.26..0.74, so a
  // drag by 0.4 ends at 0.74. std::clamp needs lower <= upper, hence the check before it.
  const double lower = index == 0 ? gap : moved[index - 1] + gap;
  const double upper = index + 1 == int(moved.size()) ? 1 - gap : moved[index + 1] - gap;
  // Neighbours closer than two pixels leave no room: the line stays where it is.
  if (lower > upper) return false;
  moved[index] = std::clamp(moved[index] + deltaNorm, lower, upper);
  return true;
}

std::vector<double> splitStripCentres(const PtSplitLines& effective, PtSplitAxisMode mode) {
  if (mode == PtSplitAxisMode::Grid) return {};
  std::vector<double> bounds = mode == PtSplitAxisMode::Vertical ? effective.vertical : effective.horizontal;
  std::sort(bounds.begin(), bounds.end());
  bounds.insert(bounds.begin(), 0.0);
  bounds.push_back(1.0);
  std::vector<double> centres;
  for (size_t i = 1; i < bounds.size(); ++i) centres.push_back((bounds[i - 1] + bounds[i]) / 2);
  return centres;
}

std::vector<QRect> splitPieceRects(const PtSplitLines& effective, PtSplitAxisMode mode, QSize size) {
  if (size.isEmpty()) return {};
  // An axis the mode does not cut is one full span, whatever lines it holds.
  const std::vector<Span> columns =
      mode == PtSplitAxisMode::Horizontal ? std::vector<Span>{{0, size.width()}} : spans(effective.vertical, size.width());
  const std::vector<Span> rows =
      mode == PtSplitAxisMode::Vertical ? std::vector<Span>{{0, size.height()}} : spans(effective.horizontal, size.height());
  std::vector<QRect> pieces;
  pieces.reserve(rows.size() * columns.size());
  // Neighbouring spans share a boundary, so the pieces leave no gap: a 2 × 2 grid on 101 × 51
  // pixels has widths 50 and 51, heights 25 and 26.
  for (const Span& row : rows)
    for (const Span& column : columns)
      pieces.emplace_back(column.from, row.from, column.to - column.from, row.to - row.from);
  return pieces;
}

qint64 splitPieceCount(const PtSplitLines& effective, PtSplitAxisMode mode, QSize size) {
  if (size.isEmpty()) return 0;
  const qint64 columns = mode == PtSplitAxisMode::Horizontal ? 1 : qint64(spans(effective.vertical, size.width()).size());
  const qint64 rows = mode == PtSplitAxisMode::Vertical ? 1 : qint64(spans(effective.horizontal, size.height()).size());
  return columns * rows;
}
