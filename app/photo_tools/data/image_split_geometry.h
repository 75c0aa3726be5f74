// The image split's model without pixels: the cut lines the settings give on a photo of a size, the lines
// the user dragged, the strip centres, the pieces' rectangles and the pixels-per-piece entry.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

#include "app_export.h"

enum class PtSplitAxisMode { Vertical, Horizontal, Grid };
enum class PtSplitKind { Equal, Precise };

struct PtSplitSettings {
  PtSplitAxisMode axisMode = PtSplitAxisMode::Vertical;
  PtSplitKind splitKind = PtSplitKind::Equal;
  int equalCount = 4;
  int gridRows = 2;
  int gridCols = 2;
  std::optional<qint64> precisePx;  // as splitParsePrecisePx gives it
  int gridPreset = 4;               // the grid card chosen last (4, 6 or 9); it only marks that card
};

// Positions as fractions of the width (vertical lines) and the height (horizontal lines), strictly inside.
struct PtSplitLines {
  std::vector<double> vertical;
  std::vector<double> horizontal;
  bool operator==(const PtSplitLines&) const = default;
};

// Lines the user dragged; none: the computed lines stand.
struct PtSplitManualGuides {
  std::optional<std::vector<double>> vertical;
  std::optional<std::vector<double>> horizontal;
};

// None for an empty or blank entry, -1 for one that is not a decimal integer of at least 1, else the value.
APP_EXPORT std::optional<qint64> splitParsePrecisePx(const QString& text);

// The lines of the settings on a photo of `size`; none without a photo (an empty size).
APP_EXPORT PtSplitLines splitComputeLines(const PtSplitSettings& settings, QSize size);
// The computed lines, each axis replaced by its manual list while that has as many entries.
APP_EXPORT PtSplitLines splitEffectiveLines(const PtSplitLines& computed, const PtSplitManualGuides& manual);
// Moves one line by deltaNorm, no closer than one image pixel to its neighbours and the edges; false when
// nothing moved.
APP_EXPORT bool splitDragGuide(PtSplitManualGuides& manual, const PtSplitLines& computed, QSize size, bool verticalLine,
                               int index, double deltaNorm);
// The centres of the strips between the mode's lines, for their numbers; none in the grid mode.
APP_EXPORT std::vector<double> splitStripCentres(const PtSplitLines& effective, PtSplitAxisMode mode);
// The pieces in writing order: strips left to right or top to bottom, a grid row by row from the top.
APP_EXPORT std::vector<QRect> splitPieceRects(const PtSplitLines& effective, PtSplitAxisMode mode, QSize size);
// How many pieces splitPieceRects gives, counted without making them.
APP_EXPORT qint64 splitPieceCount(const PtSplitLines& effective, PtSplitAxisMode mode, QSize size);
