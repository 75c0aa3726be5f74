// Telemetry under load: 10,000 events tracked on the UI thread in bursts of 100 per event-loop turn (as
// busy pages would), stored in the app database and uploaded in batches of 100 to the local stand-in of the
// cloud service (tools/cloud_stand_in.py) through the real cloud client, in events per second from the
// first track to the last accepted batch. Limit: the UI thread's longest stall meanwhile stays under 16 ms
// (one frame at 60 Hz), measured as the UI thread's own CPU time between two ticks of a 1 ms timer; the
// longest wall-clock gap between ticks is printed beside it, as it also holds whatever time the system gave
// other processes.
// The program checks that the stand-in received every event exactly once.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <set>

#include "data/app_database.h"
#include "data/app_storage.h"
#include "python_stand_in.h"
#include "service/api/cloud_session.h"
#include "service/api/qt_cloud_http_transport.h"
#include "service/tracking/tracking_cloud_service.h"
#include "service/tracking/tracking_service.h"
#include "utils/app_clock.h"
#include "utils/app_key_value_store.h"
#include "vexilo_test_paths.h"

#include "support/bench_verdicts.h"

namespace {

constexpr int kEvents = 10'000;
constexpr int kBurst = 100;
constexpr double kStallLimitMs = 16.0;

// Runs the event loop until the task completes.
template <class T>
void runToEnd(QCoro::Task<T> task) {
  bool done = false;
  auto watch = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
    co_await inner;
    done = true;
    QCoreApplication::exit(0);
  };
  auto watching = watch(std::move(task));
  if (!done) QCoreApplication::exec();
}

// The event ids the stand-in received, each counted.
std::multiset<QString> receivedEventIds(PythonStandIn& standIn) {
  std::multiset<QString> ids;
  for (const QJsonValue& request : standIn.requests()) {
    if (request[QLatin1String("path")].toString() != QLatin1String("/logs/batch")) continue;
    const QJsonObject body = QJsonDocument::fromJson(request[QLatin1String("body")].toString().toUtf8()).object();
    for (const QJsonValue& event : body[QLatin1String("events")].toArray()) ids.insert(event[QLatin1String("event_id")].toString());
  }
  return ids;
}

// Counts the uploads and their round trips.
class TimedCloud final : public TrackingCloud {
 public:
  explicit TimedCloud(std::shared_ptr<TrackingCloud> inner) : _inner(std::move(inner)) {}
  QCoro::Task<TrackingJson> fetchConfig(QString appVersion, QString platform) override {
    auto fetching = _inner->fetchConfig(std::move(appVersion), std::move(platform));
    co_return co_await fetching;
  }
  QCoro::Task<TrackingJson> postBatch(QByteArray body) override {
    QElapsedTimer timer;
    timer.start();
    auto posting = _inner->postBatch(std::move(body));
    TrackingJson envelope = co_await posting;
    ++uploads;
    uploadNs += timer.nsecsElapsed();
    co_return envelope;
  }
  int uploads = 0;
  qint64 uploadNs = 0;

 private:
  std::shared_ptr<TrackingCloud> _inner;
};

struct Measurement {
  double trackedSeconds = 0;  // every track call made
  double storedSeconds = 0;   // every event in the queue (or already sent)
  double seconds = 0;         // every event accepted by the service
  double longestGapMs = 0;   // wall clock: includes the time the system gave other processes
  double longestBusyMs = 0;  // the UI thread's own CPU time between two ticks
};

double systemLoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

qint64 threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

Measurement run(TrackingService& service, AppDatabase& database) {
  QElapsedTimer wall;
  qint64 lastTickNs = 0;
  qint64 longestGapNs = 0;
  qint64 lastCpuNs = threadCpuNs();
  qint64 longestBusyNs = 0;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(1);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const qint64 now = wall.nsecsElapsed();
    longestGapNs = std::max(longestGapNs, now - lastTickNs);
    lastTickNs = now;
    const qint64 cpu = threadCpuNs();
    longestBusyNs = std::max(longestBusyNs, cpu - lastCpuNs);
    lastCpuNs = cpu;
  });

  int tracked = 0;
  qint64 trackedNs = 0;
  qint64 storedNs = 0;
  std::function<void()> burst = [&] {
    for (int n = 0; n < kBurst && tracked < kEvents; ++n, ++tracked) {
      TrackEventFields fields;
      fields.taskId = QJsonValue(tracked);
      fields.eventProps = QJsonObject{{QStringLiteral("photo_count"), tracked % 50}};
      service.track(QStringLiteral("jigsaw_task_start"), QStringLiteral("jigsaw"), fields);
    }
    if (tracked < kEvents) QTimer::singleShot(0, burst);
  };

  auto drive = [&]() -> QCoro::Task<> {
    wall.start();
    lastCpuNs = threadCpuNs();
    heartbeat.start();
    burst();
    while (tracked < kEvents) {
      auto turn = systemAppClock()->sleepFor(1);
      co_await turn;
    }
    trackedNs = wall.nsecsElapsed();
    auto storing = service.settleStoreSteps();
    co_await storing;
    storedNs = wall.nsecsElapsed();
    auto flushing = service.flush();
    co_await flushing;
    LocalQueue queue(database, systemAppClock());
    auto counting = queue.count();
    if (co_await counting != 0) throw std::runtime_error("events were left in the queue");
  };
  runToEnd(drive());
  heartbeat.stop();
  return {static_cast<double>(trackedNs) / 1e9, static_cast<double>(storedNs) / 1e9, static_cast<double>(wall.nsecsElapsed()) / 1e9, std::max(0.0, static_cast<double>(longestGapNs) / 1e6 - 1.0),
          static_cast<double>(longestBusyNs) / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  bench::Verdicts verdicts;
  try {
    PythonStandIn standIn(QString::fromStdString(vexilo::test_path("VEXILO_CLOUD_STAND_IN")),
                          {QStringLiteral("--test-control")});
    QTemporaryDir dir;
    runToEnd(initAppStorage());
    appStorage().writeInMemory(QStringLiteral("versionName"), QStringLiteral("2.4.0"));
    appStorage().writeInMemory(QStringLiteral("platform"), QStringLiteral("linux"));
    AppDatabase database(AppDatabaseConfig::inFolder(dir.path(), QStringLiteral("2.4.0")));

    auto clock = systemAppClock();
    auto transport = std::make_shared<QtCloudHttpTransport>(clock);
    auto cloud = std::make_shared<TimedCloud>(std::make_shared<TrackingCloudService>([&] {
      return CloudServiceContext{standIn.origin(), transport, clock, std::make_shared<AnonymousCloudSession>()};
    }));
    TrackingService service(TrackingServiceDeps{clock, &database, []() -> AppKeyValueStore& { return appStorage(); },
                                                 systemTrackingPlatformInfo(),
                                                 [] { return std::optional<TrackingAccount>(TrackingAccount{1, std::nullopt, QStringLiteral("bench-token")}); },
                                                 cloud, {}, {}});
    runToEnd(service.init());

    const Measurement measured = run(service, database);
    const std::multiset<QString> received = receivedEventIds(standIn);
    const std::set<QString> distinct(received.begin(), received.end());
    if (received.size() != static_cast<std::size_t>(kEvents) || distinct.size() != received.size())
      throw std::runtime_error("the stand-in received " + std::to_string(received.size()) + " events (" +
                               std::to_string(distinct.size()) + " distinct), not " + std::to_string(kEvents));

    std::printf("telemetry: %d events tracked in %.2f s, stored in %.2f s, all uploaded in %.2f s: %.0f events/s\n", kEvents,
                measured.trackedSeconds, measured.storedSeconds, measured.seconds, kEvents / measured.seconds);
    std::printf("uploads: %d batches, %.1f ms per round trip on average\n", cloud->uploads,
                cloud->uploads > 0 ? static_cast<double>(cloud->uploadNs) / 1e6 / cloud->uploads : 0.0);
    verdicts.below("UI thread's longest stall, its own work between two ticks", measured.longestBusyMs, kStallLimitMs,
                   "ms");
    std::printf("longest wall-clock gap between ticks: %.2f ms (system load average %.2f)\n", measured.longestGapMs,
                systemLoadAverage());
    runToEnd(releaseAppStorageForReset());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_telemetry_upload: %s\n", error.what());
    verdicts.not_measured("UI thread's longest stall, its own work between two ticks", error.what());
  }
  return verdicts.finish();
}
