// The image split's model without pixels: the cut lines the settings give on a photo of a size, the lines
// the user dragged, the strip centres, the pieces' rectangles and the pixels-per-piece entry.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "app_export.h"

enum class SplitAxisMode { Vertical, Horizontal, Grid };
enum class SplitKind { Equal, Precise };

struct SplitSettings {
  SplitAxisMode axisMode = SplitAxisMode::Vertical;
  SplitKind splitKind = SplitKind::Equal;
  int equalCount = 4;
  int gridRows = 2;
  int gridCols = 2;
  std::optional<qint64> precisePx;  // as splitParsePrecisePx gives it
};

// Positions as fractions of the width (vertical lines) and the height (horizontal lines), strictly inside.
struct SplitLines {
  std::vector<double> vertical;
  std::vector<double> horizontal;
  bool operator==(const SplitLines&) const = default;
};

// Lines the user dragged; none: the computed lines stand.
struct SplitManualGuides {
  std::optional<std::vector<double>> vertical;
  std::optional<std::vector<double>> horizontal;
};

// None for an empty or blank entry, -1 for one that is not a decimal integer of at least 1, else the value.
APP_EXPORT std::optional<qint64> splitParsePrecisePx(const QString& text);

// The lines of the settings on a photo of `size`; none without a photo (an empty size).
APP_EXPORT SplitLines splitComputeLines(const SplitSettings& settings, QSize size);
// The computed lines, each axis replaced by its manual list while that has as many entries.
APP_EXPORT SplitLines splitEffectiveLines(const SplitLines& computed, const SplitManualGuides& manual);
// Moves one line by deltaNorm, no closer than one image pixel to its neighbours and the edges; false when
// nothing moved.
APP_EXPORT bool splitDragGuide(SplitManualGuides& manual, const SplitLines& computed, QSize size, bool verticalLine,
                               int index, double deltaNorm);
// The centres of the strips between the mode's lines, for their numbers; none in the grid mode.
APP_EXPORT std::vector<double> splitStripCentres(const SplitLines& effective, SplitAxisMode mode);
// The pieces in writing order: strips left to right or top to bottom, a grid row by row from the top.
APP_EXPORT std::vector<QRect> splitPieceRects(const SplitLines& effective, SplitAxisMode mode, QSize size);
// How many pieces splitPieceRects gives, counted without making them.
APP_EXPORT qint64 splitPieceCount(const SplitLines& effective, SplitAxisMode mode, QSize size);
