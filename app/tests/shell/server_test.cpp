// The client-selection server as start-up uses it: it starts only when switched on, and the system
// configuration sets the download host and the IPv6 switch.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "run_until_done.h"
#include "server/server.h"
#include "service/ai_model/models.h"
#include "utils/app_key_value_store.h"

using test_support::runUntilDone;

namespace {

class RecordingRunner final : public RemoteServerRunner {
 public:
  QCoro::Task<> start(bool ipv6) override {
    calls.append(ipv6 ? QStringLiteral("start ipv6") : QStringLiteral("start ipv4"));
    co_return;
  }
  QCoro::Task<> stop() override {
    calls.append(QStringLiteral("stop"));
    co_return;
  }
  QStringList calls;
};

class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    store = runUntilDone(AppKeyValueStore::open(dir.path(), QStringLiteral("server_test")));
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, &runner);
  }
  void TearDown() override { Models::setDownloadHost(previousHost); }

  QTemporaryDir dir;
  std::unique_ptr<AppKeyValueStore> store;
  RecordingRunner runner;
  std::unique_ptr<Server> server;
  QString previousHost = Models::downloadHost();
};

TEST_F(ServerTest, StartsOnlyWhenTheStoredSwitchIsTrue) {
  struct Case {
    std::optional<QJsonValue> stored;
    bool starts;
  };
  const Case cases[] = {{std::nullopt, false}, {QJsonValue(false), false}, {QJsonValue(QStringLiteral("true")), false},
                        {QJsonValue(true), true}};
  for (const Case& c : cases) {
    runner.calls.clear();
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, &runner);
    if (c.stored) store->write(QString::fromLatin1(kRemoteServerEnabledKey), *c.stored);
    else store->remove(QString::fromLatin1(kRemoteServerEnabledKey));
    runUntilDone(server->startIfEnabled());
    EXPECT_EQ(server->isRunning(), c.starts);
    EXPECT_EQ(runner.calls, c.starts ? QStringList{QStringLiteral("start ipv6")} : QStringList{});
  }
}

TEST_F(ServerTest, TheDownloadHostIsTrimmedWithoutItsTrailingSlashAndBlanksChangeNothing) {
  runUntilDone(server->applySystemConfig({{QStringLiteral("dn_host"), QStringLiteral("  https://models.example/ ")}}));
  EXPECT_EQ(Models::downloadHost(), QStringLiteral("https://models.example"));
  runUntilDone(server->applySystemConfig({{QStringLiteral("dn_host"), QStringLiteral("   ")}}));
  EXPECT_EQ(Models::downloadHost(), QStringLiteral("https://models.example"));
}

TEST_F(ServerTest, TurningIpv6OffSwitchesARunningServerOffAndStoresIt) {
  store->write(QString::fromLatin1(kRemoteServerEnabledKey), true);
  runUntilDone(server->startIfEnabled());
  int notices = 0;
  QObject::connect(server.get(), &Server::changed, [&] { ++notices; });

  runUntilDone(server->applySystemConfig({{QStringLiteral("ipv6_enable"), QStringLiteral("1")}}));
  EXPECT_EQ(notices, 0) << "no change, no notice";
  runUntilDone(server->applySystemConfig({{QStringLiteral("ipv6_enable"), QStringLiteral("0")}}));
  EXPECT_FALSE(server->ipv6Enabled());
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(store->readBool(QString::fromLatin1(kRemoteServerEnabledKey)), false);
  EXPECT_EQ(runner.calls, (QStringList{QStringLiteral("start ipv6"), QStringLiteral("stop")}));
  EXPECT_EQ(notices, 1);
  runUntilDone(server->applySystemConfig({}));
  EXPECT_FALSE(server->ipv6Enabled()) << "an absent entry leaves the switch";
}

}  // namespace
