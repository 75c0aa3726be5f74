// The pick service over its WebSocket server on a project of 5,000 photos, with Debian's python3-websockets as
// the browsers (bench/pick_socket/socket_client.py). A star change to its patch on one connection while ten are
// open on the project, as ten households' browsers: each from an address of a /64 of its own, added to the
// loopback device for the run (the server caps connections per address and per /64; adding them takes root).
// Beside it a server on the npm package ws that sends each message to every connection, reached from the same
// addresses (bench/pick_socket/broadcast_peer.js): median and p99 round trips, goal p99 under 20× the peer's.
// The snapshot of the 5,000 photos built and sent (opening to the whole first message) beside the
// sqlite3 shell selecting the same rows as JSON: medians, goal under 3×.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "run_until_done.h"
#include "data/sqlite_database.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_pick_snapshot.h"
#include "server/loopback_sources.h"
#include "server/ws/ws_listener.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "utils/app_clock.h"
#include "utils/app_key_value_store.h"

namespace {

constexpr int kPhotos = 5000;
constexpr int kListeners = 10;
constexpr int kStarChanges = 300;
constexpr int kSnapshotRounds = 20;
constexpr std::int64_t kProjectId = 1;
constexpr const char* kSelectAsJson =
    "SELECT id, name, width, height, status, stars, flag, recommended, tags, remark FROM pp_images "
    "WHERE project_id = 1 ORDER BY name";

const QString kSocketFolder = QStringLiteral(VEXILO_BENCH_SOURCE_DIR "/pick_socket");

void insertProject(AppDatabase& database) {
  test_support::runUntilDone(database.runWrite([](SqliteConnection& db) {
    db.execute("INSERT INTO pp_projects (id, name, path, created_at, updated_at) VALUES (1, 'bench', '/bench', 0, 0)");
    db.execute("BEGIN");
    for (int i = 1; i <= kPhotos; ++i)
      db.execute(QStringLiteral("INSERT INTO pp_images (id, project_id, path, name, width, height, status, stars, flag, "
                                "recommended, order_num, created_at) VALUES (%1, 1, '/bench/IMG_%2.jpg', 'IMG_%2.jpg', "
                                "6000, 4000, %3, %4, 0, 0, %1, 0)")
                     .arg(i)
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .arg(i % 3 == 0 ? 1 : 0)
                     .arg(i % 6)
                     .toStdString());
    db.execute("COMMIT");
    return true;
  }));
}

// Runs the browsers' script to its end while this thread's event loop serves; its "ms" list and the rest. A
// script that cannot start, fails or outlives its deadline fails the run, saying which.
QJsonObject runClient(const QStringList& arguments) {
  constexpr int kClientDeadlineMs = 300'000;
  QProcess client;
  client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QEventLoop loop;
  QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&client, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) loop.quit();
  });
  QTimer::singleShot(kClientDeadlineMs, &loop, &QEventLoop::quit);
  client.start(QStringLiteral("/usr/bin/python3"), QStringList{kSocketFolder + QStringLiteral("/socket_client.py")} + arguments);
  loop.exec();
  const std::string what = "the browsers' script (" + arguments.first().toStdString() + ") ";
  if (client.state() != QProcess::NotRunning) {
    client.kill();
    client.waitForFinished();
    throw std::runtime_error(what + "did not end within " + std::to_string(kClientDeadlineMs / 1000) + " s");
  }
  if (client.error() == QProcess::FailedToStart) throw std::runtime_error(what + "could not start");
  const QJsonObject result = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
  if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
    throw std::runtime_error(what + "failed with status " + std::to_string(client.exitCode()) + " (its error output is above)");
  if (result.value(QStringLiteral("ms")).toArray().isEmpty()) throw std::runtime_error(what + "printed no times");
  return result;
}

// The latency run's arguments: one browser from the first address of each of the sources' /64s.
QStringList latencyArguments(const QString& link, bool skipSnapshot, const server_test::LoopbackSources& households) {
  QStringList arguments{QStringLiteral("latency"), link, QString::number(kStarChanges),
                        QString::number(skipSnapshot ? 1 : 0)};
  for (int household = 0; household < kListeners; ++household) arguments.append(households.address(household, 0));
  return arguments;
}

std::vector<double> millis(const QJsonObject& result) {
  std::vector<double> values;
  for (const QJsonValue& value : result.value(QStringLiteral("ms")).toArray()) values.push_back(value.toDouble());
  return values;
}

// The peer server on the ws package, ended with its scope whichever way that is left (a run that fails midway
// too), so that it is never left running when the program ends.
class PeerServer {
 public:
  PeerServer() {
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.setWorkingDirectory(kSocketFolder);
  }
  PeerServer(const PeerServer&) = delete;
  PeerServer& operator=(const PeerServer&) = delete;
  ~PeerServer() { stop(); }

  // Starts it and reads its port from its first line.
  std::optional<quint16> start() {
    constexpr int kPortWaitMs = 30'000;
    _process.start(QStringLiteral("node"), {QStringLiteral("broadcast_peer.js")});
    if (!_process.waitForStarted() || !_process.waitForReadyRead(kPortWaitMs)) return std::nullopt;
    bool ok = false;
    const quint16 port = _process.readLine().trimmed().toUShort(&ok);
    return ok ? std::optional<quint16>(port) : std::nullopt;
  }

  void stop() {
    if (_process.state() == QProcess::NotRunning) return;
    _process.kill();
    _process.waitForFinished();
  }

 private:
  QProcess _process;
};

void printSpread(const char* name, const bench::Spread& spread) {
  std::printf("  %-34s median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", name, spread.median, spread.p99, spread.max);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Verdicts verdicts;
  const char* const patchGoal = "star change p99 / the ws broadcast peer's p99";
  const char* const snapshotGoal = "snapshot / sqlite3 -json (median)";
  const auto unmeasured = [&](const std::string& why) {
    verdicts.not_measured(patchGoal, why);
    verdicts.not_measured(snapshotGoal, why);
    return verdicts.finish();
  };
  if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
    return unmeasured("sqlite3 and node are needed (scripts/setup.sh --with-bench-tools installs them)");
  }
  if (!QFile::exists(kSocketFolder + QStringLiteral("/node_modules/ws/package.json"))) {
    return unmeasured("the ws package is missing (npm ci --prefix bench/pick_socket; scripts/bench.sh runs it)");
  }
  const server_test::LoopbackSources households(kListeners, 1);
  if (!households.ready()) {
    std::printf("%d browsers from %d households cannot be modelled: %s\n", kListeners, kListeners,
                households.failure().toUtf8().constData());
    return unmeasured(households.failure().toStdString());
  }
  try {
    bench::TempDir root("bench_pp_pick_socket");
    const QString work = QString::fromStdString(root.root().string());
    const QString databaseFolder = work + QStringLiteral("/db");
    AppDatabase database(AppDatabaseConfig::inFolder(databaseFolder, QStringLiteral("bench")));
    insertProject(database);
    QDir().mkpath(work + QStringLiteral("/kv"));
    const auto store = test_support::runUntilDone(AppKeyValueStore::open(work + QStringLiteral("/kv"), QStringLiteral("kv")));
    PickServerService service(database, [&store]() -> AppKeyValueStore& { return *store; }, systemAppClock());
    auto listener = WsListener::bind(QHostAddress(QStringLiteral("::1")), 0, service.buildWsHandler());
    if (!listener) throw std::runtime_error("no IPv6 loopback: " + listener.error().toStdString());
    const QString link = QStringLiteral("ws://[::1]:%1/pick/ws?projectId=%2&t=%3")
                             .arg((*listener)->port())
                             .arg(kProjectId)
                             .arg(test_support::runUntilDone(service.ensureProjectToken(kProjectId)));
    PeerServer peer;
    const std::optional<quint16> peerPort = peer.start();
    if (!peerPort) throw std::runtime_error("the ws peer did not start or gave no port");
    const QString peerLink = QStringLiteral("ws://[::1]:%1/").arg(*peerPort);

    std::printf("star change to its patch: %d changes on one of %d connections, %d photos in the project\n", kStarChanges,
                kListeners, kPhotos);
    std::printf("  each connection from a /64 of its own (%s, %s, ...)\n", households.address(0, 0).toUtf8().constData(),
                households.address(1, 0).toUtf8().constData());
    const bench::Spread ours = bench::spread_of(millis(runClient(latencyArguments(link, true, households))));
    const bench::Spread echo = bench::spread_of(millis(runClient(latencyArguments(peerLink, false, households))));
    printSpread("pick service (setStars -> patch)", ours);
    printSpread("ws broadcast peer (same text)", echo);
    std::printf("  ratio: median %.1fx, p99 %.1fx\n", ours.median / echo.median, ours.p99 / echo.p99);
    verdicts.below(patchGoal, ours.p99 / echo.p99, 20.0, "x");
    peer.stop();

    std::printf("snapshot of %d photos: %d openings one after another\n", kPhotos, kSnapshotRounds);
    const QJsonObject snapshot = runClient({QStringLiteral("snapshot"), link, QString::number(kSnapshotRounds)});
    const double oursMedian = bench::median(millis(snapshot));
    const bench::Command shell{.args = {"sqlite3", "-json", QFile::encodeName(QDir(databaseFolder).filePath(QStringLiteral("vexilo_ai.db"))).toStdString(),
                                        kSelectAsJson},
                               .output_file = "/dev/null"};
    const auto shellRuns = bench::run_timed_ms(shell, kSnapshotRounds);
    if (!shellRuns) throw std::runtime_error("sqlite3 failed on the SELECT");
    const double shellMedian = bench::median(*shellRuns);
    std::printf("  pick service snapshot (%d bytes) median %.2f ms | sqlite3 -json median %.2f ms\n",
                snapshot.value(QStringLiteral("bytes")).toInt(), oursMedian, shellMedian);
    verdicts.below(snapshotGoal, oursMedian / shellMedian, 3.0, "x");
    // Where the snapshot's time goes: its rows read, then encoded, in this process.
    std::vector<double> readMs;
    std::vector<double> encodeMs;
    std::vector<double> sortMs;
    for (int round = 0; round < kSnapshotRounds; ++round) {
      QElapsedTimer timer;
      timer.start();
      const PpPickSnapshotData data = test_support::runUntilDone(service.buildSnapshotMap(kProjectId));
      readMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      timer.restart();
      const QByteArray json = ppPickSnapshotJson(data);
      encodeMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      timer.restart();
      const std::vector<PpImage> sorted = ppSortRemotePickPhotos(data.photos, data.settings);
      sortMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("  of which: rows read median %.2f ms, sorted and encoded median %.2f ms (the sort alone %.2f ms)\n",
                bench::median(readMs), bench::median(encodeMs), bench::median(sortMs));
  } catch (const std::exception& error) {
    std::printf("failed: %s\n", error.what());
    return unmeasured(error.what());
  }
  return verdicts.finish();
}
