// The user's AI image settings: one connection per preset, the custom vendors they defined, and the key
// last entered for each vendor (by normalised base URL). A value: callers load it when they need it.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

#include "app_export.h"
#include "service/ai_image/ai_image_api_vendor.h"
#include "service/ai_image/ai_image_model_connection.h"
#include "service/ai_image/ai_image_model_preset.h"

// Normalised base URL → key.
using AiImageVendorApiKeys = QMap<QString, QString>;

class APP_EXPORT AiImageApiSettings {
 public:
  AiImageApiSettings() = default;

  AiImageModelConnection connectionFor(AiImageModelPreset preset) const { return _connections[index(preset)]; }
  void setConnection(AiImageModelPreset preset, const AiImageModelConnection& connection) {
    _connections[index(preset)] = connection;
  }
  QList<AiImageApiVendor> customVendorsFor(AiImageModelPreset preset) const { return _customVendors[index(preset)]; }
  // Every vendor is kept as a custom one.
  void setCustomVendorsFor(AiImageModelPreset preset, const QList<AiImageApiVendor>& vendors);
  AiImageVendorApiKeys vendorApiKeysFor(AiImageModelPreset preset) const { return _vendorApiKeys[index(preset)]; }
  void setVendorApiKeysFor(AiImageModelPreset preset, const AiImageVendorApiKeys& keys) {
    _vendorApiKeys[index(preset)] = keys;
  }
  bool isConfiguredFor(AiImageModelPreset preset) const { return connectionFor(preset).isConfigured(); }
  std::optional<QString> configurationHintFor(AiImageModelPreset preset) const {
    return connectionFor(preset).configurationHint();
  }
  // A configured connection's key is remembered under its base URL unless a key is remembered there.
  void seedRememberedKeys();

  // Reads the stored document (or its flat older form {"baseUrl", "apiKey"}); members of the wrong type
  // are skipped.
  static AiImageApiSettings fromJson(const QJsonObject& document);
  // The document with the keys as they are held; the storage writes it without them.
  QJsonObject toJson() const;
  // Whether the document carries a key anywhere (a connection's "apiKey" or "vendorApiKeys").
  static bool documentHoldsKeys(const QJsonObject& document);

 private:
  static constexpr std::size_t index(AiImageModelPreset preset) { return aiImageModelPresetIndex(preset); }

  std::array<AiImageModelConnection, 2> _connections;
  std::array<QList<AiImageApiVendor>, 2> _customVendors;
  std::array<AiImageVendorApiKeys, 2> _vendorApiKeys;
};
