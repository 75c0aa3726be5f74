// The long image's geometry at one build: its base (common width or height), border, gaps, the real size
// in output pixels, kept within 65500 on its long side, and the drawn size at the preview's scale.
#pragma once

#include <QList>
#include <QSize>
#include <QSizeF>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_tool_state.h"

inline constexpr int kJigsawLongestSide = 65500;
inline constexpr int kJigsawLargestLongBase = 16000;

struct APP_EXPORT JigsawLongLayout {
  double baseSize = 0;      // B
  double innerSize = 0;     // d = B − 2a
  double border = 0;        // a
  double spacing = 0;       // c
  double length = 0;        // L, the strip's exact length in output pixels
  double fitScale = 1;      // the real size fitted into the preview area
  double displayScale = 1;  // g
  double displayWidth = 0;
  double displayHeight = 0;
  int realWidth = 0;
  int realHeight = 0;
  // Photo lengths along the strip in output pixels, one per photo.
  QList<double> lengths;

  double displayBorder() const { return border * displayScale; }
  double displaySpacing() const { return spacing * displayScale; }
  double displayInnerSize() const { return innerSize * displayScale; }
};

// One size per photo in photo order; a photo whose size is unknown is laid out as a square of the inner
// size, so the photos after it keep their own proportions. g is the fit scale while `needsAutoScale` is
// set, else the state's scale.
APP_EXPORT JigsawLongLayout jigsawLongLayout(const JigsawToolState& state, const QList<std::optional<QSize>>& sizes,
                                             QSizeF area);
