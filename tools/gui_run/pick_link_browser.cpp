/*
 * Runs a Node script as a child process and talks with it over its standard streams, one line to a
 * message. What the script prints gathers in one buffer with a read offset, so awaitLine passes
 * over each line once while the error texts can still quote the whole output. Waits are bounded by
 * the safety time-out given at construction. Calls must follow the order in which the script
 * prints, with finished last.
 */
#include "pick_link_browser.h"

#include <optional>

#include "event_loop_wait.h"
#include "server/listener_port_override.h"
#include "vexilo_test_paths.h"

PickLinkBrowser::PickLinkBrowser(const QString& link, const QString& shots, std::chrono::milliseconds safety)
    : _safety(safety) {
  _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments{QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")) +
                            QStringLiteral("/tools/gui_run/pick_link_browser.mjs"),
                        QStringLiteral("--modules"), QString::fromStdString(vexilo::test_path("VEXILO_WEB_MODULES")),
                        QStringLiteral("--link"), link, QStringLiteral("--shots"), shots};
  // The app's servers listen on the ports the run gave them, which the link does not name.
  if (const QString ports = qEnvironmentVariable(kPickPortsVariable); !ports.isEmpty())
    arguments << QStringLiteral("--ports") << ports;
  _process.start(QString::fromStdString(vexilo::test_path("VEXILO_NODE")), arguments);
}

PickLinkBrowser::~PickLinkBrowser() {
  if (_process.state() == QProcess::NotRunning) return;
  _process.closeWriteChannel();  // it stops at its next wait for a line
  // Five seconds to end by itself, then it is killed and reaped, so the QProcess is not destroyed
  // over a running child.
  if (!_process.waitForFinished(5000)) {
    _process.kill();
    _process.waitForFinished(2000);
  }
}

std::optional<QString> PickLinkBrowser::_takeLine(const QString& prefix) {
  _output += _process.readAllStandardOutput();
  // Only whole lines are taken. From "ready\nsho" the first pass reads "ready" and sets _read to
  // 6; "sho" stays until its newline comes.
  for (qsizetype end = _output.indexOf('\n', _read); end >= 0; end = _output.indexOf('\n', _read)) {
    const QString line = QString::fromUtf8(_output.mid(_read, end - _read)).trimmed();
    // Moved on before the prefix is tested, so a line that does not match is gone for later calls
    // too.
    _read = end + 1;
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
  }
  return std::nullopt;
}

std::expected<QString, QString> PickLinkBrowser::awaitLine(const QString& prefix) {
  std::optional<QString> found;
  // Once found is set the condition reads no further, so checking it again cannot use up another
  // line.
  const auto seen = waitUntil(
      [&] { return found.has_value() || (found = _takeLine(prefix)).has_value(); }, _safety,
      QStringLiteral("the browser client's \"%1\"").arg(prefix), [&]() -> std::optional<QString> {
        if (_process.state() != QProcess::NotRunning) return std::nullopt;
        if ((found = _takeLine(prefix))) return std::nullopt;  // its last words were the ones awaited
        return QStringLiteral("the browser client ended (%1) before \"%2\"; it said: %3")
            .arg(_process.exitCode())
            .arg(prefix, _said());
      });
  // A line that was found counts, whatever the wait itself returned.
  if (!found) return std::unexpected(seen ? QStringLiteral("no line \"%1\"").arg(prefix) : seen.error());
  return *found;
}

void PickLinkBrowser::tell(const QByteArray& line) { _process.write(line + '\n'); }

std::expected<void, QString> PickLinkBrowser::finished() {
  const auto ended = waitUntil([&] { return _process.state() == QProcess::NotRunning; }, _safety,
                               QStringLiteral("the browser client's end"));
  if (!ended) return ended;
  _output += _process.readAllStandardOutput();
  if (_process.exitStatus() != QProcess::NormalExit || _process.exitCode() != 0)
    return std::unexpected(QStringLiteral("the browser client failed (%1); it said: %2").arg(_process.exitCode()).arg(_said()));
  return {};
}
