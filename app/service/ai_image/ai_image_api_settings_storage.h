// Where the AI image settings live: the document "ai_image_api_settings" of the key-value store without any
// key, and one credential item per preset ("ai_image_api_keys/<preset>") with the connection's key and the
// remembered keys. Older documents and the legacy entry "ogp_ai_inpaint_api_config" that still carry keys
// have them moved into the credential store as soon as they are read. When the credential store is missing
// or fails (anything but a refusal), the keys stay in this object's memory for the running process only, as
// the session token does; they are never written in clear text. Used on the UI thread; one object serves
// the process.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "service/ai_image/ai_image_api_settings.h"
#include "utils/credential_store.h"

class AppKeyValueStore;

inline constexpr char kAiImageApiSettingsKey[] = "ai_image_api_settings";
inline constexpr char kAiImageLegacyApiConfigKey[] = "ogp_ai_inpaint_api_config";
inline constexpr char kAiImageKeysMemoryOnlyNotice[] = "系统凭据存储不可用，令牌仅在本次运行期间保留";

// The name of a preset's credential item.
APP_EXPORT QString aiImageApiKeysCredentialName(AiImageModelPreset preset);

class APP_EXPORT AiImageApiSettingsStorage {
 public:
  // Asked at each use: the app's store is released by a data reset, so it is never held.
  using SettingsStore = std::function<AppKeyValueStore&()>;

  AiImageApiSettingsStorage(SettingsStore settings, std::shared_ptr<CredentialStore> credentials);
  // Over a store that outlives this object.
  AiImageApiSettingsStorage(AppKeyValueStore& settings, std::shared_ptr<CredentialStore> credentials);

  // The stored settings (empty when nothing is stored); migrates the legacy entry.
  QCoro::Task<AiImageApiSettings> load();
  // Writes the credential items, then the document; the reason when either failed (no key in it).
  QCoro::Task<std::expected<void, QString>> save(AiImageApiSettings settings);

  // The credential store was unreachable: keys saved now last until the app quits.
  bool memoryOnly() const { return _memoryOnly; }
  // The dialog's notice about that, given once; none while the store works.
  std::optional<QString> takeMemoryOnlyNotice();

 private:
  struct PresetKeys {
    QString apiKey;
    AiImageVendorApiKeys remembered;
  };

  QCoro::Task<> takeStoredKeys(AiImageApiSettings& settings, AiImageModelPreset preset);
  QCoro::Task<std::expected<void, QString>> storeKeys(const AiImageApiSettings& settings, AiImageModelPreset preset);
  QCoro::Task<std::expected<void, QString>> writeDocument(const AiImageApiSettings& settings);
  QCoro::Task<AiImageApiSettings> migrateLegacy();

  SettingsStore _settings;
  std::shared_ptr<CredentialStore> _credentials;
  std::array<std::optional<PresetKeys>, 2> _memoryKeys;
  bool _memoryOnly = false;
  bool _noticeGiven = false;
};
