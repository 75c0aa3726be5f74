// A vendor (API endpoint) that can serve a preset: a configured, built-in or user-defined one.
#pragma once

#include <QString>

struct AiImageApiVendor {
  QString vendor;   // display name
  QString baseUrl;  // as configured or typed, not normalised
  bool isOfficial = false;
  bool isCustom = false;
};
