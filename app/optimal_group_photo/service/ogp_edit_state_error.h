// The error of an edit service refusing data it cannot work on (a missing face point, a malformed preview
// buffer, a baked face without its anchor).
#pragma once

#include <stdexcept>
#include <string>

#include "app_export.h"

class APP_EXPORT OgpEditStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
