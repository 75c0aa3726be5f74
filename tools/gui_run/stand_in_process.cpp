#include "stand_in_process.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "event_loop_wait.h"

namespace {
constexpr char kPython[] = "/usr/bin/python3";
constexpr int kStopWaitMs = 10000;
}  // namespace

StandInProcess::~StandInProcess() {
  if (_process.state() == QProcess::NotRunning) return;
  _process.terminate();
  if (!_process.waitForFinished(kStopWaitMs)) _process.kill();
  _process.waitForFinished(kStopWaitMs);
}

std::expected<QString, QString> StandInProcess::start(const QString& script, const QStringList& arguments,
                                                      std::chrono::milliseconds safety) {
  // Its error output (tracebacks) goes straight to ours, where a failed run shows it.
  _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // A run that crashes has no destructor to stop its stand-ins: the kernel ends them with it.
  const pid_t runner = getpid();
  _process.setChildProcessModifier([runner] {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != runner) _exit(1);  // the run ended before the line above took effect
  });
  _process.start(QString::fromLatin1(kPython), QStringList{script} + arguments);
  const auto started = waitUntil([this] { return _process.canReadLine(); }, safety,
                                 QStringLiteral("the %1's address line").arg(_name), [this, &script]() -> std::optional<QString> {
                                   if (_process.state() != QProcess::NotRunning || _process.canReadLine()) return std::nullopt;
                                   return QStringLiteral("the %1 (%2) ended before it listened: %3")
                                       .arg(_name, script, _process.errorString());
                                 });
  if (!started) return std::unexpected(started.error());
  const QString line = QString::fromUtf8(_process.readLine()).trimmed();
  const QString address = line.section(u' ', -1);
  if (!line.contains(QLatin1String("listening on")) || !address.startsWith(QLatin1String("http://")))
    return std::unexpected(QStringLiteral("the %1 printed no address: \"%2\"").arg(_name, line));
  return address;
}
