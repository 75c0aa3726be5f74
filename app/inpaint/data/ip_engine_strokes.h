// The strokes the engine repairs with: the stored strokes (display units) in the photo's pixels, points
// held inside the photo once its pixel size is known.
#pragma once

#include <vector>

#include "app_export.h"
#include "bridge/records/inpaint.h"
#include "inpaint/data/ip_edit_data.h"

// `pixelRatio`: the display's device pixel ratio now. A pixel size below 1 (not measured yet) leaves that
// axis unclamped; otherwise coordinates are held to [0, size − 1]. Radii are scaled, never clamped.
APP_EXPORT std::vector<bridge::InpaintStroke> ipEngineStrokes(const std::vector<IpStrokeData>& strokes,
                                                              double pixelRatio, int pixelWidth, int pixelHeight);
