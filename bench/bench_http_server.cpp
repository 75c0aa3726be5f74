// The client selection HTTP server under wrk (64 connections on [::1]) on the page and on a 1 MiB asset,
// beside nginx (one worker, sendfile) serving the same folder on another loopback port in the same run.
// Goals: at least half of nginx's requests and bytes per second on the page, a quarter on the asset. A wrk run with an answer other than 2xx or
// 3xx or a socket error, on either side, measured nothing: it gets no verdict and fails the run. Meanwhile a 1 ms
// timer on the UI thread records the longest stall, beside the same timer's longest stall while the server is idle.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

#include "server/http/http_listener.h"
#include "server/http/http_route_table.h"
#include "support/bench_verdicts.h"
#include "support/bench_wrk.h"
#include "support/bench_wrk_run.h"

namespace {

constexpr int kSeconds = 5;
constexpr double kPageGoal = 0.5;    // the page beside nginx
constexpr double kAssetGoal = 0.25;  // the 1 MiB asset beside nginx

// Runs wrk while the event loop turns, measuring the longest gap between 1 ms timer ticks.
bench::WrkFigures runWrk(const QString& url, qint64& longestStallMs) {
  QProcess wrk;
  wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t2"), QStringLiteral("-c64"),
                                    QStringLiteral("-d%1s").arg(kSeconds), url});
  QElapsedTimer sinceTick;
  sinceTick.start();
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestStallMs = std::max(longestStallMs, sinceTick.restart());
  });
  ticker.start(1);
  QEventLoop loop;
  QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
  loop.exec();
  return bench::parsedWrk(QString::fromUtf8(wrk.readAllStandardOutput()));
}

qint64 idleStall() {
  qint64 longest = 0;
  QElapsedTimer sinceTick;
  sinceTick.start();
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  ticker.start(1);
  QEventLoop loop;
  QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return longest;
}

std::unique_ptr<QProcess> startNginx(const QString& work, const QString& web, quint16 port) {
  const QString config = work + QStringLiteral("/nginx.conf");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return nullptr;
  file.write(QStringLiteral("daemon off; worker_processes 1; pid %1/nginx.pid; error_log %1/error.log;\n"
                            "events { worker_connections 1024; }\n"
                            "http { access_log off; sendfile on; tcp_nopush on;\n"
                            "  client_body_temp_path %1; proxy_temp_path %1; fastcgi_temp_path %1;\n"
                            "  uwsgi_temp_path %1; scgi_temp_path %1;\n"
                            "  server { listen [::1]:%2; root %3; } }\n")
                 .arg(work)
                 .arg(port)
                 .arg(web)
                 .toUtf8());
  file.close();
  auto nginx = std::make_unique<QProcess>();
  nginx->start(QStringLiteral("nginx"), {QStringLiteral("-p"), work, QStringLiteral("-c"), config});
  if (!nginx->waitForStarted()) return nullptr;
  return nginx;
}

void report(const char* what, const bench::WrkFigures& ours, const bench::WrkFigures& peer, double goal,
            bench::Verdicts& verdicts) {
  std::printf("%-10s ours %10.0f req/s %8.1f MiB/s | nginx %10.0f req/s %8.1f MiB/s\n", what, ours.requestsPerSecond,
              ours.bytesPerSecond / 1048576, peer.requestsPerSecond, peer.bytesPerSecond / 1048576);
  const bool oursCount = bench::wrkFiguresCount("ours", ours);
  const bool peerCounts = bench::wrkFiguresCount("nginx", peer);
  const std::string name(what);
  if (!oursCount || !peerCounts) {
    verdicts.not_measured(name + ", ours / nginx", "a wrk run had failed answers");
    return;
  }
  verdicts.at_least(name + ", ours / nginx requests a second", ours.requestsPerSecond / peer.requestsPerSecond, goal,
                    "x");
  verdicts.at_least(name + ", ours / nginx bytes a second", ours.bytesPerSecond / peer.bytesPerSecond, goal, "x");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Verdicts verdicts;
  const auto unmeasured = [&verdicts](const std::string& why) {
    verdicts.not_measured("ours / nginx", why);
    return verdicts.finish();
  };
  for (const char* tool : {"wrk", "nginx"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      return unmeasured(std::string(tool) + " is not installed: scripts/setup.sh --with-bench-tools installs it");
  QTemporaryDir work;
  const QString web = work.filePath(QStringLiteral("web"));
  QDir().mkpath(web + QStringLiteral("/assets"));
  QFile index(web + QStringLiteral("/index.html"));
  if (!index.open(QIODevice::WriteOnly)) return unmeasured("the page could not be written");
  index.write("<!doctype html><html><head><meta charset=utf-8><title>pick</title></head><body>" + QByteArray(1500, ' ') +
              "</body></html>");
  index.close();
  QFile asset(web + QStringLiteral("/assets/asset.bin"));
  if (!asset.open(QIODevice::WriteOnly)) return unmeasured("the asset could not be written");
  asset.write(QByteArray(1024 * 1024, 'a'));
  asset.close();

  auto table = std::make_shared<const HttpRouteTable>(std::make_shared<const WebClientFolder>(web), HttpRouteHooks{});
  // All 64 connections come from one source here, so the cap per /64 (32) is lifted; the total cap stays.
  auto ours = HttpListener::bind(QHostAddress(QStringLiteral("::1")), 0, HttpRouteTable::handler(table),
                                 steadyServerClock(), {server_limits::kHttpConnections, 0});
  if (!ours) return unmeasured("no IPv6 loopback: " + ours.error().toStdString());
  const quint16 nginxPort = bench::freeLoopbackPort();
  const auto nginx = startNginx(work.path(), web, nginxPort);
  if (!nginx) return unmeasured("nginx did not start");
  QEventLoop settle;
  QTimer::singleShot(500, &settle, &QEventLoop::quit);
  settle.exec();

  const QString oursBase = QStringLiteral("http://[::1]:%1").arg((*ours)->port());
  const QString peerBase = QStringLiteral("http://[::1]:%1").arg(nginxPort);
  qint64 loadedStall = 0;
  qint64 ignored = 0;
  report("index.html", runWrk(oursBase + QStringLiteral("/pick/1"), loadedStall),
         runWrk(peerBase + QStringLiteral("/index.html"), ignored), kPageGoal, verdicts);
  report("1 MiB", runWrk(oursBase + QStringLiteral("/assets/asset.bin"), loadedStall),
         runWrk(peerBase + QStringLiteral("/assets/asset.bin"), ignored), kAssetGoal, verdicts);
  std::printf("UI thread's longest stall: %lld ms under load, %lld ms idle\n", static_cast<long long>(loadedStall),
              static_cast<long long>(idleStall()));
  nginx->terminate();  // the master stops its workers; a kill would leave them serving
  if (!nginx->waitForFinished(5000)) nginx->kill();
  return verdicts.finish();
}
