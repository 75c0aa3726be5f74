// The AI repaint's share of the system configuration: the switch that gates the tool ("ai_inpait_enable")
// and the vendor lists per preset ("ai_inpait_vendors", a JSON text). One object for the process; start-up
// and the home frame apply each fetched configuration, which replaces the switch and every list.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "app_export.h"
#include "service/ai_image/ai_image_api_vendor.h"
#include "service/ai_image/ai_image_model_preset.h"

class APP_EXPORT AiInpaintRemoteConfig {
 public:
  AiInpaintRemoteConfig() = default;
  AiInpaintRemoteConfig(const AiInpaintRemoteConfig&) = delete;
  AiInpaintRemoteConfig& operator=(const AiInpaintRemoteConfig&) = delete;

  static AiInpaintRemoteConfig& instance();

  // The switch is on exactly when "ai_inpait_enable" is "1". Every list is cleared, then refilled from
  // "ai_inpait_vendors": per preset, the elements that are objects with a non-empty "vendor" and
  // "baseUrl", in the given order; a preset keeps a list only when one vendor was retained. A text that
  // is no JSON object leaves the lists empty; nothing is reported.
  void apply(const QMap<QString, QString>& configuration);

  // False until a configuration with "ai_inpait_enable" "1" was applied.
  bool aiInpaintEnabled() const { return _aiInpaintEnabled; }
  // The list the last configuration gave the preset, or none (the built-in vendors serve then).
  std::optional<QList<AiImageApiVendor>> configuredVendors(AiImageModelPreset preset) const;

  // The configured list of the preset, else its built-in list; never empty.
  QList<AiImageApiVendor> vendorsFor(AiImageModelPreset preset) const;
  // The first vendor of the preset whose normalised base URL equals the given one; none for a blank URL.
  std::optional<AiImageApiVendor> vendorForBaseUrl(AiImageModelPreset preset, const QString& baseUrl) const;
  // Whether the vendor is one of the preset's configured or built-in vendors (never the placeholder).
  bool isPresetVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor) const;
  // The preset's first official vendor, else its first vendor.
  AiImageApiVendor defaultVendorFor(AiImageModelPreset preset) const;
  // Maps a stored base URL back to a vendor: a configured one, the default for a blank URL, a matching
  // custom vendor, else a new custom vendor named by the stored name (or "自定义").
  AiImageApiVendor resolveVendorWithCustom(AiImageModelPreset preset, const QString& baseUrl, const QString& vendorName,
                                           const QList<AiImageApiVendor>& customVendors) const;
  // The combo's entries: the preset's vendors, the custom vendors not yet listed, the placeholder last.
  QList<AiImageApiVendor> vendorOptionsFor(AiImageModelPreset preset, const QList<AiImageApiVendor>& customVendors) const;

  static QString officialNetworkHint(const AiImageApiVendor& vendor);
  static QString normalizeBaseUrl(const QString& baseUrl) { return normalizeAiImageBaseUrl(baseUrl); }

 private:
  bool _aiInpaintEnabled = false;
  QMap<QString, QList<AiImageApiVendor>> _vendorLists;  // by preset name, never an empty list
  // The built-in vendors: each maker's official endpoint.
  static QList<AiImageApiVendor> defaultVendors(AiImageModelPreset preset);
};
