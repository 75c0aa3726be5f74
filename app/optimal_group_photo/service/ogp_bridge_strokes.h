// Retouch strokes as the engine takes them.
#pragma once

#include <bridge/records/group_photo_edit.h>

#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

APP_EXPORT std::vector<bridge::OgpCloneStampStroke> ogpBridgeStrokes(const std::vector<OgpRetouchStroke>& strokes);
