/*
 * Splits the settings on saving and joins them again on loading. A load reads the document, lays
 * each preset's keys over it and saves at once if the document still carried keys; without a
 * document it builds the settings from the legacy entry and saves those. Every save runs in the
 * same order, credential items first and the document last. The per-preset memory copies and the
 * memory-only flag link the two directions: a save sets or clears them, and a later load falls
 * back on the copies.
 */
#include "service/ai_image/ai_image_api_settings_storage.h"

#include <QDebug>
#include <QJsonDocument>

#include "utils/app_file_system.h"
#include "utils/app_key_value_store.h"

namespace {

// Packs a preset's keys into one credential text, which takeStoredKeys unpacks by the same member
// names. Key "a" with "k" remembered for URL "u" gives {"apiKey":"a","vendorApiKeys":{"u":"k"}}.
QString keysToItem(const QString& apiKey, const AiImageVendorApiKeys& remembered) {
  QJsonObject byUrl;
  for (auto entry = remembered.begin(); entry != remembered.end(); ++entry) byUrl.insert(entry.key(), entry.value());
  const QJsonObject item{{QStringLiteral("apiKey"), apiKey}, {QStringLiteral("vendorApiKeys"), byUrl}};
  return QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
}

// The document as stored: every key blanked, no remembered keys.
QJsonObject documentWithoutKeys(const AiImageApiSettings& settings) {
  // Works on a copy, so the caller's settings keep their keys for the running process.
  AiImageApiSettings stripped = settings;
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    AiImageModelConnection connection = stripped.connectionFor(preset);
    connection.apiKey.clear();
    stripped.setConnection(preset, connection);
    stripped.setVendorApiKeysFor(preset, {});
  }
  return stripped.toJson();
}

}  // namespace

QString aiImageApiKeysCredentialName(AiImageModelPreset preset) {
  return QStringLiteral("ai_image_api_keys/") + aiImageModelPresetName(preset);
}

AiImageApiSettingsStorage::AiImageApiSettingsStorage(SettingsStore settings, std::shared_ptr<CredentialStore> credentials)
    : _settings(std::move(settings)), _credentials(std::move(credentials)) {}

AiImageApiSettingsStorage::AiImageApiSettingsStorage(AppKeyValueStore& settings, std::shared_ptr<CredentialStore> credentials)
    : AiImageApiSettingsStorage([&settings]() -> AppKeyValueStore& { return settings; }, std::move(credentials)) {}

QCoro::Task<AiImageApiSettings> AiImageApiSettingsStorage::load() {
  const std::optional<QJsonValue> stored = _settings().read(QLatin1String(kAiImageApiSettingsKey));
  if (!stored || !stored->isObject()) {
    QCoro::Task<AiImageApiSettings> migrating = migrateLegacy();
    co_return co_await migrating;
  }
  const QJsonObject document = stored->toObject();
  AiImageApiSettings settings = AiImageApiSettings::fromJson(document);
  // Must run before the save below: storeKeys writes whatever the settings hold, so keys already
  // in the credential store have to be merged in first.
  for (const AiImageModelPreset preset : kAiImageModelPresets) co_await takeStoredKeys(settings, preset);
  if (AiImageApiSettings::documentHoldsKeys(document)) {
    // An older version kept keys in the document: into the credential store with them, now.
    QCoro::Task<std::expected<void, QString>> saving = save(settings);
    const std::expected<void, QString> saved = co_await saving;
    // A failed save does not fail the load; the caller still gets the settings with their keys.
    // After a refusal the document is unchanged, so the next load tries again.
    if (!saved) qWarning().noquote() << QStringLiteral("AI 图像设置迁移失败: ") + saved.error();
  }
  co_return settings;
}

QCoro::Task<> AiImageApiSettingsStorage::takeStoredKeys(AiImageApiSettings& settings, AiImageModelPreset preset) {
  // The memory copy is the starting value and stays in use when the read fails or finds no item.
  std::optional<PresetKeys> keys = _memoryKeys[aiImageModelPresetIndex(preset)];
  QCoro::Task<CredentialResult<std::optional<QString>>> reading = _credentials->read(aiImageApiKeysCredentialName(preset));
  const CredentialResult<std::optional<QString>> read = co_await reading;
  if (!read) {
    // A refusal comes from a store that is there, so it does not switch to memory-only.
    if (read.error().kind != CredentialStoreError::Kind::AccessDenied) _memoryOnly = true;
    qWarning().noquote() << QStringLiteral("凭据存储读取失败: ") + credentialStoreFailureText(read.error());
  } else if (*read) {
    const QJsonObject item = QJsonDocument::fromJson(read->value().toUtf8()).object();
    AiImageVendorApiKeys remembered;
    const QJsonObject byUrl = item.value(QLatin1String("vendorApiKeys")).toObject();
    for (auto entry = byUrl.begin(); entry != byUrl.end(); ++entry) {
      const QString key = entry.value().toString().trimmed();
      // Blank URLs and blank keys are dropped, and both sides are trimmed: " u " with " k " is
      // remembered as "u" with "k".
      if (!entry.key().trimmed().isEmpty() && !key.isEmpty()) remembered.insert(entry.key().trimmed(), key);
    }
    keys = PresetKeys{item.value(QLatin1String("apiKey")).toString(), remembered};
  }
  if (!keys) co_return;  // the document's own keys (older versions) stay
  AiImageModelConnection connection = settings.connectionFor(preset);
  connection.apiKey = keys->apiKey;
  settings.setConnection(preset, connection);
  settings.setVendorApiKeysFor(preset, keys->remembered);
  settings.seedRememberedKeys();
}

QCoro::Task<std::expected<void, QString>> AiImageApiSettingsStorage::save(AiImageApiSettings settings) {
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    // A refusal ends the save before the document is touched. If image2 is stored and nanoBanana
    // is then refused, the new image2 item stays beside the old document.
    QCoro::Task<std::expected<void, QString>> storing = storeKeys(settings, preset);
    const std::expected<void, QString> stored = co_await storing;
    if (!stored) co_return stored;
  }
  QCoro::Task<std::expected<void, QString>> writing = writeDocument(settings);
  co_return co_await writing;
}

QCoro::Task<std::expected<void, QString>> AiImageApiSettingsStorage::storeKeys(const AiImageApiSettings& settings,
                                                                              AiImageModelPreset preset) {
  const PresetKeys keys{settings.connectionFor(preset).apiKey, settings.vendorApiKeysFor(preset)};
  // With neither a current nor a remembered key the item is removed, so clearing the keys leaves
  // no empty item behind.
  const bool empty = keys.apiKey.isEmpty() && keys.remembered.isEmpty();
  const QString name = aiImageApiKeysCredentialName(preset);
  QCoro::Task<CredentialResult<void>> change =
      empty ? _credentials->remove(name) : _credentials->write(name, keysToItem(keys.apiKey, keys.remembered));
  const CredentialResult<void> result = co_await change;
  std::optional<PresetKeys>& held = _memoryKeys[aiImageModelPresetIndex(preset)];
  if (result) {
    // The copy has to go once the store has accepted the change. After a removal, the next load
    // would find no item and bring the old keys back from memory.
    held.reset();
    _memoryOnly = false;
    co_return std::expected<void, QString>();
  }
  // As with the session token: a store that is missing or fails keeps the keys for this run; only a
  // refusal (the user declined) fails the save.
  if (result.error().kind != CredentialStoreError::Kind::AccessDenied) {
    qWarning().noquote() << QStringLiteral("凭据存储写入失败: ") + credentialStoreFailureText(result.error());
    held = keys;
    _memoryOnly = true;
    // Reported as success, so save goes on to the document; callers learn of the fallback from
    // memoryOnly() or the notice.
    co_return std::expected<void, QString>();
  }
  co_return std::unexpected(QStringLiteral("无法保存令牌：") + credentialStoreFailureText(result.error()));
}

QCoro::Task<std::expected<void, QString>> AiImageApiSettingsStorage::writeDocument(const AiImageApiSettings& settings) {
  // Turns the store's file exception into the error value that save returns; other exceptions pass
  // through to the awaiting caller.
  try {
    AppKeyValueStore& store = _settings();
    store.write(QLatin1String(kAiImageApiSettingsKey), documentWithoutKeys(settings));
    co_await store.flush();
  } catch (const AppFileSystemException& failure) {
    co_return std::unexpected(QString::fromUtf8(failure.what()));
  }
  co_return std::expected<void, QString>();
}

QCoro::Task<AiImageApiSettings> AiImageApiSettingsStorage::migrateLegacy() {
  const std::optional<QJsonValue> legacy = _settings().read(QLatin1String(kAiImageLegacyApiConfigKey));
  if (!legacy || !legacy->isObject()) co_return AiImageApiSettings();
  const QJsonObject object = legacy->toObject();
  const AiImageModelConnection connection{aiImageJsonText(object.value(QLatin1String("baseUrl"))),
                                          aiImageJsonText(object.value(QLatin1String("apiKey"))), QString()};
  // A legacy entry lacking its URL or key is not migrated: it stays in place and the load gives
  // empty settings.
  if (!connection.isConfigured()) co_return AiImageApiSettings();
  AiImageApiSettings settings;
  // The single legacy connection becomes the starting point of both presets, with no vendor name.
  for (const AiImageModelPreset preset : kAiImageModelPresets) settings.setConnection(preset, connection.copy());
  QCoro::Task<std::expected<void, QString>> saving = save(settings);
  const std::expected<void, QString> saved = co_await saving;
  // The legacy entry goes only once its key sits in the credential store.
  if (!saved) {
    qWarning().noquote() << QStringLiteral("AI 图像设置迁移失败: ") + saved.error();
    co_return settings;
  }
  // save also succeeds when the keys went only to memory, so its success alone does not allow
  // removing the legacy entry.
  if (_memoryOnly) co_return settings;
  try {
    // The store is asked for anew because the save above may have suspended since the legacy entry
    // was read.
    AppKeyValueStore& store = _settings();
    store.remove(QLatin1String(kAiImageLegacyApiConfigKey));
    co_await store.flush();
  } catch (const AppFileSystemException& failure) {
    qWarning().noquote() << QStringLiteral("AI 图像设置迁移失败: ") + QString::fromUtf8(failure.what());
  }
  co_return settings;
}

std::optional<QString> AiImageApiSettingsStorage::takeMemoryOnlyNotice() {
  // A call while the store works does not use up the notice. Once given, it is not repeated by
  // this object, even if the store recovers and fails again.
  if (!_memoryOnly || _noticeGiven) return std::nullopt;
  _noticeGiven = true;
  return QString::fromUtf8(kAiImageKeysMemoryOnlyNotice);
}
