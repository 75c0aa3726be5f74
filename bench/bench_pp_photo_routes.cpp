// The client selection tool's photo routes under wrk, each beside nginx on the same files in the same run.
// Thumbnails: wrk cycling over 200 photos of 6000 × 4000 through "/pick/api/thumb" at the 1280 limit, with as
// many connections as engine calls may run at once, beside nginx's image filter (resize 1280, quality 82) with
// as many workers; goal: at least nginx's thumbnails a second. Originals: the delivery file endpoint over 50
// files of 20 MB beside nginx serving them as static files: MB/s, goal at least a quarter of nginx's; the UI
// thread's longest stall meanwhile beside an idle run's in the same process. Every answer must be a 200.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>


#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "run_until_done.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_app_route_seams.h"
#include "pick_photo/service/pp_http_hooks.h"
#include "pick_photo/service/pp_work_gate.h"
#include "server/http/http_listener.h"
#include "server/http/http_route_table.h"
#include "support/bench_pick_project.h"
#include "support/bench_stall_meter.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "support/bench_wrk_run.h"
#include "utils/app_clock.h"
#include "utils/app_key_value_store.h"

namespace {

// Everything but wrk and nginx runs in this one process: main writes the photos and files,
// registers them in a fresh database, binds our server on the main thread's event loop and starts
// nginx as a child process. Four wrk runs follow one after another, ours before nginx's for
// thumbnails and then for originals, so the two servers are not loaded at the same time. Because
// the server depends on this thread, waiting is done by turning an event loop, not by sleeping. A
// missing tool or a server that does not come up ends the run with both goals marked as not
// measured.
constexpr int kThumbPhotos = 200;
constexpr int kDistinctPhotos = 8;  // the 200 names are hard links to these, so the disk holds 8 photos
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
// Goes into the project's settings and into nginx's resize filter, so both sides scale to the same
// limit.
constexpr int kThumbLimit = 1280;
constexpr int kOriginals = 50;
// Decimal megabytes, and a multiple of 4, so the noise loop in writeOriginals fills the buffer to
// its last byte.
constexpr qint64 kOriginalBytes = 20 * 1000 * 1000;
constexpr int kSeconds = 10;
constexpr std::int64_t kProjectId = 1;

// Runs wrk over the script's paths while this thread's event loop serves.
bench::WrkFigures runWrk(const QString& base, const QString& script, int connections) {
  return bench::runWrk(base, script, connections, kSeconds);
}

// Baseline for the stall seen while originals are served: the meter watches a loop with no wrk
// load for as long as one wrk run lasts.
double idleStallMs() {
  const bench::StallMeter meter;
  QEventLoop loop;
  QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return meter.longestMs();
}

// 200 names of camera-sized JPEGs (hard links to a few distinct ones).
QStringList writeThumbPhotos(const QString& folder) {
  return bench::writeLinkedPhotos(folder, kThumbPhotos, kDistinctPhotos, kPhotoWidth, kPhotoHeight, 1);
}

// Returns bare names, not paths, since they go into the URLs of both servers. The files hold noise
// under a .jpg name, so they can be served as bytes but not decoded.
QStringList writeOriginals(const QString& folder) {
  QDir().mkpath(folder);
  QStringList names;
  QByteArray bytes(kOriginalBytes, '\0');
  for (int i = 0; i < kOriginals; ++i) {
    // Seeds run from 7 to 56: each file gets its own, and none is 0, a state that a plain xorshift
    // cannot leave.
    bench::XorShift32 noise(static_cast<uint32_t>(i + 7));
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4) {
      const uint32_t value = noise.next();
      std::memcpy(bytes.data() + at, &value, 4);
    }
    const QString name = QStringLiteral("DSC_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    bench::writeBytes(folder + u'/' + name, bytes);
    names << name;
  }
  return names;
}

// Returns null if the process cannot be launched. The caller owns the process and has to stop it.
std::unique_ptr<QProcess> startNginx(const QString& work, int workers, quint16 port, const QString& photos,
                                     const QString& originals) {
  const QString config = work + QStringLiteral("/nginx.conf");
  // Each arg call fills the lowest markers left: workers %1, folder %2, port %3, the two aliases
  // %4 and %5 together, and the limit %6 twice, giving "resize 1280 1280". With "daemon off" the
  // master stays our direct child, so terminate() reaches it. Temp paths, pid and log lie in the
  // work folder, so nginx needs no system folders for them. The image filter refuses pictures
  // larger than its buffer, hence 64M for camera-sized files.
  bench::writeBytes(config,
            QStringLiteral("load_module /usr/lib/nginx/modules/ngx_http_image_filter_module.so;\n"
                           "daemon off; worker_processes %1; pid %2/nginx.pid; error_log %2/error.log;\n"
                           "events { worker_connections 1024; }\n"
                           "http { access_log off; sendfile on; tcp_nopush on;\n"
                           "  client_body_temp_path %2; proxy_temp_path %2; fastcgi_temp_path %2;\n"
                           "  uwsgi_temp_path %2; scgi_temp_path %2;\n"
                           "  server { listen [::1]:%3;\n"
                           "    location /thumb/ { alias %4/; image_filter resize %6 %6; image_filter_jpeg_quality 82;\n"
                           "      image_filter_buffer 64M; }\n"
                           "    location /orig/ { alias %5/; } } }\n")
                .arg(workers)
                .arg(work)
                .arg(port)
                .arg(photos, originals)
                .arg(kThumbLimit)
                .toUtf8());
  auto nginx = std::make_unique<QProcess>();
  // nginx's messages go straight to this program's own output, so a bad config shows up in the
  // terminal.
  nginx->setProcessChannelMode(QProcess::ForwardedChannels);
  nginx->start(QStringLiteral("nginx"), {QStringLiteral("-p"), work, QStringLiteral("-c"), config});
  // True here means the process was launched, not that nginx has read its config or is listening;
  // main waits a little longer for that.
  if (!nginx->waitForStarted()) return nullptr;
  return nginx;
}

// Turns the event loop while waiting, so the server in this thread and the child process's
// notifications are still handled.
void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Verdicts verdicts;
  // Shared by the measured and unmeasured paths, so a goal is reported under the same name either
  // way.
  const char* const thumbGoal = "thumbnails a second / nginx's";
  const char* const fileGoal = "originals' MB/s / nginx's";
  // Marks both goals and yields main's exit code; for use before the first wrk run, when neither
  // goal has a verdict yet.
  const auto unmeasured = [&](const std::string& why) {
    verdicts.not_measured(thumbGoal, why);
    verdicts.not_measured(fileGoal, why);
    return verdicts.finish();
  };
  // A tool counts as missing when it is neither on the PATH nor in /usr/sbin.
  for (const char* tool : {"wrk", "nginx"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
        !QFile::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(tool))) {
      return unmeasured(std::string(tool) + " is not installed (scripts/setup.sh --with-bench-tools installs it)");
    }
  if (!QFile::exists(QStringLiteral("/usr/lib/nginx/modules/ngx_http_image_filter_module.so"))) {
    return unmeasured("nginx's image filter is not installed (scripts/setup.sh --with-bench-tools installs it)");
  }
  // Declared before the database, the server and nginx, so the folder object is destroyed after
  // all that work inside it.
  bench::TempDir root("bench_pp_photo_routes");
  const QString work = QString::fromStdString(root.root().string());
  const QString photos = work + QStringLiteral("/photos");
  const QString originals = work + QStringLiteral("/originals");
  std::printf("writing %d photos of %d x %d (%d distinct) and %d files of %lld MB...\n", kThumbPhotos, kPhotoWidth,
              kPhotoHeight, kDistinctPhotos, kOriginals, static_cast<long long>(kOriginalBytes / 1000000));
  std::fflush(stdout);
  const QStringList photoPaths = writeThumbPhotos(photos);
  const QStringList originalNames = writeOriginals(originals);

  initEngineLib();
  AppDatabase database(AppDatabaseConfig::inFolder(work + QStringLiteral("/db"), QStringLiteral("bench")));
  // The thumbnail URLs below use ids 1 to 200 in the order of photoPaths, so the rows have to be
  // inserted in that order into an empty table.
  bench::insertPickProject(database, kProjectId, photoPaths, kPhotoWidth, kPhotoHeight, kThumbLimit);
  QDir().mkpath(work + QStringLiteral("/kv"));
  const auto store = test_support::runUntilDone(AppKeyValueStore::open(work + QStringLiteral("/kv"), QStringLiteral("kv")));
  PickServerService service(database, [&store]() -> AppKeyValueStore& { return *store; }, systemAppClock());
  // Delivery URLs name a file relative to this folder, which is why the bare names from
  // writeOriginals are enough.
  test_support::runUntilDone(PpProjectRepository(database).setRemoteDeliveryRootPath(kProjectId, originals));
  const QString pickToken = test_support::runUntilDone(service.ensureProjectToken(kProjectId));
  const QString deliveryToken = test_support::runUntilDone(service.ensureDeliveryToken(kProjectId));

  auto engineCalls = PpWorkGate::forEngineCalls();
  // 16 hardware threads give 8; 2 give 2, not 1. The number is worked out again here, not read
  // from the gate, so a change in forEngineCalls has to be repeated here or the connections no
  // longer match the gate.
  const int engineLimit = std::max(2, QThread::idealThreadCount() / 2);  // as forEngineCalls sizes it
  // The gate moves into the hooks; engineCalls must not be used after this line.
  PpHttpHooks hooks(database, ppAppThumbSeams(service), ppAppDeliverySeams(service), std::move(engineCalls), systemAppClock());
  HttpRouteHooks routeHooks;
  routeHooks.pickThumb = hooks.pickThumb();
  routeHooks.deliverApi = hooks.deliverApi();
  auto ours = bench::bindPickServer(routeHooks, work + QStringLiteral("/web"));
  if (!ours) {
    return unmeasured("no IPv6 loopback: " + ours.error().toStdString());
  }
  // Picked once our server is bound: its port is taken by then, so a free one is a different one.
  const quint16 nginxPort = bench::freeLoopbackPort();
  const auto nginx = startNginx(work, engineLimit, nginxPort, photos, originals);
  if (!nginx) return unmeasured("nginx did not start");
  settle(500);

  QStringList ourThumbs;
  QStringList peerThumbs;
  for (int i = 0; i < kThumbPhotos; ++i) {
    // Entry i names the same photo in both lists: for i = 0, id 1 here and the file name of
    // photoPaths[0] for nginx.
    ourThumbs << QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=%3").arg(kProjectId).arg(i + 1).arg(pickToken);
    peerThumbs << QStringLiteral("/thumb/") + QFileInfo(photoPaths[i]).fileName();
  }
  QStringList ourFiles;
  QStringList peerFiles;
  for (const QString& name : originalNames) {
    // The two-string arg fills %2 and %3 in one pass, so a percent sign in the token is not taken
    // for a marker.
    ourFiles << QStringLiteral("/deliver/api/file?projectId=%1&t=%2&rel=%3").arg(kProjectId).arg(deliveryToken, name);
    peerFiles << QStringLiteral("/orig/") + name;
  }
  const QString oursBase = QStringLiteral("http://[::1]:%1").arg((*ours)->port());
  const QString peerBase = QStringLiteral("http://[::1]:%1").arg(nginxPort);

  std::printf("thumbnails: %d connections (the engine-call limit), nginx with %d workers, %d s each\n", engineLimit,
              engineLimit, kSeconds);
  const bench::WrkFigures ourThumbFigures = runWrk(oursBase, bench::writeCyclingScript(work + QStringLiteral("/our_thumbs.lua"), ourThumbs), engineLimit);
  const bench::WrkFigures peerThumbFigures =
      runWrk(peerBase, bench::writeCyclingScript(work + QStringLiteral("/peer_thumbs.lua"), peerThumbs), engineLimit);
  // Both runs must count before their rates are divided. If not, this goal alone is unmeasured and
  // the originals still run.
  if (bench::wrkFiguresCount("ours", ourThumbFigures) && bench::wrkFiguresCount("nginx", peerThumbFigures)) {
    std::printf("  ours %.1f thumbnails/s | nginx image filter %.1f thumbnails/s\n", ourThumbFigures.requestsPerSecond,
                peerThumbFigures.requestsPerSecond);
    // For example, 300 a second against nginx's 240 is 1.25x and meets the goal; 180 against 240
    // is 0.75x and misses it.
    verdicts.at_least(thumbGoal, ourThumbFigures.requestsPerSecond / peerThumbFigures.requestsPerSecond, 1.0, "x");
  } else {
    verdicts.not_measured(thumbGoal, "a wrk run counted no answers");
  }
  // The server keeps what it made: past the first round over the names, answers come from memory.
  if (ourThumbFigures.requests > kThumbPhotos)
    std::printf("  (%lld of our %lld answers were made before and came from memory)\n",
                static_cast<long long>(ourThumbFigures.requests - kThumbPhotos), static_cast<long long>(ourThumbFigures.requests));

  constexpr int kFileConnections = 8;
  std::printf("originals: %d connections, %d s each\n", kFileConnections, kSeconds);
  // An optional, so that the meter can be ended by hand: it covers our run and is gone before
  // nginx's run and the idle measurement.
  std::optional<bench::StallMeter> loaded;
  loaded.emplace();
  const bench::WrkFigures ourFileFigures = runWrk(oursBase, bench::writeCyclingScript(work + QStringLiteral("/our_files.lua"), ourFiles), kFileConnections);
  const double loadedStall = loaded->longestMs();
  loaded.reset();
  const bench::WrkFigures peerFileFigures =
      runWrk(peerBase, bench::writeCyclingScript(work + QStringLiteral("/peer_files.lua"), peerFiles), kFileConnections);
  if (bench::wrkFiguresCount("ours", ourFileFigures) && bench::wrkFiguresCount("nginx", peerFileFigures)) {
    std::printf("  ours %.1f MB/s | nginx static %.1f MB/s\n", ourFileFigures.bytesPerSecond / 1e6,
                peerFileFigures.bytesPerSecond / 1e6);
    // For example, 600 MB/s against nginx's 2,000 is 0.3x, enough for the quarter asked.
    verdicts.at_least(fileGoal, ourFileFigures.bytesPerSecond / peerFileFigures.bytesPerSecond, 0.25, "x");
  } else {
    verdicts.not_measured(fileGoal, "a wrk run counted no answers");
  }
  // idleStallMs() runs as an argument, so this line takes another ten seconds before it prints.
  std::printf("  UI thread's longest stall: %.1f ms serving originals, %.1f ms idle\n", loadedStall, idleStallMs());
  nginx->terminate();  // the master stops its workers; a kill would leave them serving
  if (!nginx->waitForFinished(5000)) nginx->kill();
  return verdicts.finish();
}
