// Where a window's frame must go to be seen whole: inside the screen's available area. A main window that
// could not be maximised may otherwise keep the small splash's place with its larger frame, its buttons off
// the screen.
#pragma once

#include <QRect>

#include "app_export.h"

// `frame` shrunk to the available area where larger, then moved by the least that puts it inside.
APP_EXPORT QRect fitFrameInto(QRect frame, QRect available);
