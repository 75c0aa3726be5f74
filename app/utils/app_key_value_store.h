// A key-value settings store kept as one JSON object in "<container>.gs", with a copy in
// "<container>.bak" rewritten after every flush. Changes are made in memory; a write, removal or erasure
// schedules one flush for everything changed before control returns to the event loop, and a change still
// waiting when the application's event loop ends is written then. A flush replaces
// the files whole under an exclusive lock on their folder, so a writer that dies mid-flush leaves the
// previous content or the new one, never a mixture. Used on the UI thread only.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"

class APP_EXPORT AppKeyValueStore : public QObject {
  Q_OBJECT

 public:
  // Opens the store in the folder, creating "<container>.gs" with an empty object when missing. A store
  // file that does not hold a JSON object is replaced by the copy's object when that holds one, else by an
  // empty object. Throws AppFileSystemException when the files cannot be read or written.
  static QCoro::Task<std::unique_ptr<AppKeyValueStore>> open(QString folder, QString container);

  ~AppKeyValueStore() override;

  std::optional<QJsonValue> read(const QString& key) const;
  // The value when it is a flag or a text; a value of another type counts as none.
  std::optional<bool> readBool(const QString& key) const;
  std::optional<QString> readString(const QString& key) const;
  QJsonObject values() const { return _values; }

  void write(const QString& key, const QJsonValue& value);
  // Reaches the files with the next flush that a write, removal or erasure causes.
  void writeInMemory(const QString& key, const QJsonValue& value);
  void remove(const QString& key);
  void erase();

  // Writes the current values to disk now; for callers that need them there. Throws
  // AppFileSystemException.
  QCoro::Task<> flush();

  QString storeFilePath() const;
  QString backupFilePath() const;

 private:
  AppKeyValueStore(QString folder, QString container, QJsonObject values);

  void scheduleFlush();
  void runScheduledFlush();
  // Throws AppFileSystemException.
  void writeFiles();

  QString _folder;
  QString _container;
  QJsonObject _values;
  bool _flushScheduled = false;
  bool _dirty = false;  // changed since the last flush that reached the files
};
