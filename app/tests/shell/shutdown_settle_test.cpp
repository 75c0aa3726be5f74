// A quit leaves no coroutine suspended: work whose answer is on its way gets it while the pages still stand;
// closed pages' tasks and code nobody keeps that still wait for the engine are told no answer will come, and
// what they then ask of the database runs to its end.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "bridge_client/bridge_port_registry.h"
#include "data/app_database.h"
#include "data/database_fixtures.h"
#include "data/sqlite_database.h"
#include "main/shutdown_settle.h"
#include "utils/detached_tasks.h"
#include <qcoro/qcorotimer.h>

namespace {

using std::chrono::milliseconds;

constexpr ShutdownSettleLimits kLimits{.running = milliseconds(0), .tasks = milliseconds(0),
                                       .leftovers = milliseconds(5000)};

struct Outcome {
  bool answered = false;  // the engine's answer came
  bool ended = false;     // the coroutine ran to its end
  std::optional<int> stored;  // what it read back from the database after the engine's end
};

// Awaits the engine's answer on `port`; without one, writes down that it had none and reads it back.
QCoro::Task<> awaitEngine(std::shared_ptr<BridgeReceivePort> port, AppDatabase* database, std::shared_ptr<Outcome> outcome) {
  const std::optional<BridgeMessage> answer = co_await port->nextMessage();
  outcome->answered = answer.has_value();
  if (!answer && database != nullptr) {
    outcome->stored = co_await database->run([](SqliteConnection& db) {
      db.execute("CREATE TABLE IF NOT EXISTS given_up (n INTEGER)");
      db.execute("DELETE FROM given_up");
      db.execute("INSERT INTO given_up VALUES (7)");
      return static_cast<int>(db.queryInt64("SELECT n FROM given_up").value_or(-1));
    });
  }
  outcome->ended = true;
}

class ShutdownSettleTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  AppDatabase database{test_database::testConfig(dir.path())};
  BridgePortRegistry& ports = BridgePortRegistry::instance();

  void settle(DetachedTasks& tasks, std::function<void()> closePages = {}, std::function<bool()> servicesIdle = {},
              ShutdownSettleLimits limits = kLimits) {
    settleAtShutdown({.tasks = &tasks, .ports = &ports, .databaseIdle = [this] { return database.idle(); },
                      .servicesIdle = std::move(servicesIdle), .closePages = std::move(closePages)},
                     limits);
  }
};

TEST_F(ShutdownSettleTest, WorkStillAwaitingTheEngineEndsAndWhatItAsksOfTheDatabaseRuns) {
  struct Case {
    const char* name;
    bool kept;          // a closed page's task, kept by the launcher, or code nobody keeps
    bool usesDatabase;  // goes on to the database once the engine's end came
  };
  for (const Case& c : {Case{"kept", true, false}, Case{"kept, then the database", true, true},
                        Case{"unkept, then the database", false, true}}) {
    SCOPED_TRACE(c.name);
    DetachedTasks tasks;
    auto port = ports.open(BridgeReceivePort::Mode::oneShot);
    auto outcome = std::make_shared<Outcome>();
    QCoro::Task<> waiting = awaitEngine(port, c.usesDatabase ? &database : nullptr, outcome);
    if (c.kept) tasks.keep(std::move(waiting));
    ASSERT_FALSE(outcome->ended);

    settle(tasks);

    EXPECT_TRUE(outcome->ended);
    EXPECT_FALSE(outcome->answered);
    EXPECT_EQ(tasks.running(), 0);
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(database.idle());
    EXPECT_EQ(outcome->stored, c.usesDatabase ? std::optional<int>(7) : std::nullopt);
  }
}

// An answer the engine has sent reaches its work before the pages close, so the work never runs after the
// objects it uses have gone.
TEST_F(ShutdownSettleTest, AnAnswerOnItsWayIsReadBeforeThePagesClose) {
  DetachedTasks tasks;
  auto port = ports.open(BridgeReceivePort::Mode::oneShot);
  auto outcome = std::make_shared<Outcome>();
  QCoro::Task<> running = awaitEngine(port, &database, outcome);
  auto* bytes = new uint8_t[1]{1};
  ASSERT_TRUE(BridgePortRegistry::post(port->port(), bytes, 1, [](uint8_t* owned, intptr_t) { delete[] owned; }));
  std::optional<bool> endedWhenThePagesClosed;

  settle(tasks, [&] { endedWhenThePagesClosed = outcome->ended; });

  EXPECT_EQ(endedWhenThePagesClosed, true);
  EXPECT_TRUE(outcome->answered);
  EXPECT_FALSE(outcome->stored.has_value());
}

// A service's own job in flight (a message that goes out on a socket, then a row that is read) ends before
// the pages close and the services go, whatever it waits for on the way.
TEST_F(ShutdownSettleTest, AServicesJobInFlightEndsBeforeThePagesClose) {
  DetachedTasks tasks;
  auto outcome = std::make_shared<Outcome>();
  const auto job = [](AppDatabase& db, std::shared_ptr<Outcome> done) -> QCoro::Task<> {
    auto turn = QCoro::sleepFor(milliseconds(0));  // a turn of the event loop: the socket's write completes
    co_await turn;
    auto reading = db.run([](SqliteConnection& connection) {
      return static_cast<int>(connection.queryInt64("SELECT 7").value_or(-1));
    });
    done->stored = co_await reading;
    done->ended = true;
  };
  QCoro::Task<> running = job(database, outcome);
  std::optional<bool> endedWhenThePagesClosed;

  settle(
      tasks, [&] { endedWhenThePagesClosed = outcome->ended; }, [outcome] { return outcome->ended; },
      {.running = milliseconds(5000), .tasks = milliseconds(0), .leftovers = milliseconds(5000)});

  EXPECT_EQ(endedWhenThePagesClosed, true);
  EXPECT_EQ(outcome->stored, 7);
}

}  // namespace
