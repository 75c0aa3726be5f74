// A pick operation refused because the stored state does not allow it (no preset, a missing preset); the
// message is the text shown to the user.
#pragma once

#include <QString>

#include <stdexcept>

#include "app_export.h"

class APP_EXPORT PpStateError : public std::runtime_error {
 public:
  explicit PpStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};
