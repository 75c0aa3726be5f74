// The SHA-256 of a file's bytes, for tests that check a file was left alone or copied exactly; empty when
// the file cannot be read.
#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace test_support {

inline QByteArray fileSha256(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                        : QByteArray();
}

}  // namespace test_support
