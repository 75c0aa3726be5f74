// A credential store for tests: items in memory, optionally kept in a JSON file in a test folder so that a
// second process finds them, and failures on demand (no store at all, or a store that refuses).
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>

#include <optional>

#include "utils/credential_store.h"

class FakeCredentialStore final : public CredentialStore {
 public:
  FakeCredentialStore() = default;
  // Items are loaded from and written through to this file.
  explicit FakeCredentialStore(QString persistFile) : _persistFile(std::move(persistFile)) { loadFile(); }

  // Every call fails with this error from now on; none makes the store work again.
  void failWith(std::optional<CredentialStoreError::Kind> kind) { _failure = kind; }

  QCoro::Task<CredentialResult<std::optional<QString>>> read(QString key) override {
    ++readCount;
    if (_failure) co_return std::unexpected(failure());
    if (!_items.contains(key)) co_return std::optional<QString>();
    co_return std::optional<QString>(_items.value(key));
  }
  QCoro::Task<CredentialResult<void>> write(QString key, QString secret) override {
    if (_failure) co_return std::unexpected(failure());
    _items.insert(key, secret);
    saveFile();
    co_return CredentialResult<void>();
  }
  QCoro::Task<CredentialResult<void>> remove(QString key) override {
    if (_failure) co_return std::unexpected(failure());
    _items.remove(key);
    saveFile();
    co_return CredentialResult<void>();
  }

  QMap<QString, QString> items() const { return _items; }
  void setItem(const QString& key, const QString& secret) { _items.insert(key, secret); }
  int readCount = 0;

 private:
  CredentialStoreError failure() const {
    return {*_failure, QStringLiteral("测试凭据存储不可用")};
  }
  void loadFile() {
    QFile file(_persistFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonObject items = QJsonDocument::fromJson(file.readAll()).object();
    for (auto item = items.begin(); item != items.end(); ++item) _items.insert(item.key(), item.value().toString());
  }
  void saveFile() const {
    if (_persistFile.isEmpty()) return;
    QJsonObject items;
    for (auto item = _items.begin(); item != _items.end(); ++item) items.insert(item.key(), item.value());
    QSaveFile file(_persistFile);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(items).toJson());
    file.commit();
  }

  QString _persistFile;
  QMap<QString, QString> _items;
  std::optional<CredentialStoreError::Kind> _failure;
};
