#pragma once

#include <QEvent>
#include <QObject>

// The object, one per thread that opens ports, whose event queue carries the posted messages of that
// thread's ports into its event loop.
class BridgePortInbox : public QObject {
 public:
  explicit BridgePortInbox(QEvent::Type messageEventType) : _messageEventType(messageEventType) {}

 protected:
  bool event(QEvent* event) override;

 private:
  const QEvent::Type _messageEventType;
};
