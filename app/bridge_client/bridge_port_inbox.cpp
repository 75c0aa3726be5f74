/*
 * Delivers message events on the inbox's thread and leaves other events to QObject.
 */
#include "bridge_client/bridge_port_inbox.h"

#include "bridge_client/bridge_message_event.h"

bool BridgePortInbox::event(QEvent* event) {
  if (event->type() != _messageEventType) return QObject::event(event);
  static_cast<BridgeMessageEvent*>(event)->deliver();
  return true;
}
