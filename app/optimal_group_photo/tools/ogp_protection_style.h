// The colour of eraser protection regions in the tools' controls, as on the photo.
#pragma once

#include <QColor>

inline QColor ogpProtectionColour() { return QColor(0x2D, 0xD4, 0xBF); }
