// Watermarked pick thumbnails from the server's memory beside nginx serving the same bytes as static files.
// One guest page of 77 photos of 4000 × 3000 with a tiled text watermark at the 1280 limit. Cold: the page's
// 77 thumbnails fetched once through curl over 6 connections, as a browser does, beside the engine making
// the same 77 thumbnails directly with as many calls at once as the server allows; goal: the page within 2×
// that decode time. Warm: wrk cycling over 36 of them, beside nginx serving the bytes the server answered
// for those 36, each with the same connections, 8 and then 16; goal: at least 0.5× nginx's answers a second
// with one worker, 0.3× with as many workers as engine calls, at each count. A run with a non-2xx answer or
// a socket error gives no figure and fails the run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_app_route_seams.h"
#include "pick_photo/service/pp_http_hooks.h"
#include "pick_photo/service/pp_thumb_watermark_record.h"
#include "pick_photo/service/pp_work_gate.h"
#include "run_until_done.h"
#include "support/bench_pick_project.h"
#include "support/bench_temp_dir.h"
#include "support/bench_verdicts.h"
#include "support/bench_wrk_run.h"
#include "utils/app_clock.h"
#include "utils/app_key_value_store.h"

namespace {

constexpr int kPagePhotos = 77;
constexpr int kWarmPhotos = 36;
constexpr int kDistinctPhotos = 6;  // the other names are hard links to these: distinct photos to the server
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kThumbLimit = 1280;
constexpr int kBrowserConnections = 6;
constexpr int kWarmConnections[] = {8, 16};
constexpr int kSeconds = 10;
constexpr std::int64_t kProjectId = 1;
constexpr double kColdLimit = 2.0;           // the cold page beside the engine making its thumbnails
constexpr double kWarmOneWorkerGoal = 0.5;   // warm answers beside nginx with one worker
constexpr double kWarmWorkersGoal = 0.3;     // warm answers beside nginx with as many workers as engine calls

// A tiled text watermark at half opacity for the project.
void insertWatermark(AppDatabase& database) {
  test_support::runUntilDone(database.runWrite([](SqliteConnection& db) {
    db.execute(QStringLiteral("INSERT INTO pp_project_settings (project_id, wm_enabled, wm_type, wm_layout, wm_opacity, "
                              "wm_text, wm_text_color) VALUES (%1, 1, 0, 1, 50, '样片 Studio', 4294967295)")
                   .arg(kProjectId)
                   .toStdString());
    return true;
  }));
}

// The record the thumbnail route sends the engine for the project.
QString watermarkRecord(AppDatabase& database) {
  const auto settings = test_support::runUntilDone(PpSettingsRepository(database).getProjectSettings(kProjectId));
  const QString folder = test_support::runUntilDone(pp_folders::projectWatermarkDir(kProjectId, QStringLiteral("bench")));
  if (!settings) throw std::runtime_error("no project settings");
  return pp_thumb_watermark::recordJson(*settings, folder).value();
}

// Milliseconds for the engine to make every photo's thumbnail, at most `parallel` calls at once.
double decodeMs(const QStringList& photoPaths, const QString& record, int parallel) {
  PpWorkGate gate(parallel, static_cast<int>(photoPaths.size()));
  int failed = 0;
  auto one = [&gate, &record, &failed](QString path) -> QCoro::Task<> {
    std::optional<PpWorkGate::Slot> slot = co_await gate.enter();
    try {
      const QByteArray jpeg = co_await EngineImageTools::resizePickThumbWithWatermarkJson(path, kThumbLimit, record);
      if (jpeg.isEmpty()) ++failed;
    } catch (const std::exception&) {
      ++failed;
    }
  };
  QElapsedTimer timer;
  timer.start();
  std::vector<QCoro::Task<>> calls;
  for (const QString& path : photoPaths) calls.push_back(one(path));
  for (auto& call : calls) test_support::runUntilDone(std::move(call));
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  if (failed > 0) throw std::runtime_error("the engine failed on a thumbnail");
  return ms;
}

struct PageFetch {
  double ms = 0;
  int failed = 0;  // answers other than 200, and transfers that failed
};

// The URLs fetched once through curl over `connections` connections while this thread serves.
PageFetch fetchPage(const QStringList& urls, int connections) {
  QStringList arguments{QStringLiteral("-g"), QStringLiteral("-s"), QStringLiteral("--parallel"),
                        QStringLiteral("--parallel-immediate"), QStringLiteral("--parallel-max"), QString::number(connections)};
  for (const QString& url : urls) arguments << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("-w")
                                            << QStringLiteral("%{http_code}\\n") << url;
  QProcess curl;
  QElapsedTimer timer;
  timer.start();
  curl.start(QStringLiteral("curl"), arguments);
  QEventLoop loop;
  QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
  loop.exec();
  PageFetch fetch{static_cast<double>(timer.nsecsElapsed()) / 1e6, 0};
  const QStringList codes = QString::fromLatin1(curl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  fetch.failed = static_cast<int>(urls.size() - codes.count(QStringLiteral("200")));
  return fetch;
}

// The bytes the server answers for each URL, written where nginx serves them; the nginx paths.
QStringList copyAnswers(const QString& base, const QStringList& paths, const QString& folder) {
  QDir().mkpath(folder);
  QStringList served;
  for (int i = 0; i < paths.size(); ++i) {
    const QString file = folder + QStringLiteral("/%1.jpg").arg(i);
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-g"), QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), file, base + paths[i]});
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (curl.exitCode() != 0 || QFileInfo(file).size() == 0) throw std::runtime_error("no thumbnail for " + paths[i].toStdString());
    served << QStringLiteral("/thumb/%1.jpg").arg(i);
  }
  return served;
}

std::unique_ptr<QProcess> startNginx(const QString& work, int workers, quint16 port, const QString& folder) {
  const QString config = work + QStringLiteral("/nginx.conf");
  bench::writeBytes(config, QStringLiteral("daemon off; worker_processes %1; pid %2/nginx.pid; error_log %2/error.log;\n"
                                    "events { worker_connections 1024; }\n"
                                    "http { access_log off; sendfile on; tcp_nopush on;\n"
                                    "  client_body_temp_path %2; proxy_temp_path %2; fastcgi_temp_path %2;\n"
                                    "  uwsgi_temp_path %2; scgi_temp_path %2;\n"
                                    "  server { listen [::1]:%3;\n"
                                    "    location /thumb/ { alias %4/; add_header Cache-Control \"private, max-age=120\"; } } }\n")
                         .arg(workers)
                         .arg(work)
                         .arg(port)
                         .arg(folder)
                         .toUtf8());
  auto nginx = std::make_unique<QProcess>();
  nginx->setProcessChannelMode(QProcess::ForwardedChannels);
  nginx->start(QStringLiteral("nginx"), {QStringLiteral("-p"), work, QStringLiteral("-c"), config});
  if (!nginx->waitForStarted()) return nullptr;
  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  return nginx;
}

QString latencyLine(const QString& wrkOutput, const char* percentile) {
  for (const QString& line : wrkOutput.split(u'\n'))
    if (line.trimmed().startsWith(QString::fromLatin1(percentile))) return line.trimmed().section(u' ', -1);
  return QStringLiteral("?");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Verdicts verdicts;
  const auto unmeasured = [&verdicts](const std::string& why) {
    verdicts.not_measured("cold page and warm thumbnails", why);
    return verdicts.finish();
  };
  for (const char* tool : {"wrk", "nginx", "curl"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
        !QFile::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(tool)))
      return unmeasured(std::string(tool) + " is not installed: scripts/setup.sh --with-bench-tools installs it");
  bench::TempDir root("bench_pp_thumb_cache");
  const QString work = QString::fromStdString(root.root().string());
  std::printf("writing %d photos of %d x %d (%d distinct)...\n", kPagePhotos, kPhotoWidth, kPhotoHeight, kDistinctPhotos);
  std::fflush(stdout);
  const QStringList photoPaths =
      bench::writeLinkedPhotos(work + QStringLiteral("/photos"), kPagePhotos, kDistinctPhotos, kPhotoWidth, kPhotoHeight, 11);

  initEngineLib();
  AppDatabase database(AppDatabaseConfig::inFolder(work + QStringLiteral("/db"), QStringLiteral("bench")));
  bench::insertPickProject(database, kProjectId, photoPaths, kPhotoWidth, kPhotoHeight, kThumbLimit);
  insertWatermark(database);
  QDir().mkpath(work + QStringLiteral("/kv"));
  const auto store = test_support::runUntilDone(AppKeyValueStore::open(work + QStringLiteral("/kv"), QStringLiteral("kv")));
  PickServerService service(database, [&store]() -> AppKeyValueStore& { return *store; }, systemAppClock());
  const QString pickToken = test_support::runUntilDone(service.ensureProjectToken(kProjectId));

  const int engineLimit = std::max(2, QThread::idealThreadCount() / 2);  // as forEngineCalls sizes it
  PpHttpHooks hooks(database, ppAppThumbSeams(service), PpDeliverySeams{}, PpWorkGate::forEngineCalls(), systemAppClock());
  HttpRouteHooks routeHooks;
  routeHooks.pickThumb = hooks.pickThumb();
  auto ours = bench::bindPickServer(routeHooks, work + QStringLiteral("/web"));
  if (!ours) return unmeasured("no IPv6 loopback: " + ours.error().toStdString());
  const QString oursBase = QStringLiteral("http://[::1]:%1").arg((*ours)->port());
  QStringList paths;
  QStringList urls;
  for (int i = 0; i < kPagePhotos; ++i) {
    paths << QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=%3").arg(kProjectId).arg(i + 1).arg(pickToken);
    urls << oursBase + paths.back();
  }

  // Cold: the engine's own time for the page first (which also loads the font and the code once).
  const QString record = watermarkRecord(database);
  decodeMs(photoPaths.mid(0, engineLimit), record, engineLimit);
  const double decode = decodeMs(photoPaths, record, engineLimit);
  const PageFetch page = fetchPage(urls, kBrowserConnections);
  std::printf("cold page of %d thumbnails: %d engine calls at once, %d browser connections\n", kPagePhotos, engineLimit,
              kBrowserConnections);
  if (page.failed > 0) {
    verdicts.not_measured("cold page served / the engine making it", std::to_string(page.failed) + " answers were not 200");
  } else {
    std::printf("  served %.0f ms | the engine making them %.0f ms\n", page.ms, decode);
    verdicts.at_most("cold page served / the engine making it", page.ms / decode, kColdLimit, "x");
  }
  const PageFetch again = fetchPage(urls, kBrowserConnections);
  if (again.failed == 0) std::printf("  the same page again, from memory: %.0f ms\n", again.ms);

  // Warm: the first 36 of the page beside nginx on the bytes the server answered for them.
  const QStringList warm = paths.mid(0, kWarmPhotos);
  const QString peerFolder = work + QStringLiteral("/peer");
  const QStringList peerPaths = copyAnswers(oursBase, warm, peerFolder);
  const quint16 nginxPort = bench::freeLoopbackPort();
  for (const int workers : {1, engineLimit}) {
    const auto nginx = startNginx(work, workers, nginxPort, peerFolder);
    for (const int connections : kWarmConnections) {
      const std::string goal = "warm answers a second at " + std::to_string(connections) + " connections, ours / nginx with " +
                               std::to_string(workers) + " worker(s)";
      if (!nginx) {
        verdicts.not_measured(goal, "nginx did not start");
        continue;
      }
      QString ourOutput;
      QString peerOutput;
      const bench::WrkFigures ourFigures = bench::runWrk(
          oursBase, bench::writeCyclingScript(work + QStringLiteral("/ours.lua"), warm), connections, kSeconds, &ourOutput);
      const bench::WrkFigures peerFigures =
          bench::runWrk(QStringLiteral("http://[::1]:%1").arg(nginxPort),
                        bench::writeCyclingScript(work + QStringLiteral("/peer.lua"), peerPaths), connections, kSeconds, &peerOutput);
      std::printf("warm, %d thumbnails: %d connections, nginx with %d worker%s, %d s each\n", kWarmPhotos, connections,
                  workers, workers == 1 ? "" : "s", kSeconds);
      if (bench::wrkFiguresCount("ours", ourFigures) && bench::wrkFiguresCount("nginx", peerFigures)) {
        std::printf("  ours %.0f answers/s (p50 %s, p99 %s) | nginx %.0f answers/s (p50 %s, p99 %s)\n",
                    ourFigures.requestsPerSecond, qPrintable(latencyLine(ourOutput, "50%")),
                    qPrintable(latencyLine(ourOutput, "99%")), peerFigures.requestsPerSecond,
                    qPrintable(latencyLine(peerOutput, "50%")), qPrintable(latencyLine(peerOutput, "99%")));
        verdicts.at_least(goal, ourFigures.requestsPerSecond / peerFigures.requestsPerSecond,
                          workers == 1 ? kWarmOneWorkerGoal : kWarmWorkersGoal, "x");
      } else {
        verdicts.not_measured(goal, "a wrk run had failed answers");
      }
    }
    if (!nginx) continue;
    nginx->terminate();  // the master stops its workers; a kill would leave them serving
    if (!nginx->waitForFinished(5000)) nginx->kill();
  }
  return verdicts.finish();
}
