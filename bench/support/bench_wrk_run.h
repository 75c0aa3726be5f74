// wrk driven from a benchmark whose own event loop serves meanwhile: a Lua script that requests a list of
// paths in turn, the run itself, and whether its figures count. Header only, for the benchmarks that link Qt.
#pragma once

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "support/bench_wrk.h"

namespace bench {

// A Lua script for wrk that requests the paths in turn (each wrk thread from the first).
inline QString writeCyclingScript(const QString& file, const QStringList& paths) {
  QString script = QStringLiteral("local paths = {\n");
  for (const QString& path : paths) script += QStringLiteral("  \"%1\",\n").arg(path);
  script += QStringLiteral("}\nlocal i = 0\nrequest = function()\n  i = i %% #paths + 1\n"
                           "  return wrk.format(\"GET\", paths[i])\nend\n")
                .replace(QStringLiteral("%%"), QStringLiteral("%"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + file.toStdString());
  out.write(script.toUtf8());
  return file;
}

// Runs wrk over the script's paths for `seconds` while this thread's event loop serves; `output`, when
// given, receives what wrk printed.
inline WrkFigures runWrk(const QString& base, const QString& script, int connections, int seconds, QString* output = nullptr) {
  QProcess wrk;
  wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t%1").arg(std::min(connections, 4)), QStringLiteral("-c%1").arg(connections),
                                    QStringLiteral("-d%1s").arg(seconds), QStringLiteral("--timeout"), QStringLiteral("60s"),
                                    QStringLiteral("--latency"), QStringLiteral("-s"), script, base});
  QEventLoop loop;
  QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QString printed = QString::fromUtf8(wrk.readAllStandardOutput());
  if (output) *output = printed;
  return parsedWrk(printed);
}

// A run counts only when every answer was a 2xx or 3xx and no socket failed; otherwise says why.
inline bool wrkFiguresCount(const char* side, const WrkFigures& figures) {
  if (figures.requests == 0 || figures.failed > 0) {
    std::printf("  %s: %lld answers, %lld of them failed or not 2xx/3xx (socket errors included): no figure\n", side,
                static_cast<long long>(figures.requests), static_cast<long long>(figures.failed));
    return false;
  }
  return true;
}

}  // namespace bench
