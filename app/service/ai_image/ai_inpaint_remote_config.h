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

 private:
  bool _aiInpaintEnabled = false;
  QMap<QString, QList<AiImageApiVendor>> _vendorLists;  // by preset name, never an empty list
};
