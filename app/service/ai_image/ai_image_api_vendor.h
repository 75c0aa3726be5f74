// A vendor (API endpoint) that can serve a preset: a configured, built-in or user-defined one. Two vendors
// are the same vendor when their normalised base URLs are equal; name and flags do not count.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include "app_export.h"
#include "service/ai_image/ai_image_base_url.h"

inline constexpr char kAiImageCustomVendorPlaceholderUrl[] = "__custom_new__";

struct APP_EXPORT AiImageApiVendor {
  QString vendor;   // display name
  QString baseUrl;  // as configured or typed, not normalised
  bool isOfficial = false;
  bool isCustom = false;

  // The combo entry that stands for defining a new vendor; never stored.
  static AiImageApiVendor customPlaceholder();

  QString normalizedBaseUrl() const { return normalizeAiImageBaseUrl(baseUrl); }
  bool isNewCustomPlaceholder() const { return baseUrl == QLatin1String(kAiImageCustomVendorPlaceholderUrl); }
  bool isLaozhang() const;

  // A stored custom vendor: "isOfficial" reads true from true, 1 or "1".
  static AiImageApiVendor fromJson(const QJsonObject& object);
  QJsonObject toJson() const;

  friend bool operator==(const AiImageApiVendor& a, const AiImageApiVendor& b) {
    return a.normalizedBaseUrl() == b.normalizedBaseUrl();
  }
};

inline size_t qHash(const AiImageApiVendor& vendor, size_t seed = 0) { return qHash(vendor.normalizedBaseUrl(), seed); }

// True for true, 1 and "1" (the forms the service and older settings use for flags).
APP_EXPORT bool aiImageVendorOfficialFlag(const QJsonValue& value);
// A member's text form; missing or null give the empty text.
APP_EXPORT QString aiImageJsonText(const QJsonValue& value);
