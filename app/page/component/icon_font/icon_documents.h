// The SVG artwork behind each icon: its view box width (the height is always 1024) and its paths, each
// with the fill it has when no colour is asked for.
#pragma once

#include <span>

#include "app_export.h"
#include "page/component/icon_font/icon_names.h"

struct IconPath {
  const char* data;
  const char* defaultFill;  // "#RRGGBB"
};

struct IconDocument {
  int viewBoxWidth;
  std::span<const IconPath> paths;
};

APP_EXPORT const IconDocument& iconDocument(IconNames name);
