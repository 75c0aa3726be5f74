// Collects Qt's painter warnings while it lives ("QPainter::begin: A paint device can only be painted by
// one painter at a time." and what follows from it), so that a test can require that painting raised none.
// Every message still reaches the handler that was installed before. A handler installed later that passes
// messages on (the app's crash hooks do) keeps working after this one has gone.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class PainterWarnings {
 public:
  PainterWarnings() {
    const QtMessageHandler previous = qInstallMessageHandler(&PainterWarnings::handle);
    if (previous != &PainterWarnings::handle) state().previous = previous;
    state().active = this;
  }
  ~PainterWarnings() {
    state().active = nullptr;
    // Only when nobody installed a handler after this one: such a handler may still pass messages here.
    const QtMessageHandler current = qInstallMessageHandler(state().previous);
    if (current != &PainterWarnings::handle) qInstallMessageHandler(current);
  }
  PainterWarnings(const PainterWarnings&) = delete;
  PainterWarnings& operator=(const PainterWarnings&) = delete;

  const QStringList& seen() const { return _seen; }

  // Whether a message tells of a painter that could not begin, or of one used after that.
  static bool isPainterWarning(const QString& message) {
    return message.contains(QLatin1String("A paint device can only be painted by one painter at a time")) ||
           message.contains(QLatin1String("Painter not active"));
  }

 private:
  struct State {
    PainterWarnings* active = nullptr;
    QtMessageHandler previous = nullptr;
  };
  static State& state() {
    static State current;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (PainterWarnings* self = state().active; self != nullptr && isPainterWarning(message)) self->_seen << message;
    if (state().previous != nullptr) state().previous(type, context, message);
  }

  QStringList _seen;
};
