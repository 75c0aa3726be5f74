// The process-wide service behind the guest links: the pick and delivery tokens of each project, and the
// browsers' pick connections. Each connection's token is checked when it opens, before each of its
// messages and before each send; one that fails is closed with 4001 "pick_token_invalid" (4029 with a
// wait while its source is refused for guessing, see PpBadTokenLimiter). A connection's
// messages are handled one after another; the snapshots and patches of one project are built and sent in
// the order they were started. The WebSocket server calls the handlers of `buildWsHandler` on its network
// thread; everything else runs on the UI thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/service/pp_bad_token_limiter.h"
#include "pick_photo/service/pp_pick_connection.h"
#include "pick_photo/service/pp_pick_message_handler.h"
#include "pick_photo/service/pp_pick_snapshot.h"
#include "pick_photo/service/pp_remote_tokens.h"

class EventBus;
class QObject;
class WsConnection;
struct HttpRequestView;
struct WsHandlers;

class APP_EXPORT PickServerService {
 public:
  static constexpr char kWsPath[] = "/pick/ws";

  PickServerService(AppDatabase& database, std::function<AppKeyValueStore&()> store, std::shared_ptr<AppClock> clock,
                    EventBus* events = nullptr);
  ~PickServerService();
  PickServerService(const PickServerService&) = delete;
  PickServerService& operator=(const PickServerService&) = delete;

  QCoro::Task<QString> ensureProjectToken(std::int64_t projectId) { return _tokens.ensureToken(projectId, PpLinkKind::Pick); }
  QCoro::Task<QString> ensureDeliveryToken(std::int64_t projectId) {
    return _tokens.ensureToken(projectId, PpLinkKind::Delivery);
  }
  QCoro::Task<bool> validateProjectToken(std::int64_t projectId, QString token) {
    return _tokens.validate(projectId, PpLinkKind::Pick, std::move(token));
  }
  QCoro::Task<bool> validateDeliveryToken(std::int64_t projectId, QString token) {
    return _tokens.validate(projectId, PpLinkKind::Delivery, std::move(token));
  }

  PpRemoteTokens& tokens() { return _tokens; }

  // The WebSocket server's handlers: "/pick/ws" (with or without a closing slash) is upgraded, any other
  // path answered 404; connections are handed to the UI thread.
  WsHandlers buildWsHandler();

  // Authenticates a new connection from its upgrade's query, then lists it and sends it the snapshot. A
  // source that sent 20 bad links within a minute is closed at once for the next minute.
  void attachPickWsSession(const QMap<QString, QString>& query, const QHostAddress& peer,
                           std::shared_ptr<WsConnection> socket);
  void addChannel(std::int64_t projectId, PpPickConnection* connection);
  void removeChannel(std::int64_t projectId, PpPickConnection* connection);
  // The project's open connections, in the order they opened.
  std::vector<PpPickConnection*> channels(std::int64_t projectId) const;

  QCoro::Task<PpPickSnapshotData> buildSnapshotMap(std::int64_t projectId);
  void sendSnapshotJson(PpPickConnection* connection, std::int64_t projectId);
  // Both start their work and return at once.
  void broadcastSnapshot(std::int64_t projectId);
  void broadcastImageRow(std::int64_t projectId, std::int64_t photoId);
  // Closes the project's connections whose token no longer validates, at once.
  void closeInvalidTokenConnections(std::int64_t projectId);

  // Closes every connection with a close frame without a code and forgets them all.
  void dispose();

  // Whether message handling or sending still runs (tests wait for it to end).
  bool busy() const;

 private:
  struct Mailbox;

  void onMessage(WsConnection* socket, QByteArray frame);
  void onClosed(WsConnection* socket);
  QCoro::Task<> authenticate(QPointer<PpPickConnection> connection, QHostAddress peer);
  QCoro::Task<> handleMessage(QPointer<PpPickConnection> connection, PpPickClientMessage message);
  // Queues `job` behind the project's earlier broadcasts.
  void startBroadcast(std::int64_t projectId, std::function<QCoro::Task<>()> job);
  // The snapshot to `only`, or to all the project's connections.
  QCoro::Task<> sendSnapshot(std::int64_t projectId, std::optional<QPointer<PpPickConnection>> only);
  QCoro::Task<> sendPatch(std::int64_t projectId, std::int64_t photoId);
  QCoro::Task<> recheckTokens(std::int64_t projectId);
  std::vector<QPointer<PpPickConnection>> listed(std::int64_t projectId) const;
  // Sends `text` to each connection whose token still validates; closes the others.
  QCoro::Task<> sendToValid(std::vector<QPointer<PpPickConnection>> connections, QByteArray text);
  QCoro::Task<bool> stillAuthorised(PpPickConnection& connection);
  void endConnection(PpPickConnection& connection, std::uint16_t code, const QByteArray& reason);

  AppDatabase& _database;
  PpRemoteTokens _tokens;
  std::shared_ptr<AppClock> _clock;
  EventBus* _events;
  PpPickMessageHandler _messages;
  PpBadTokenLimiter _badTokens;
  std::unique_ptr<QObject> _owner;  // parent of the connections, on the UI thread
  std::shared_ptr<Mailbox> _mailbox;
  QHash<WsConnection*, QPointer<PpPickConnection>> _bySocket;
  std::map<std::int64_t, std::vector<QPointer<PpPickConnection>>> _channels;
  std::map<std::int64_t, std::unique_ptr<PpSerialQueue>> _broadcasts;
  int _running = 0;
};
