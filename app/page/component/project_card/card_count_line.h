// The line under a card's name that counts what the project holds: each count behind its glyph, 15 apart at
// the card's scale, and the creation time on the right in what the counts leave, on one line, elided.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/project_card/card_glyphs.h"

struct CardCount {
  CardGlyph glyph = CardGlyph::Photo;
  double iconSize = 12;  // at scale 1
  std::int64_t count = 0;
  QString objectName;  // of the count's label
};

// The counts at 12 and the time at 10, times `scale`, in `width`; the time's label is "createdAt" and
// carries the whole text as its tooltip.
APP_EXPORT std::unique_ptr<QWidget> buildCardCountLine(double scale, double width, const std::vector<CardCount>& counts,
                                                       const QString& createdText);
