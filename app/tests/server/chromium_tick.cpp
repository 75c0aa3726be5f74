#include "chromium_tick.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "vexilo_test_paths.h"

namespace server_test {

namespace {

// The script's start and its page's 30 s; a browser past it is stopped.
constexpr int kBrowserLimitMs = 40'000;
constexpr int kStopGraceMs = 5'000;

QString path(const char* key) { return QString::fromStdString(vexilo::test_path(key)); }

}  // namespace

QString tickInChromium(const ChromiumTarget& target, std::int64_t projectId, const QString& token, std::int64_t photoId) {
  QProcess node;
  node.setProcessChannelMode(QProcess::MergedChannels);
  QEventLoop loop;
  QObject::connect(&node, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&node, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(kBrowserLimitMs, &loop, &QEventLoop::quit);
  // As guests get it: the public HTTP port, which the browser maps to the test's.
  const QString link = QStringLiteral("http://[::1]:9876/pick/%1?t=%2").arg(projectId).arg(token);
  node.start(QString::fromStdString(vexilo::test_path("VEXILO_NODE")),
             {path("VEXILO_TICK_ONE_PHOTO"), QStringLiteral("--modules"), path("VEXILO_WEB_MODULES"),
              QStringLiteral("--link"), link, QStringLiteral("--photo"), QString::number(photoId),
              QStringLiteral("--host"), target.host,
              QStringLiteral("--ports"), QStringLiteral("%1,%2").arg(target.httpPort).arg(target.wsPort)});
  // The servers answer on this thread's loop while the browser works.
  if (node.state() != QProcess::NotRunning) loop.exec();
  if (node.state() != QProcess::NotRunning) {
    // Playwright closes the browser it started when node is terminated.
    node.terminate();
    if (!node.waitForFinished(kStopGraceMs)) node.kill();
    node.waitForFinished();
    return QStringLiteral("the browser did not finish within %1 s: %2")
        .arg(kBrowserLimitMs / 1000)
        .arg(QString::fromLocal8Bit(node.readAll()));
  }
  const QString said = QString::fromLocal8Bit(node.readAll()).trimmed();
  if (node.error() == QProcess::FailedToStart) return QStringLiteral("node cannot be started: ") + node.errorString();
  if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) return QStringLiteral("the browser failed: ") + said;
  return {};
}

}  // namespace server_test
