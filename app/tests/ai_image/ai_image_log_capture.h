// Captures the debug lines written while it lives, with the test clock's time of each line, so tests can
// read the AI repaint log and prove that no key reaches it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

#include "utils/app_clock.h"

class AiImageLogCapture {
 public:
  struct Line {
    QString text;
    qint64 atMs;
  };

  explicit AiImageLogCapture(std::shared_ptr<AppClock> clock = {}) : _clock(std::move(clock)) {
    _previous = qInstallMessageHandler(&AiImageLogCapture::handle);
    active() = this;
  }
  ~AiImageLogCapture() {
    active() = nullptr;
    qInstallMessageHandler(_previous);
  }
  AiImageLogCapture(const AiImageLogCapture&) = delete;
  AiImageLogCapture& operator=(const AiImageLogCapture&) = delete;

  QList<Line> lines() const { return _lines; }
  QStringList texts() const {
    QStringList texts;
    for (const Line& line : _lines) texts.append(line.text);
    return texts;
  }
  QList<Line> linesWith(const QString& part) const {
    QList<Line> found;
    for (const Line& line : _lines) {
      if (line.text.contains(part)) found.append(line);
    }
    return found;
  }

 private:
  static AiImageLogCapture*& active() {
    static AiImageLogCapture* capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (AiImageLogCapture* capture = active()) capture->_lines.append({text, capture->_clock ? capture->_clock->monotonicMs() : 0});
  }

  std::shared_ptr<AppClock> _clock;
  QtMessageHandler _previous = nullptr;
  QList<Line> _lines;
};
