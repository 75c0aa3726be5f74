/*
 * Reads, changes and rewrites the JSON file of recorded model sizes. No copy is kept in memory:
 * the update methods read the file, alter one key and write everything back. Metadata that parses
 * also passes through the migration of URL keys, which may itself write the file, so even a plain
 * load can change what is on disk.
 */
#include "service/ai_model/model_metadata_manager.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>

#include "utils/app_file_system.h"
#include "utils/app_paths.h"

namespace {

constexpr char kMetadataFileName[] = "model_metadata.json";

bool isUrlKey(const QString& key) {
  return (key.startsWith(QLatin1String("http://")) || key.startsWith(QLatin1String("https://"))) &&
      key.contains(QLatin1String("/model/"));
}

QString textAfterModelMarker(const QString& key) {
  static const QString kMarker = QStringLiteral("/model/");
  return key.mid(key.indexOf(kMarker) + kMarker.size());
}

}  // namespace

ModelMetadataManager& ModelMetadataManager::instance() {
  static ModelMetadataManager manager;
  return manager;
}

QCoro::Task<QString> ModelMetadataManager::metadataPath() {
  co_return co_await AppPaths::getDownloadedModelsDir() + u'/' + QLatin1String(kMetadataFileName);
}

QCoro::Task<ModelMetadata> ModelMetadataManager::load() {
  const QString path = co_await metadataPath();
  co_return loadFrom(path);
}

// Replaces the whole file, so a size recorded after the caller's load() is lost unless the given
// metadata holds it too.
QCoro::Task<> ModelMetadataManager::save(ModelMetadata metadata) {
  const QString path = co_await metadataPath();
  saveTo(path, metadata);
}

QCoro::Task<> ModelMetadataManager::updateFileSize(QString relativePath, qint64 size) {
  // The path is awaited before the read on purpose: a co_await between loadFrom() and saveTo()
  // would let another update run in between and then be overwritten.
  const QString path = co_await metadataPath();
  ModelMetadata metadata = loadFrom(path);
  if (size < 1) {
    metadata.fileSizes.remove(relativePath);
  } else {
    metadata.fileSizes.insert(relativePath, size);
  }
  saveTo(path, metadata);
}

QCoro::Task<> ModelMetadataManager::removeFileSize(QString relativePath) {
  const QString path = co_await metadataPath();
  ModelMetadata metadata = loadFrom(path);
  metadata.fileSizes.remove(relativePath);
  saveTo(path, metadata);
}

ModelMetadata ModelMetadataManager::loadFrom(const QString& path) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (!fileSystem.isFile(path)) return {};
  const AppFsResult<QByteArray> bytes = fileSystem.readFile(path);
  if (!bytes) {
    qDebug().noquote() << QStringLiteral("读取模型元数据失败: ") + bytes.error().message();
    return {};
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
  // Broken JSON yields a null document, so this one test covers both a parse error and a top-level
  // array.
  if (!document.isObject()) {
    qDebug().noquote() << QStringLiteral("模型元数据无法解析: ") + parseError.errorString();
    return {};
  }
  std::expected<ModelMetadata, QString> metadata = ModelMetadata::fromJson(document.object());
  if (!metadata) {
    qDebug().noquote() << QStringLiteral("模型元数据无效: ") + metadata.error();
    return {};
  }
  return migrateUrlKeysIfNeeded(path, std::move(*metadata));
}

void ModelMetadataManager::saveTo(const QString& path, const ModelMetadata& metadata) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  AppFsResult<void> written = fileSystem.createDirectories(QFileInfo(path).path());
  if (written) written = fileSystem.replaceFile(path, QJsonDocument(metadata.toJson()).toJson(QJsonDocument::Compact));
  if (!written) qDebug().noquote() << QStringLiteral("保存模型元数据失败: ") + written.error().message();
}

ModelMetadata ModelMetadataManager::migrateUrlKeysIfNeeded(const QString& path, ModelMetadata loaded) {
  // A relative key is kept over a URL key of the same file whichever the file lists first; the sizes map
  // is sorted, so relative keys are applied after the URL keys.
  ModelMetadata migrated;
  bool rewritten = false;
  for (auto it = loaded.fileSizes.begin(); it != loaded.fileSizes.end(); ++it) {
    if (!isUrlKey(it.key())) continue;
    rewritten = true;
    const QString relative = textAfterModelMarker(it.key());
    // Two URL keys can share a relative path, for instance with different hosts; the first in key
    // order is kept.
    if (!migrated.fileSizes.contains(relative)) migrated.fileSizes.insert(relative, it.value());
  }
  if (!rewritten) return loaded;
  for (auto it = loaded.fileSizes.begin(); it != loaded.fileSizes.end(); ++it) {
    if (!isUrlKey(it.key())) migrated.fileSizes.insert(it.key(), it.value());
  }
  // Once written back, the next load finds no URL keys and returns early. If the write fails, the
  // result is still right and the next load migrates again.
  saveTo(path, migrated);
  return migrated;
}
