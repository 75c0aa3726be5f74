#include "utils/app_key_value_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

#include <cerrno>

#include "utils/app_file_system.h"

namespace {

std::optional<QJsonObject> parseObject(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

// The file's bytes; empty for a missing file; throws for any other failure.
QByteArray readIfPresent(AppFileSystem& fileSystem, const QString& path) {
  AppFsResult<QByteArray> content = fileSystem.readFile(path);
  if (!content && content.error().code == std::errc::no_such_file_or_directory) return {};
  return valueOrThrow(std::move(content));
}

}  // namespace

QCoro::Task<std::unique_ptr<AppKeyValueStore>> AppKeyValueStore::open(QString folder, QString container) {
  std::unique_ptr<AppKeyValueStore> store(new AppKeyValueStore(folder, container, {}));
  AppFileSystem& fileSystem = AppFileSystem::current();
  const QByteArray content = readIfPresent(fileSystem, store->storeFilePath());
  if (std::optional<QJsonObject> values = parseObject(content)) {
    store->_values = std::move(*values);
    co_return store;
  }
  // Missing, empty or damaged: start from the copy when it holds an object, and write the result back.
  if (!content.trimmed().isEmpty()) {
    store->_values = parseObject(readIfPresent(fileSystem, store->backupFilePath())).value_or(QJsonObject{});
  }
  store->writeFiles();
  co_return store;
}

AppKeyValueStore::AppKeyValueStore(QString folder, QString container, QJsonObject values)
    : _folder(std::move(folder)), _container(std::move(container)), _values(std::move(values)) {
  // A write made in the event loop's last turn would otherwise never reach the files: the flush it
  // scheduled does not run once the loop has ended.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, &AppKeyValueStore::runScheduledFlush);
  }
}

AppKeyValueStore::~AppKeyValueStore() = default;

std::optional<QJsonValue> AppKeyValueStore::read(const QString& key) const {
  const auto value = _values.constFind(key);
  if (value == _values.constEnd()) return std::nullopt;
  return *value;
}

std::optional<bool> AppKeyValueStore::readBool(const QString& key) const {
  const std::optional<QJsonValue> value = read(key);
  if (!value || !value->isBool()) return std::nullopt;
  return value->toBool();
}

std::optional<QString> AppKeyValueStore::readString(const QString& key) const {
  const std::optional<QJsonValue> value = read(key);
  if (!value || !value->isString()) return std::nullopt;
  return value->toString();
}

void AppKeyValueStore::write(const QString& key, const QJsonValue& value) {
  _values.insert(key, value);
  scheduleFlush();
}

void AppKeyValueStore::writeInMemory(const QString& key, const QJsonValue& value) { _values.insert(key, value); }

void AppKeyValueStore::remove(const QString& key) {
  _values.remove(key);
  scheduleFlush();
}

void AppKeyValueStore::erase() {
  _values = QJsonObject{};
  scheduleFlush();
}

QCoro::Task<> AppKeyValueStore::flush() {
  writeFiles();
  co_return;
}

QString AppKeyValueStore::storeFilePath() const { return _folder + u'/' + _container + QStringLiteral(".gs"); }

QString AppKeyValueStore::backupFilePath() const { return _folder + u'/' + _container + QStringLiteral(".bak"); }

void AppKeyValueStore::scheduleFlush() {
  _dirty = true;
  if (_flushScheduled) return;
  _flushScheduled = true;
  QTimer::singleShot(0, this, &AppKeyValueStore::runScheduledFlush);
}

void AppKeyValueStore::runScheduledFlush() {
  _flushScheduled = false;
  if (!_dirty) return;  // an awaited flush got there first
  // Nobody waits for a scheduled flush: a failure is reported here, and the next flush writes everything.
  try {
    writeFiles();
  } catch (const AppFileSystemException& error) {
    qWarning().noquote() << QStringLiteral("配置写入失败: ") + QString::fromStdString(error.what());
  }
}

void AppKeyValueStore::writeFiles() {
  AppFileSystem& fileSystem = AppFileSystem::current();
  const QByteArray bytes = QJsonDocument(_values).toJson(QJsonDocument::Compact);
  const AppFileLock lock = valueOrThrow(fileSystem.lockExclusive(_folder));
  valueOrThrow(fileSystem.replaceFile(storeFilePath(), bytes));
  valueOrThrow(fileSystem.replaceFile(backupFilePath(), bytes));
  _dirty = false;
}
