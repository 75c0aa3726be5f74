// The user's connection of one preset: the vendor's base URL, the key and, for a custom vendor, its name.
// A working copy of it is what the settings dialog edits.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

#include "app_export.h"

struct APP_EXPORT AiImageModelConnection {
  QString baseUrl;
  QString apiKey;
  QString vendorName;  // only for a custom vendor

  // Both the trimmed base URL and the trimmed key are non-empty.
  bool isConfigured() const;
  // What is missing, for the user; none when configured.
  std::optional<QString> configurationHint() const;
  AiImageModelConnection copy() const { return *this; }

  // Members as text; missing, null or a value that is no object give the empty connection.
  static AiImageModelConnection fromJson(const QJsonValue& value);
  // "vendorName" only when it is not blank; the key is written as given (the store blanks it).
  QJsonObject toJson() const;
};
