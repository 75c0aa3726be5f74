// The client-selection server as start-up uses it: it starts only when switched on, and the system
// configuration sets the download host and the IPv6 switch.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "run_until_done.h"
#include "server/server.h"
#include "server/server_address.h"
#include "service/ai_model/models.h"
#include "utils/app_key_value_store.h"
#include "utils/shared_completion.h"

using test_support::runUntilDone;

namespace {

// Records its calls; a start can be held at a gate, and can fail.
class RecordingRunner final : public RemoteServerRunner {
 public:
  // Writes "start" on entry and "started" once past the gate, so a test can tell a start that is
  // still held from one that went on. A scripted failure comes after both entries.
  QCoro::Task<std::expected<RemoteServerBinding, QString>> start() override {
    calls.append(QStringLiteral("start"));
    if (gate) co_await SharedCompletion::wait(gate);
    calls.append(QStringLiteral("started"));
    if (failure) co_return std::unexpected(*failure);
    co_return RemoteServerBinding{9876, QStringLiteral("::"), 9875, QStringLiteral("::")};
  }
  QCoro::Task<> stop() override {
    calls.append(QStringLiteral("stop"));
    co_return;
  }
  QStringList calls;
  // Null lets a start run straight through.
  std::shared_ptr<SharedCompletion> gate;
  std::optional<QString> failure;
};

// Gives the tests a server over a real key-value store in a temporary directory and a runner that
// opens nothing. The server holds a plain pointer to the runner and reaches the store through a
// callback into the fixture, so both are declared before it and are destroyed after it.
class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    store = runUntilDone(AppKeyValueStore::open(dir.path(), QStringLiteral("server_test")));
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, &runner);
  }
  // The download host is static state of Models and would carry over into other tests.
  void TearDown() override { Models::setDownloadHost(previousHost); }

  QTemporaryDir dir;
  std::unique_ptr<AppKeyValueStore> store;
  RecordingRunner runner;
  std::unique_ptr<Server> server;
  // Read while the fixture is constructed, before a test body can change the host.
  QString previousHost = Models::downloadHost();
};

TEST_F(ServerTest, StartsOnlyWhenTheStoredSwitchIsTrue) {
  struct Case {
    std::optional<QJsonValue> stored;
    bool starts;
  };
  // Only a JSON boolean true counts; the string "true" does not switch the server on.
  const Case cases[] = {{std::nullopt, false}, {QJsonValue(false), false}, {QJsonValue(QStringLiteral("true")), false},
                        {QJsonValue(true), true}};
  for (const Case& c : cases) {
    runner.calls.clear();
    // A new server for each case, so that isRunning() cannot be left true by an earlier one.
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, &runner);
    if (c.stored) store->write(QString::fromLatin1(kRemoteServerEnabledKey), *c.stored);
    else store->remove(QString::fromLatin1(kRemoteServerEnabledKey));
    runUntilDone(server->startIfEnabled());
    EXPECT_EQ(server->isRunning(), c.starts);
    EXPECT_EQ(runner.calls, c.starts ? (QStringList{QStringLiteral("start"), QStringLiteral("started")}) : QStringList{});
  }
}

TEST_F(ServerTest, TheDownloadHostIsTrimmedWithoutItsTrailingSlashAndBlanksChangeNothing) {
  runUntilDone(server->applySystemConfig({{QStringLiteral("dn_host"), QStringLiteral("  https://models.example/ ")}}));
  EXPECT_EQ(Models::downloadHost(), QStringLiteral("https://models.example"));
  // The value is blank after trimming, so the host set by the first call must remain.
  runUntilDone(server->applySystemConfig({{QStringLiteral("dn_host"), QStringLiteral("   ")}}));
  EXPECT_EQ(Models::downloadHost(), QStringLiteral("https://models.example"));
}

TEST_F(ServerTest, TurningIpv6OffSwitchesARunningServerOffAndStoresIt) {
  store->write(QString::fromLatin1(kRemoteServerEnabledKey), true);
  runUntilDone(server->startIfEnabled());
  int notices = 0;
  // Connected after the start, so its notices are not part of the count.
  QObject::connect(server.get(), &Server::changed, [&] { ++notices; });

  runUntilDone(server->applySystemConfig({{QStringLiteral("ipv6_enable"), QStringLiteral("1")}}));
  EXPECT_EQ(notices, 0) << "no change, no notice";
  runUntilDone(server->applySystemConfig({{QStringLiteral("ipv6_enable"), QStringLiteral("0")}}));
  EXPECT_FALSE(server->ipv6Enabled());
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(store->readBool(QString::fromLatin1(kRemoteServerEnabledKey)), false);
  EXPECT_EQ(runner.calls, (QStringList{QStringLiteral("start"), QStringLiteral("started"), QStringLiteral("stop")}));
  EXPECT_EQ(notices, 3) << "the stop, the switch and the permission each notify";
  runUntilDone(server->applySystemConfig({}));
  EXPECT_FALSE(server->ipv6Enabled()) << "an absent entry leaves the switch";
}

// Unique-local (fc00::/7), link-local, loopback and IPv4 entries are passed over, in upper or
// lower case. Among the global ones the smallest text wins, not the first listed: "2001:db8::5"
// comes before "2001:db8::a" because '5' sorts before 'a'.
TEST(ServerAddressTest, PreferredAddressIsTheFirstGlobalOneByText) {
  const struct {
    std::optional<QStringList> listed;
    std::optional<QString> preferred;
  } cases[] = {
      {QStringList{"fd12:3456::1", "fe80::1"}, std::nullopt},
      {QStringList{"2001:db8::a", "2001:db8::5"}, QStringLiteral("2001:db8::5")},
      {QStringList{"FD12::1", "FC00::2", "::1", "192.0.2.7"}, std::nullopt},
      {QStringList{"FE80::9", "2400:cb00::1"}, QStringLiteral("2400:cb00::1")},
      {QStringList{}, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pickPreferredGlobalIpv6(c.listed), c.preferred);
  EXPECT_TRUE(isGlobalUnicastIpv6ForQr(QStringLiteral("2001:DB8::1")));
  EXPECT_FALSE(isGlobalUnicastIpv6ForQr(QStringLiteral("not an address")));
}

// Adds scripted network access to the server. The callbacks read the fixture's fields when they
// are called, so a test changes an answer by assigning the field, without installing the seams
// again.
class ServerStateTest : public ServerTest {
 protected:
  void SetUp() override {
    // Must come first, as it creates the server that the seams and the signal connection are
    // attached to.
    ServerTest::SetUp();
    ServerNetworkSeams seams;
    seams.listAddresses = [this] { return listed; };
    seams.addressOverride = [this] { return override; };
    seams.fetchSystemConfig = [this]() -> QCoro::Task<QMap<QString, QString>> { co_return config; };
    seams.pingIpv6 = [this](QString address) -> QCoro::Task<Result<Ipv6PingData>> {
      pinged.append(address);
      co_return ping;
    };
    seams.showWarning = [this](QString text) { warnings.append(text); };
    server->setNetworkSeams(seams);
    QObject::connect(server.get(), &Server::changed, [this] { ++notices; });
  }
  // Clears the recorded calls afterwards, so a test sees only what follows. A failed ASSERT here
  // leaves this helper but not the test that called it.
  void switchOn() {
    runUntilDone(server->setServerEnabled(true));
    ASSERT_TRUE(server->isRunning());
    runner.calls.clear();
  }
  // Without a reachable value the answer has a code but no data, the form used for a transport
  // failure and an empty reply.
  static Result<Ipv6PingData> pingAnswer(const char* code, std::optional<bool> reachable) {
    Result<Ipv6PingData> answer;
    answer.code = QString::fromLatin1(code);
    if (reachable) answer.data = Ipv6PingData{*reachable, std::nullopt, std::nullopt};
    return answer;
  }
  // An absent entry counts as off here; tests that need to tell absent from false read the store
  // directly.
  bool storedSwitch() { return store->readBool(QString::fromLatin1(kRemoteServerEnabledKey)).value_or(false); }

  std::optional<QStringList> listed = QStringList{QStringLiteral("2001:db8::a"), QStringLiteral("2001:db8::5")};
  // A legal name, since override has a special meaning only after a member function's declarator.
  std::optional<QString> override;
  QMap<QString, QString> config;
  Result<Ipv6PingData> ping = pingAnswer("0000", true);
  QStringList pinged;
  QStringList warnings;
  int notices = 0;
};

// Only a definite "unreachable" or the lack of a global address switches the server off and clears
// the stored switch. An inconclusive ping, by error code or missing data, leaves it on with no
// verdict and no warning.
TEST_F(ServerStateTest, ProbeVerdictsKeepOrSwitchOffRemotePicking) {
  const struct {
    const char* name;
    std::optional<QStringList> listed;
    Result<Ipv6PingData> ping;
    std::optional<bool> reachable;
    bool staysOn;
    QStringList warnings;
  } cases[] = {
      {"reachable", QStringList{"2001:db8::5"}, pingAnswer("0000", true), true, true, {}},
      {"reachable, code 0", QStringList{"2001:db8::5"}, pingAnswer("0", true), true, true, {}},
      {"transport failure", QStringList{"2001:db8::5"}, pingAnswer("9999", std::nullopt), std::nullopt, true, {}},
      {"no data", QStringList{"2001:db8::5"}, pingAnswer("0000", std::nullopt), std::nullopt, true, {}},
      // Switching off clears the verdict again.
      {"unreachable", QStringList{"2001:db8::5"}, pingAnswer("0000", false), std::nullopt, false, {Server::kUnreachable}},
      {"only unique-local", QStringList{"fd00::1", "fe80::1"}, pingAnswer("0000", true), std::nullopt, false,
       {Server::kNoPublicIpv6}},
      {"listing failed", std::nullopt, pingAnswer("0000", true), std::nullopt, false, {Server::kNoPublicIpv6}},
  };
  for (const auto& c : cases) {
    // Switched on with a good address first; the case's own listing goes in afterwards, so that
    // the probe is what meets it.
    listed = QStringList{QStringLiteral("2001:db8::5")};
    switchOn();
    warnings.clear();
    pinged.clear();
    listed = c.listed;
    ping = c.ping;
    runUntilDone(server->probeIpv6Reachability());
    EXPECT_EQ(server->ipv6Reachable(), c.reachable) << c.name;
    EXPECT_EQ(server->isRunning(), c.staysOn) << c.name;
    EXPECT_EQ(storedSwitch(), c.staysOn) << c.name;
    EXPECT_EQ(warnings, c.warnings) << c.name;
    // A ping is expected only where the listing has a global address. The other two cases end with
    // the warning before any request.
    EXPECT_EQ(pinged, c.listed && c.warnings != QStringList{Server::kNoPublicIpv6} ? QStringList{"2001:db8::5"} : QStringList{})
        << c.name;
  }
  runUntilDone(server->setServerEnabled(false));
  pinged.clear();
  notices = 0;
  runUntilDone(server->probeIpv6Reachability());
  EXPECT_TRUE(pinged.isEmpty()) << "no probe while switched off";
  EXPECT_EQ(server->ipv6Reachable(), std::nullopt);
  // The probe sends nothing while off, yet still notifies once.
  EXPECT_EQ(notices, 1);
}

TEST_F(ServerStateTest, ConfigurationRefusalAndRefresh) {
  // The refusal has to leave the store untouched: has_value() is checked, because a stored false
  // would also read as off.
  config = {{QStringLiteral("ipv6_enable"), QStringLiteral("0")}};
  runUntilDone(server->refreshSystemConfig());
  EXPECT_FALSE(server->ipv6EnabledByConfig());
  runUntilDone(server->setServerEnabled(true));
  EXPECT_EQ(server->lastError(), QString::fromUtf8(Server::kRefusedByConfig));
  EXPECT_FALSE(store->read(QString::fromLatin1(kRemoteServerEnabledKey)).has_value()) << "nothing stored";
  EXPECT_TRUE(runner.calls.isEmpty());
  config = {{QStringLiteral("ipv6_enable"), QStringLiteral("1")}};
  runUntilDone(server->refreshSystemConfig());
  runUntilDone(server->setServerEnabled(true));
  EXPECT_TRUE(server->isRunning());
  EXPECT_EQ(server->lastError(), std::nullopt);
  EXPECT_EQ(server->preferredIpv6(), QStringLiteral("2001:db8::5"));
  // The listing rules would reject a loopback address, but the override is taken as it is. It
  // shows in preferredIpv6() after refreshNetworkInfo().
  override = QStringLiteral("::1");
  server->refreshNetworkInfo();
  EXPECT_EQ(server->preferredIpv6(), QStringLiteral("::1")) << "the development address replaces the listing";
}

TEST_F(ServerStateTest, FailedStartKeepsTheSwitchAndTheErrorAndStopWithoutServersOnlyNotifies) {
  runner.failure = QStringLiteral("[::]:9875 Address already in use");
  runUntilDone(server->setServerEnabled(true));
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(server->lastError(), runner.failure);
  // The stored switch records the user's choice, not the running state, so startIfEnabled() below
  // can try again once the failure is gone.
  EXPECT_TRUE(storedSwitch());
  runner.calls.clear();
  notices = 0;
  runUntilDone(server->stop());
  // With nothing running the runner is not asked to stop.
  EXPECT_TRUE(runner.calls.isEmpty());
  EXPECT_EQ(notices, 1);
  runner.failure.reset();
  runUntilDone(server->startIfEnabled());
  EXPECT_TRUE(server->isRunning());
  EXPECT_EQ(server->lastError(), std::nullopt);
}

TEST_F(ServerStateTest, StartAndStopTakeTurns) {
  runner.gate = std::make_shared<SharedCompletion>();
  // A QCoro task runs at once up to its first suspension, so start() is already waiting at the
  // gate when stop() is called.
  QCoro::Task<> starting = server->start();
  QCoro::Task<> stopping = server->stop();
  // The stop has been requested but has not reached the runner: it waits for the start to end, so
  // the two never overlap there.
  EXPECT_EQ(runner.calls, QStringList{QStringLiteral("start")});
  runner.gate->complete();
  runUntilDone(std::move(starting));
  runUntilDone(std::move(stopping));
  EXPECT_EQ(runner.calls, (QStringList{QStringLiteral("start"), QStringLiteral("started"), QStringLiteral("stop")}));
  EXPECT_FALSE(server->isRunning());
}

}  // namespace
