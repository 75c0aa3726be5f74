// How the slide show's effects draw a page on its way: p is the page's offset from the resting place (0 in
// place, 0 … 1 coming in from the right, 0 … −1 leaving to the left), applied on top of the pages' own
// movement.
#pragma once

#include <QString>
#include <QTransform>

#include "app_export.h"

struct PpSlidePageLook {
  QTransform transform;  // about the page's own coordinates
  double opacity = 1;
  bool blank = false;  // nothing is drawn
  bool black = false;  // plain black in place of the photo
};

APP_EXPORT PpSlidePageLook ppSlidePageLook(const QString& effect, double p, QSizeF page, double windowWidth);
