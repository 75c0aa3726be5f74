#pragma once

#include <QEvent>
#include <memory>

#include "bridge_client/bridge_message.h"
#include "bridge_client/bridge_receive_port.h"

// Carries one posted message through the event queue of the thread that owns its port. The event keeps
// the port alive until the message is delivered or the event is discarded.
class BridgeMessageEvent : public QEvent {
 public:
  BridgeMessageEvent(QEvent::Type type, std::shared_ptr<BridgeReceivePort> receiver, BridgeMessage message)
      : QEvent(type), _receiver(std::move(receiver)), _message(std::move(message)) {}

  void deliver() { _receiver->deliver(std::move(_message)); }

 private:
  std::shared_ptr<BridgeReceivePort> _receiver;
  BridgeMessage _message;
};
