// A model-management step refused because the app and the engine disagree on what exists (an unknown
// model id or pack) or a pack could not be made ready.
#pragma once

#include <QString>

#include <stdexcept>

#include "app_export.h"

class APP_EXPORT ModelStateError : public std::runtime_error {
 public:
  explicit ModelStateError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};
