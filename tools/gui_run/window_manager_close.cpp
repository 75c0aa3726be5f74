/*
 * Looks up the two atoms the close protocol needs, fills one client message with them, sends it to
 * the top-level window and flushes the connection. Success means that the request was sent, not
 * that the window has closed: its owner may still refuse.
 */
#include "window_manager_close.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The 0 asks the server to create the atom if it does not exist yet. The reply is malloc'ed by xcb
// and belongs to the caller, hence std::free as the deleter.
std::expected<xcb_atom_t, QString> internAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  if (!reply) return std::unexpected(QStringLiteral("the X server did not name the atom %1").arg(QLatin1StringView(name)));
  return reply->atom;
}

}  // namespace

std::expected<void, QString> requestCloseAsWindowManager(QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return std::unexpected(QStringLiteral("a close request needs the X server (QT_QPA_PLATFORM=xcb)"));
  xcb_connection_t* connection = x11->connection();
  const auto protocols = internAtom(connection, "WM_PROTOCOLS");
  if (!protocols) return std::unexpected(protocols.error());
  const auto deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
  if (!deleteWindow) return std::unexpected(deleteWindow.error());

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window.window()->winId());
  message.type = *protocols;
  message.data.data32[0] = *deleteWindow;
  message.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window,
  // here this same application.
  xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  // xcb only queues requests, so without the flush the message could stay in the buffer.
  if (xcb_flush(connection) <= 0) return std::unexpected(QStringLiteral("the close request did not reach the X server"));
  return {};
}
