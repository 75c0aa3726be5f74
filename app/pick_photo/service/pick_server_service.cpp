/*
 * Runs the guests' pick connections. Socket events are posted through the mailbox to the UI thread
 * and become jobs in serial queues: each connection has one for its authentication and messages,
 * each project one for snapshots, patches and token rechecks. A connection is found by its socket
 * in `_bySocket` from its opening until its close is reported, and by project in `_channels` once
 * authenticated. Other events can run during a co_await, so the jobs hold guarded pointers and
 * test them again afterwards.
 */
#include "pick_photo/service/pick_server_service.h"

#include <QDebug>
#include <QMutex>
#include <QObject>

#include <algorithm>

#include "pick_photo/service/pp_query_values.h"
#include "server/ws/ws_listener.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

namespace pp_pick_service_detail {

// Counts a piece of work for `busy` while it lives.
class RunningWork {
 public:
  // Made as a local of a coroutine, it stays alive through suspensions, and the count falls on
  // every way out: co_return, exception or destroyed frame.
  explicit RunningWork(int& counter) : _counter(counter) { ++_counter; }
  ~RunningWork() { --_counter; }
  RunningWork(const RunningWork&) = delete;
  RunningWork& operator=(const RunningWork&) = delete;

 private:
  int& _counter;
};

}  // namespace pp_pick_service_detail

using pp_pick_service_detail::RunningWork;

namespace {

// Both are sent with the close code `kPolicy`; only the text tells the browser which limit it hit.
constexpr char kQueueFullReason[] = "too_many_messages";
constexpr char kRateReason[] = "rate_limited";

QString projectText(const std::optional<std::int64_t>& projectId) {
  return projectId ? QString::number(*projectId) : QString();
}

}  // namespace

// Hands the network thread's calls to the UI thread while the service lives.
struct PickServerService::Mailbox {
  // Held across the null test and the queueing in `post`, and by the destructor while it clears
  // `context`, so the object cannot vanish between the two steps.
  QMutex mutex;
  QObject* context = nullptr;  // null once the service has gone

  void post(std::function<void()> work) {
    const QMutexLocker lock(&mutex);
    // Qt drops calls still queued for a QObject when that object is destroyed, so posted work
    // cannot run after `_owner` has gone.
    if (context) QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
  }
};

// Members are initialised in the order the class declares them: `_tokens` copies `clock` before
// `_clock` moves it away, and `_badTokens` then reads the filled `_clock`. Reordering the
// declarations could hand one of them a null clock.
PickServerService::PickServerService(AppDatabase& database, std::function<AppKeyValueStore&()> store,
                                     std::shared_ptr<AppClock> clock, EventBus* events)
    : _database(database),
      _tokens(database, std::move(store), clock),
      _clock(std::move(clock)),
      _events(events ? events : &bus()),
      _messages(database, PpPickMessageEffects{
                              .broadcastSnapshot = [this](std::int64_t projectId) { broadcastSnapshot(projectId); },
                              .broadcastImageRow = [this](std::int64_t projectId,
                                                          std::int64_t photoId) { broadcastImageRow(projectId, photoId); },
                              .notifyDesktop =
                                  [this](const PpPickRemoteSyncPayload& change) {
                                    ppNotifyDesktopOfRemoteChange(*_events, change);
                                  },
                          }),
      _badTokens(_clock),
      _owner(std::make_unique<QObject>()),
      _mailbox(std::make_shared<Mailbox>()) {
  // Posted work runs on the thread that `_owner` belongs to, which is the one constructing the
  // service.
  _mailbox->context = _owner.get();
}

PickServerService::~PickServerService() {
  {
    // Comes before the teardown below, so that the network thread can queue nothing more onto an
    // object about to be deleted.
    const QMutexLocker lock(&_mailbox->mutex);
    _mailbox->context = nullptr;
  }
  _broadcasts.clear();
  _channels.clear();
  _bySocket.clear();
  _owner.reset();  // the connections, with the work they queued
}

// The handlers share ownership of the mailbox and may therefore outlive the service; `this` is
// used only inside the posted work.
WsHandlers PickServerService::buildWsHandler() {
  WsHandlers handlers;
  handlers.acceptsPath = [](const QString& path) {
    return path == QLatin1String(kWsPath) || path == QLatin1String(kWsPath) + u'/';
  };
  handlers.opened = [mailbox = _mailbox, this](std::shared_ptr<WsConnection> socket, HttpRequestView upgrade) {
    qDebug().noquote() << "[PickWS] 握手" << QString::fromLatin1(upgrade.method) << upgrade.path;
    mailbox->post([this, socket = std::move(socket), query = std::move(upgrade.query), peer = upgrade.peer]() mutable {
      attachPickWsSession(query, peer, std::move(socket));
    });
  };
  handlers.message = [mailbox = _mailbox, this](WsConnection& socket, QByteArray frame) {
    // The socket's address serves only as a key into `_bySocket` and is not dereferenced, so the
    // socket need not exist any more when the work runs. Calls posted from one thread keep their
    // order, so the opening is handled before the first message.
    mailbox->post([this, socket = &socket, frame = std::move(frame)]() mutable { onMessage(socket, std::move(frame)); });
  };
  handlers.closed = [mailbox = _mailbox, this](WsConnection& socket) {
    mailbox->post([this, socket = &socket] { onClosed(socket); });
  };
  return handlers;
}

void PickServerService::attachPickWsSession(const QMap<QString, QString>& query, const QHostAddress& peer,
                                            std::shared_ptr<WsConnection> socket) {
  // Read before the next statement moves the shared pointer away.
  WsConnection* key = socket.get();
  auto* connection = new PpPickConnection(std::move(socket), ppQueryInteger(query, QStringLiteral("projectId")),
                                          query.value(QStringLiteral("t")), _clock->monotonicMs(), _owner.get());
  _bySocket.insert(key, connection);
  // Being the first job in the connection's queue, authentication finishes before any message that
  // arrived meanwhile is handled.
  connection->queue().push([this, connection = QPointer(connection), peer] { return authenticate(connection, peer); });
}

// The parameters are values because the coroutine goes on after the arguments of the call are
// gone.
QCoro::Task<> PickServerService::authenticate(QPointer<PpPickConnection> connection, QHostAddress peer) {
  const RunningWork running(_running);
  if (!connection) co_return;
  const std::optional<std::int64_t> projectId = connection->projectId();
  // Awaited in a statement of its own: GCC 12 frees a task awaited inside a condition too early.
  bool valid = false;
  if (projectId) valid = co_await validateProjectToken(*projectId, connection->token());
  // The socket may have closed during the token check; then there is nobody left to answer.
  if (!connection || connection->ended()) co_return;
  if (!valid) {
    qInfo().noquote() << "[PickWS] 鉴权失败 projectId=" + projectText(projectId)
                      << (projectId ? QStringLiteral("token") : QStringLiteral("projectId"));
    // Read before this failure is recorded, so the failure that starts a refusal is itself still
    // answered as invalid. With 20 allowed, the 20th bad token sees 0 here; one sent a second
    // later sees 59,000 ms and is told to wait 59 seconds.
    const std::int64_t refusedForMs = _badTokens.refusedForMs(peer);
    _badTokens.recordFailure(peer);
    if (refusedForMs > 0)
      connection->end(pp_close::kRateLimited, pp_close::rateLimitedReason(PpBadTokenLimiter::retryAfterSeconds(refusedForMs)));
    else
      connection->end(pp_close::kTokenInvalid, pp_close::kTokenInvalidReason);
    co_return;
  }
  qInfo().noquote() << "[PickWS] 已连接 projectId=" + QString::number(*projectId);
  // Registration comes first because `sendToValid` skips unregistered connections. No co_await
  // separates these steps, so a change made after the listing is queued behind this first
  // snapshot.
  connection->markRegistered();
  addChannel(*projectId, connection);
  sendSnapshotJson(connection, *projectId);
}

void PickServerService::onMessage(WsConnection* socket, QByteArray frame) {
  const QPointer<PpPickConnection> connection = _bySocket.value(socket);
  if (!connection || connection->ended()) return;
  // The rate is counted before decoding, so frames that turn out to be unreadable use up the
  // allowance too. Those are then ignored without an answer.
  switch (connection->rate().onMessage(_clock->monotonicMs())) {
    case PpMessageRate::Verdict::Drop: return;
    case PpMessageRate::Verdict::Close: return endConnection(*connection, pp_close::kPolicy, kRateReason);
    case PpMessageRate::Verdict::Handle: break;
  }
  std::optional<PpPickClientMessage> message = ppDecodePickClientMessage(frame);
  if (!message) return;
  // The job holds a guarded pointer, since the connection may be deleted while the message waits.
  // A full queue ends the connection instead of silently losing the message.
  const bool queued = connection->queue().push(
      [this, connection, message = std::move(*message)]() mutable { return handleMessage(connection, std::move(message)); });
  if (!queued) endConnection(*connection, pp_close::kPolicy, kQueueFullReason);
}

QCoro::Task<> PickServerService::handleMessage(QPointer<PpPickConnection> connection, PpPickClientMessage message) {
  const RunningWork running(_running);
  // Also stops messages that waited behind an authentication that failed.
  if (!connection || !connection->registered()) co_return;
  // The link may have been revoked since the connection opened. A failed check has already closed
  // the connection, so no reply follows.
  const bool authorised = co_await stillAuthorised(*connection);
  if (!authorised) co_return;
  // A true result above means the connection still exists, and `authenticate` registers only
  // connections that have a project id.
  const std::int64_t projectId = *connection->projectId();
  std::optional<QString> refusal;
  try {
    // An exception ends only this message: it is logged, the sender gets no reply and the
    // connection stays open.
    refusal = co_await _messages.handle(projectId, std::move(message));
  } catch (const std::exception& error) {
    qWarning().noquote() << "[PickServer] 消息处理异常: " + QString::fromUtf8(error.what());
    co_return;
  }
  if (refusal && connection) connection->send(ppPickErrorJson(*refusal));
}

QCoro::Task<bool> PickServerService::stillAuthorised(PpPickConnection& connection) {
  // The reference may dangle after the co_await, so only the guard is used from there on.
  QPointer<PpPickConnection> guard(&connection);
  const bool valid = co_await validateProjectToken(*connection.projectId(), connection.token());
  // False even for a valid token, because callers go on to use the connection when they get true.
  if (!guard || guard->ended()) co_return false;
  if (!valid) endConnection(*guard, pp_close::kTokenInvalid, pp_close::kTokenInvalidReason);
  co_return valid;
}

void PickServerService::onClosed(WsConnection* socket) {
  // Taking the entry out makes a repeated close report find nothing and return. Until then an
  // ended connection stays in the map, although it has left its channel.
  const QPointer<PpPickConnection> connection = _bySocket.take(socket);
  if (!connection) return;
  if (connection->projectId()) removeChannel(*connection->projectId(), connection);
  // Deletion waits for the event loop, so a caller further up the stack can still finish with the
  // object.
  connection->deleteLater();
}

void PickServerService::endConnection(PpPickConnection& connection, std::uint16_t code, const QByteArray& reason) {
  // Delisted first, so later broadcasts pass it by; for a connection that was never listed this
  // does nothing.
  if (connection.projectId()) removeChannel(*connection.projectId(), &connection);
  connection.end(code, reason);
}

void PickServerService::addChannel(std::int64_t projectId, PpPickConnection* connection) {
  // A connection must be added only once, since a second entry would receive each broadcast twice.
  _channels[projectId].emplace_back(connection);
}

void PickServerService::removeChannel(std::int64_t projectId, PpPickConnection* connection) {
  const auto found = _channels.find(projectId);
  if (found == _channels.end()) return;
  // Entries whose connection has been deleted are swept out along the way.
  std::erase_if(found->second, [connection](const QPointer<PpPickConnection>& held) {
    return held.isNull() || held.data() == connection;
  });
  // An empty list must not remain: the broadcast methods take the mere presence of the key as a
  // sign that someone is connected.
  if (found->second.empty()) _channels.erase(found);
}

std::vector<PpPickConnection*> PickServerService::channels(std::int64_t projectId) const {
  // The raw pointers hold only until control returns to the event loop, which may delete a
  // connection.
  std::vector<PpPickConnection*> open;
  if (const auto found = _channels.find(projectId); found != _channels.end())
    for (const QPointer<PpPickConnection>& connection : found->second)
      if (connection && !connection->ended()) open.push_back(connection.data());
  return open;
}

QCoro::Task<PpPickSnapshotData> PickServerService::buildSnapshotMap(std::int64_t projectId) {
  PpPickSnapshotData data;
  data.projectId = projectId;
  // Each temporary repository lives to the end of its full expression, and so through the co_await
  // in it.
  data.photos = co_await PpImageRepository(_database).getProjectImages(projectId);
  data.settings = co_await PpSettingsRepository(_database).getProjectSettings(projectId);
  data.packages = co_await PpProjectUpsellPackageRepository(_database).listByProject(projectId);
  data.project = co_await PpProjectRepository(_database, _clock).getProject(projectId);
  co_return data;
}

void PickServerService::startBroadcast(std::int64_t projectId, std::function<QCoro::Task<>()> job) {
  // Created on the project's first job and kept until `dispose` or destruction. When the queue is
  // full the new job is dropped with a warning.
  std::unique_ptr<PpSerialQueue>& queue = _broadcasts[projectId];
  if (!queue) queue = std::make_unique<PpSerialQueue>();
  if (!queue->push(std::move(job))) qWarning().noquote() << "[PickServer] 推送排队已满 projectId=" + QString::number(projectId);
}

void PickServerService::sendSnapshotJson(PpPickConnection* connection, std::int64_t projectId) {
  startBroadcast(projectId, [this, projectId, target = QPointer(connection)] { return sendSnapshot(projectId, target); });
}

void PickServerService::broadcastSnapshot(std::int64_t projectId) {
  // Without a listed connection the database reads are spared.
  if (!_channels.contains(projectId)) return;
  startBroadcast(projectId, [this, projectId] { return sendSnapshot(projectId, std::nullopt); });
}

void PickServerService::broadcastImageRow(std::int64_t projectId, std::int64_t photoId) {
  if (!_channels.contains(projectId)) return;
  startBroadcast(projectId, [this, projectId, photoId] { return sendPatch(projectId, photoId); });
}

void PickServerService::closeInvalidTokenConnections(std::int64_t projectId) {
  if (!_channels.contains(projectId)) return;
  // Runs behind broadcasts already queued; those check the tokens themselves before sending.
  startBroadcast(projectId, [this, projectId] { return recheckTokens(projectId); });
}

QCoro::Task<> PickServerService::sendSnapshot(std::int64_t projectId, std::optional<QPointer<PpPickConnection>> only) {
  const RunningWork running(_running);
  const PpPickSnapshotData data = co_await buildSnapshotMap(projectId);
  // The targets are listed after the reads, so connections that joined meanwhile are included. An
  // `only` that holds a cleared pointer means its one receiver has gone, not that everyone is
  // addressed.
  std::vector<QPointer<PpPickConnection>> targets = only ? std::vector{*only} : listed(projectId);
  co_await sendToValid(std::move(targets), ppPickSnapshotJson(data));
}

QCoro::Task<> PickServerService::sendPatch(std::int64_t projectId, std::int64_t photoId) {
  const RunningWork running(_running);
  const std::optional<PpImage> photo = co_await PpImageRepository(_database).getImageById(photoId);
  // A photo deleted before its turn, or one of another project, produces no patch.
  if (!photo || photo->projectId != projectId) co_return;
  co_await sendToValid(listed(projectId), ppPickPatchJson(projectId, *photo));
}

QCoro::Task<> PickServerService::recheckTokens(std::int64_t projectId) {
  const RunningWork running(_running);
  for (const QPointer<PpPickConnection>& connection : listed(projectId))
    if (connection && connection->registered()) co_await stillAuthorised(*connection);
}

// Returns a copy because callers suspend while walking it, and `removeChannel` may shrink or erase
// the stored list meanwhile.
std::vector<QPointer<PpPickConnection>> PickServerService::listed(std::int64_t projectId) const {
  const auto found = _channels.find(projectId);
  return found == _channels.end() ? std::vector<QPointer<PpPickConnection>>{} : found->second;
}

QCoro::Task<> PickServerService::sendToValid(std::vector<QPointer<PpPickConnection>> connections, QByteArray text) {
  // Connections of one project mostly share one link: each token is checked once per send.
  std::map<QString, bool> verdicts;
  for (const QPointer<PpPickConnection>& connection : connections) {
    if (!connection || !connection->registered()) continue;
    // Copied, because it is still needed as the map key after the co_await, when the connection
    // may have gone.
    const QString token = connection->token();
    auto verdict = verdicts.find(token);
    if (verdict == verdicts.end()) {
      // Three connections with tokens A, A and B cost two checks; the second A takes its verdict
      // from the map.
      const bool valid = co_await validateProjectToken(*connection->projectId(), token);
      verdict = verdicts.emplace(token, valid).first;
    }
    // Tested again because the connection may have closed during the check.
    if (!connection || !connection->registered()) continue;
    if (!verdict->second) {
      endConnection(*connection, pp_close::kTokenInvalid, pp_close::kTokenInvalidReason);
      continue;
    }
    // A failed send only delists the connection; the object stays until its socket reports the
    // close.
    if (!connection->send(text)) removeChannel(*connection->projectId(), connection);
  }
}

void PickServerService::dispose() {
  // Unlike the destructor, this leaves the mailbox open, so that the reported closes still reach
  // `onClosed`, which deletes the connections.
  _channels.clear();
  _broadcasts.clear();
  // Those still being authenticated too; each leaves `_bySocket` when its socket reports the close.
  for (const QPointer<PpPickConnection>& connection : std::as_const(_bySocket))
    if (connection) connection->end(0, {});
}

bool PickServerService::busy() const {
  // Counts coroutines that have started. The queues are asked as well, but events still waiting in
  // the mailbox are not seen.
  if (_running > 0) return true;
  if (std::ranges::any_of(_broadcasts, [](const auto& entry) { return entry.second->running(); })) return true;
  return std::ranges::any_of(_bySocket, [](const QPointer<PpPickConnection>& connection) {
    return connection && connection->queue().running();
  });
}
