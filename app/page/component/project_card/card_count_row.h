// The line under a project card's name that shows two counters and the creation time: each counter a glyph
// 5 pixels from its number (12), the second 15 pixels after the first, and the time (10) at the right end,
// on one line and elided to what the counters leave (all at the card's scale).
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "app_export.h"
#include "page/component/project_card/card_glyphs.h"

struct CardCounter {
  CardGlyph glyph;
  double glyphSize;  // at scale 1
  std::int64_t count;
  QString objectName;  // of the number's label
};

APP_EXPORT std::unique_ptr<QWidget> buildCardCountRow(double scale, double width, const CardCounter& first,
                                                      const CardCounter& second, const QString& createdText);
