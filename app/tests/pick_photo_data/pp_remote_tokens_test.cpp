// Pick and delivery tokens on a database and a key-value store in a temporary folder, on the manual clock:
// the validity codes' expiry, making and replacing tokens, the legacy key, checking, overlapping ensures,
// and a log without tokens while browsers open pick connections with good and bad links.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QList>
#include <QRegularExpression>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_guest_links.h"
#include "pick_photo/service/pp_remote_token_validity.h"
#include "pick_photo/service/pp_token_text.h"
#include "pp_data_fixture.h"
#include "server/ws/ws_listener.h"
#include "support/log_capture.h"
#include "support/pump_until.h"
#include "utils/app_key_value_store.h"

namespace {

using pp_test::PpDataFixture;

// One day in milliseconds: 24 × 60 × 60 × 1000. Token expiries and the manual clock count in the
// same unit.
constexpr std::int64_t kDayMs = 86'400'000;

// A browser's socket as the pick service holds it: what it was sent and the code it was closed with.
class RecordedSocket final : public WsConnection {
 public:
  // Messages are kept in the order they were sent. A non-empty list is also how openPickSocket
  // notices that the service has answered.
  void send(QByteArray text) override { sent.append(std::move(text)); }
  void close() override { closed = true; }
  // Keeps the code but drops the reason text, so tests can tell why a socket was closed only by
  // its code.
  void closeWith(std::uint16_t code, QByteArray) override {
    closed = true;
    closeCode = code;
  }
  void trust() override { trusted = true; }
  // Reports that nothing is waiting to be sent, so the service never sees this browser as a slow
  // one.
  std::size_t unsentBytes() const override { return 0; }

  QList<QByteArray> sent;
  bool closed = false;
  bool trusted = false;
  // Stays empty while the socket is open and also after a plain close(), so a value here means
  // that the service gave a code.
  std::optional<std::uint16_t> closeCode;
};

// Runs the real service on the fixture's database and manual clock. Time moves only when a test
// advances it, which makes expiries exact to the millisecond.
class PpRemoteTokensTest : public PpDataFixture {
 protected:
  // The base goes first because it provides the database, the clock and the data folder used here.
  // The store is opened before the service, whose getter dereferences it.
  void SetUp() override {
    PpDataFixture::SetUp();
    store = await(AppKeyValueStore::open(appDataDir(), QStringLiteral("kv")));
    service = std::make_unique<PickServerService>(database(), [this]() -> AppKeyValueStore& { return *store; }, clock());
  }
  // Tears down in reverse: the service can reach both the store and the database, so it has to go
  // before either of them.
  void TearDown() override {
    service.reset();
    store.reset();
    PpDataFixture::TearDown();
  }
  QString ensure(std::int64_t id, PpLinkKind kind) { return await(service->tokens().ensureToken(id, kind)); }
  bool valid(std::int64_t id, PpLinkKind kind, const QString& token) {
    return await(service->tokens().validate(id, kind, token));
  }
  // Writes the validity column directly and leaves the token and its stored expiry as they were. A
  // test can thus put a row into a state where code and expiry disagree.
  void setCode(std::int64_t id, PpLinkKind kind, std::int64_t code) {
    const char* column = kind == PpLinkKind::Pick ? "remote_pick_token_validity" : "remote_delivery_token_validity";
    exec(QStringLiteral("UPDATE pp_projects SET %1 = %2 WHERE id = %3").arg(QString::fromLatin1(column)).arg(code).arg(id));
  }
  // An empty result means the column is NULL, that is, no pick token has been stored for the
  // project.
  std::optional<QString> storedPickToken(std::int64_t id) {
    return queryText(QStringLiteral("SELECT remote_pick_token FROM pp_projects WHERE id = %1").arg(id));
  }
  // Opens the pick WebSocket of the project's link with `token` as the server hands it over, and waits
  // until the service has sent the snapshot or closed the socket.
  std::shared_ptr<RecordedSocket> openPickSocket(const WsHandlers& handlers, std::int64_t id, const QString& token) {
    auto socket = std::make_shared<RecordedSocket>();
    const QString path = QString::fromLatin1(PickServerService::kWsPath);
    // Calls the handler directly, without a network connection. The request therefore has to carry
    // the raw target and the parsed path and query side by side, and the two must agree.
    handlers.opened(socket, HttpRequestView{
                                .method = "GET",
                                .target = QStringLiteral("%1?projectId=%2&t=%3").arg(path).arg(id).arg(token).toLatin1(),
                                .path = path,
                                .query = {{QStringLiteral("projectId"), QString::number(id)}, {QStringLiteral("t"), token}},
                                .headers = {},
                                .peer = QHostAddress(QHostAddress::LocalHostIPv6),
                            });
    // The token check finishes asynchronously, so the event loop has to run before the socket
    // shows a result. If neither outcome arrives in time the test fails here, yet the socket is
    // still returned.
    EXPECT_TRUE(test_support::pumpUntil([&] { return socket->closed || !socket->sent.isEmpty(); }));
    return socket;
  }

  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<PickServerService> service;
};

// Codes 0 to 3 stand for 1, 3, 7 and 30 days and 4 for no expiry. Code 5 gives t - 1, a moment
// already past, so such a token is expired as soon as it is looked at. The codes 9 and -1 fall
// back to three days.
TEST(PickRemoteTokenValidityTest, ExpiryByCodeWithUnknownCodesAsThreeDays) {
  const std::int64_t t = 1'700'000'000'000;
  const struct {
    std::int64_t code;
    std::optional<std::int64_t> expiry;
  } cases[] = {{0, t + kDayMs},      {1, t + 3 * kDayMs}, {2, t + 7 * kDayMs}, {3, t + 30 * kDayMs},
               {4, std::nullopt},    {5, t - 1},          {9, t + 3 * kDayMs}, {-1, t + 3 * kDayMs}};
  for (const auto& c : cases) EXPECT_EQ(PickRemoteTokenValidity::expiresAtMs(c.code, t), c.expiry) << c.code;
  EXPECT_FALSE(PickRemoteTokenValidity::isExpired(std::nullopt, t));
  // The expiry moment itself still counts as valid; a token expires only once the clock has passed
  // it.
  EXPECT_FALSE(PickRemoteTokenValidity::isExpired(t, t));
  EXPECT_TRUE(PickRemoteTokenValidity::isExpired(t, t + 1));
}

// The alphabet needs no escaping in a URL's query, where the token travels. 32 characters of 6
// bits each hold 192 bits, so a repeat among 200 tokens would point to a broken generator and not
// to chance.
TEST(PpTokenTextTest, TokensAre32Base64UrlCharactersAndDiffer) {
  const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{32}$"));
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString token = ppRandomToken();
    EXPECT_TRUE(alphabet.match(token).hasMatch()) << token.toStdString();
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 200);
  EXPECT_TRUE(ppTokensEqual(QStringLiteral("abc"), QStringLiteral("abc")));
  EXPECT_FALSE(ppTokensEqual(QStringLiteral("abc"), QStringLiteral("abd")));
  EXPECT_FALSE(ppTokensEqual(QStringLiteral("abc"), QStringLiteral("abcd")));
  EXPECT_FALSE(ppTokensEqual(QStringLiteral("abc"), QStringLiteral("ABC")));
  // Two empty tokens count as different. Otherwise a request without a token could match a project
  // that has none stored.
  EXPECT_FALSE(ppTokensEqual(QString(), QString()));
}

TEST_F(PpRemoteTokensTest, OneDayTokenAcceptedAtItsExpiryAndRefusedOneMillisecondLater) {
  for (const PpLinkKind kind : {PpLinkKind::Pick, PpLinkKind::Delivery}) {
    const std::int64_t id = addProject(QStringLiteral("p%1").arg(int(kind)));
    setCode(id, kind, 0);
    const QString token = ensure(id, kind);
    // Ensuring again returns the usable token unchanged, so links already handed out keep working.
    EXPECT_EQ(ensure(id, kind), token);
    // With code 0 the expiry is the creation time plus 86,400,000 ms. This step lands exactly on
    // it, and the single millisecond below goes past it.
    clock()->advanceBy(kDayMs);
    EXPECT_TRUE(valid(id, kind, token));
    clock()->advanceBy(1);
    EXPECT_FALSE(valid(id, kind, token));
    // Once the token has expired, ensuring replaces it. The row has one token column for each
    // kind, so the old token cannot become valid again.
    const QString renewed = ensure(id, kind);
    EXPECT_NE(renewed, token);
    EXPECT_TRUE(valid(id, kind, renewed));
    EXPECT_FALSE(valid(id, kind, token));
  }
}

TEST_F(PpRemoteTokensTest, NoExpiryRevocationAndUnknownCodes) {
  const std::int64_t never = addProject(QStringLiteral("never"));
  setCode(never, PpLinkKind::Pick, 4);
  const QString forever = ensure(never, PpLinkKind::Pick);
  // No expiry is stored as NULL, not as some far-off time.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT remote_pick_token_expires_at IS NULL FROM pp_projects WHERE id = %1").arg(never)), 1);
  clock()->advanceBy(3650 * kDayMs);
  EXPECT_TRUE(valid(never, PpLinkKind::Pick, forever));

  const std::int64_t revoked = addProject(QStringLiteral("revoked"));
  setCode(revoked, PpLinkKind::Delivery, 5);
  // Ensuring on a revoked project does not fail: it makes a token and sets the code back to 1,
  // because under code 5 the new token would be refused at once.
  const QString dead = ensure(revoked, PpLinkKind::Delivery);
  // The token was made while the code was 1, so it lives; revoking it afterwards kills it at once.
  setCode(revoked, PpLinkKind::Delivery, 5);
  // setCode leaves the expiry column alone, so it is moved one millisecond into the past by hand.
  // The row now looks revoked by its code and by its expiry.
  exec(QStringLiteral("UPDATE pp_projects SET remote_delivery_token_expires_at = %1 WHERE id = %2").arg(nowMs() - 1).arg(revoked));
  EXPECT_FALSE(valid(revoked, PpLinkKind::Delivery, dead));
  const QString fresh = ensure(revoked, PpLinkKind::Delivery);
  EXPECT_NE(fresh, dead);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT remote_delivery_token_validity FROM pp_projects WHERE id = %1").arg(revoked)), 1);
  // The clock has not moved since the token was renewed, so the expiry can be compared exactly:
  // three days from now, matching code 1.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT remote_delivery_token_expires_at FROM pp_projects WHERE id = %1").arg(revoked)),
            nowMs() + 3 * kDayMs);

  const std::int64_t odd = addProject(QStringLiteral("odd"));
  setCode(odd, PpLinkKind::Pick, 9);
  const QString token = ensure(odd, PpLinkKind::Pick);
  // The unknown code 9 is treated as three days, and the same inclusive limit applies: valid at
  // exactly three days, refused one millisecond later.
  clock()->advanceBy(3 * kDayMs);
  EXPECT_TRUE(valid(odd, PpLinkKind::Pick, token));
  clock()->advanceBy(1);
  EXPECT_FALSE(valid(odd, PpLinkKind::Pick, token));
}

// Here just the code changes and the stored expiry stays as ensureToken left it. The refusal
// therefore shows that the check looks at the code too, not at the expiry alone.
TEST_F(PpRemoteTokensTest, RevokedCodeWithTokenRefusedThenRenewedAsThreeDays) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const QString token = ensure(id, PpLinkKind::Pick);
  setCode(id, PpLinkKind::Pick, 5);
  EXPECT_FALSE(valid(id, PpLinkKind::Pick, token));
  const QString fresh = ensure(id, PpLinkKind::Pick);
  EXPECT_NE(fresh, token);
  EXPECT_TRUE(valid(id, PpLinkKind::Pick, fresh));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT remote_pick_token_validity FROM pp_projects WHERE id = %1").arg(id)), 1);
}

// A link checked again and again is checked from what was read until the database changes: the check
// then answers without waiting for the database thread, and a revoked or replaced link is refused at once.
TEST_F(PpRemoteTokensTest, ARepeatedCheckWaitsForNoDatabaseYetSeesEveryChangeOfTheLinkAtOnce) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t other = addProject(QStringLiteral("q"));
  // Changes the codes through the repository, as opposed to the raw SQL of setCode, on the same
  // database and clock that the service uses.
  PpProjectRepository projects(database(), clock());
  for (const PpLinkKind kind : {PpLinkKind::Pick, PpLinkKind::Delivery}) {
    setCode(id, kind, 1);  // three days
    const QString token = ensure(id, kind);
    // Gives the other project a token of its own, so that the cross-check below compares against a
    // real token and not against an empty column.
    ensure(other, kind);
    EXPECT_TRUE(valid(id, kind, token));
    // A QCoro task starts running when it is called. If it is ready before anything is awaited, it
    // never suspended, which is what a check answered from memory looks like. The check in the
    // line above did the reading.
    QCoro::Task<bool> warm = service->tokens().validate(id, kind, token);
    EXPECT_TRUE(warm.isReady()) << "a warm check waited for the database";
    EXPECT_TRUE(await(std::move(warm)));
    EXPECT_FALSE(valid(other, kind, token)) << "one project's token for another";

    // Only the clock moves here and the database does not change, so nothing prompts a new read.
    // The remembered expiry must be compared with the current time on each check.
    clock()->advanceBy(3 * kDayMs + 1);
    EXPECT_FALSE(valid(id, kind, token)) << "expired while warm";
    const QString renewed = ensure(id, kind);
    EXPECT_NE(renewed, token);
    EXPECT_FALSE(valid(id, kind, token)) << "the replaced token";
    EXPECT_TRUE(valid(id, kind, renewed));
    if (kind == PpLinkKind::Pick)
      await(projects.setRemotePickTokenValidity(id, PickRemoteTokenValidity::kRevoked));
    else
      await(projects.setRemoteDeliveryTokenValidity(id, PickRemoteTokenValidity::kRevoked));
    // No wait or extra read lies between the revocation and this check, so a remembered answer
    // that outlived the change would show up here.
    EXPECT_FALSE(valid(id, kind, renewed)) << "revoked while warm";
  }
}

TEST_F(PpRemoteTokensTest, LegacyPickTokenMovesIntoTheRowWithoutExpiry) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const QString key = PpRemoteTokens::legacyPickTokenKey(id);
  EXPECT_EQ(key, QStringLiteral("remote_pick_token_%1").arg(id));
  // Puts the token where only the key-value store has it; the project's row holds none yet.
  store->write(key, QStringLiteral("legacy-token"));
  // Checking the link is enough to trigger the move, with no ensureToken before it. An old link
  // therefore works on its first use.
  EXPECT_TRUE(valid(id, PpLinkKind::Pick, QStringLiteral("legacy-token")));
  EXPECT_EQ(storedPickToken(id), QStringLiteral("legacy-token"));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT remote_pick_token_expires_at IS NULL FROM pp_projects WHERE id = %1").arg(id)), 1);
  // The key is removed once the row holds the token, which leaves one place to look and nothing to
  // move a second time.
  EXPECT_FALSE(store->read(key).has_value());
  // Delivery tokens have no legacy key.
  store->write(key, QStringLiteral("other"));
  EXPECT_FALSE(valid(id, PpLinkKind::Delivery, QStringLiteral("other")));
}

TEST_F(PpRemoteTokensTest, EmptyAndForeignTokensNeverValidate) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t other = addProject(QStringLiteral("q"));
  // Checked before any token exists, when the stored side is empty as well, and again below once
  // there is one. Both must be refused.
  EXPECT_FALSE(valid(id, PpLinkKind::Pick, QString()));
  const QString token = ensure(id, PpLinkKind::Pick);
  EXPECT_FALSE(valid(id, PpLinkKind::Pick, QString()));
  EXPECT_FALSE(valid(other, PpLinkKind::Pick, token));
  EXPECT_FALSE(valid(id, PpLinkKind::Delivery, token));
  // Swaps the case of the letters. Lower case is used unless the token is already all lower case,
  // since the altered text would then be the same token.
  EXPECT_FALSE(valid(id, PpLinkKind::Pick, token.toLower() == token ? token.toUpper() : token.toLower()));
  // A missing project: a token is made but stored nowhere, so it never validates.
  const QString orphan = ensure(999, PpLinkKind::Pick);
  EXPECT_EQ(orphan.size(), 32);
  EXPECT_FALSE(valid(999, PpLinkKind::Pick, orphan));
}

// All three tasks are started before the first is awaited, so they overlap. The row keeps one
// token for each kind; if each call made its own, the earlier callers would be left with links
// that no longer validate.
TEST_F(PpRemoteTokensTest, OverlappingEnsuresOfOneProjectGiveOneToken) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  for (const PpLinkKind kind : {PpLinkKind::Pick, PpLinkKind::Delivery}) {
    QCoro::Task<QString> first = service->tokens().ensureToken(id, kind);
    QCoro::Task<QString> second = service->tokens().ensureToken(id, kind);
    QCoro::Task<QString> third = service->tokens().ensureToken(id, kind);
    const QString a = await(std::move(first));
    const QString b = await(std::move(second));
    const QString c = await(std::move(third));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_TRUE(valid(id, kind, a));
  }
}

TEST_F(PpRemoteTokensTest, NoTokenReachesTheLog) {
  // Created before any token exists, so that the capture also covers the lines logged while tokens
  // are made and moved.
  const test_support::LogCapture log;
  const std::int64_t id = addProject(QStringLiteral("p"));
  store->write(PpRemoteTokens::legacyPickTokenKey(id), QStringLiteral("legacy-secret"));
  // The order matters because tokens are picked by index below: 0 is the legacy token, 3 the live
  // one made after the revocation, and 4 the guessed one.
  QStringList tokens{QStringLiteral("legacy-secret"), ensure(id, PpLinkKind::Pick), ensure(id, PpLinkKind::Delivery)};
  setCode(id, PpLinkKind::Pick, 5);
  tokens << ensure(id, PpLinkKind::Pick);
  const QString guessed = ppRandomToken();
  tokens << guessed;
  // Browsers open the pick connection with the live token, a guessed one and the revoked legacy one: the
  // handshake, the refusals and the accepted connection are logged.
  const WsHandlers handlers = service->buildWsHandler();
  const auto accepted = openPickSocket(handlers, id, tokens[3]);
  EXPECT_FALSE(accepted->closeCode) << "the live token opens the connection";
  EXPECT_TRUE(accepted->trusted) << "a connection with the live token must stop giving way to newcomers";
  for (const QString& refused : {guessed, tokens[0]}) {
    const auto socket = openPickSocket(handlers, id, refused);
    // A refusal has to carry this code, not just end the connection, so that the browser side can
    // tell a bad token from a lost connection.
    EXPECT_EQ(socket->closeCode, pp_close::kTokenInvalid);
    EXPECT_FALSE(socket->trusted) << "a refused connection was trusted";
  }
  // Checks a wrong token directly, without a socket. It may add log lines of its own but does not
  // count as a handshake below.
  valid(id, PpLinkKind::Pick, QStringLiteral("guessed"));

  const QStringList lines = log.lines();
  // The counts follow from the sockets above: three handshakes, of which two were refused and one
  // connected. They also show that the log was really captured; with an empty log the search for
  // tokens below would pass without testing anything.
  EXPECT_EQ(log.linesStartingWith(QStringLiteral("[PickWS] 握手")).size(), 3) << lines.join(u'\n').toStdString();
  EXPECT_EQ(log.linesStartingWith(QStringLiteral("[PickWS] 鉴权失败")).size(), 2) << lines.join(u'\n').toStdString();
  EXPECT_EQ(log.linesStartingWith(QStringLiteral("[PickWS] 已连接")).size(), 1) << lines.join(u'\n').toStdString();
  for (const QString& line : lines)
    for (const QString& token : tokens) EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(PpRemoteTokensTest, GuestLinksNameTheAddressPortProjectAndToken) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  Server server([this]() -> AppKeyValueStore& { return *store; }, nullptr);
  std::optional<QStringList> listed;
  ServerNetworkSeams seams;
  // The address list is captured by reference, so assigning to it changes what the server finds at
  // its next refreshNetworkInfo().
  seams.listAddresses = [&listed] { return listed; };
  server.setNetworkSeams(seams);
  PpGuestLinks links(service->tokens(), &server);
  server.refreshNetworkInfo();
  // Without an address there is no link, and the result is an empty string, not an error. The
  // token must not be made either, as the check of the stored token below confirms.
  EXPECT_EQ(await(links.pickGuestUrlForProject(id)), QString());
  EXPECT_EQ(await(links.deliveryGuestUrlForProject(id)), QString());
  EXPECT_EQ(storedPickToken(id), std::nullopt) << "no address, no token";
  EXPECT_EQ(await(PpGuestLinks(service->tokens(), nullptr).pickGuestUrlForProject(id)), QString());

  listed = QStringList{QStringLiteral("2001:db8::a"), QStringLiteral("2001:db8::5")};
  // The server works from the addresses it read last, so the new list counts only after this
  // refresh.
  server.refreshNetworkInfo();
  const QString pick = await(links.pickGuestUrlForProject(id));
  // Dereferencing relies on the link above having stored a token; before that call the column was
  // still NULL.
  const QString token = *storedPickToken(id);
  // An IPv6 address stands in square brackets, because its own colons could not be told from the
  // one before the port. The second of the two listed addresses is the one used.
  EXPECT_EQ(pick, QStringLiteral("http://[2001:db8::5]:9876/pick/%1?t=%2").arg(id).arg(token));
  EXPECT_EQ(await(links.pickGuestUrlForProject(id)), pick) << "the usable token is kept";
  const QString delivery = await(links.deliveryGuestUrlForProject(id));
  EXPECT_TRUE(delivery.startsWith(QStringLiteral("http://[2001:db8::5]:9876/deliver/%1?t=").arg(id)));
  // Everything after the first equals sign is the token, as it is the link's only query value.
  EXPECT_NE(delivery.mid(delivery.indexOf(u'=') + 1), token) << "pick and delivery tokens are independent";
  // A host name contains no colons and goes into the link without brackets.
  EXPECT_EQ(ppGuestUrl(QStringLiteral("host.example"), PpLinkKind::Pick, 12, QStringLiteral("t")),
            QStringLiteral("http://host.example:9876/pick/12?t=t"));
}

}  // namespace
