// The faded look of a project card's details line: its texts and icons drawn at a fraction of their
// opacity by their own pens, so the line costs no offscreen pass when the card is painted.
#pragma once

#include <QWidget>

#include "app_export.h"

// Fades `details` and everything in it to `opacity` (0 to 1): the text colours of its palette and of any
// child that set its own, and the colour of its card icons.
APP_EXPORT void fadeCardDetails(QWidget& details, double opacity);
