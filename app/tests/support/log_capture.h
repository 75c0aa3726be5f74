// Every line the app logs (qDebug, qInfo, qWarning…) while it lives, from any thread, so that a test can
// read what reached the log. The handler installed before it is back once it goes.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace test_support {

class LogCapture {
 public:
  LogCapture() {
    active() = this;
    _previous = qInstallMessageHandler(&LogCapture::record);
  }
  ~LogCapture() {
    qInstallMessageHandler(_previous);
    active() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines() const {
    const QMutexLocker lock(&_mutex);
    return _lines;
  }
  // The lines that begin with `prefix`.
  QStringList linesStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : lines())
      if (line.startsWith(prefix)) found.append(line);
    return found;
  }

 private:
  static LogCapture*& active() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    LogCapture* capture = active();
    if (!capture) return;
    const QMutexLocker lock(&capture->_mutex);
    capture->_lines.append(message);
  }

  QtMessageHandler _previous = nullptr;
  mutable QMutex _mutex;
  QStringList _lines;
};

}  // namespace test_support
