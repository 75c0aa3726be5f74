// The local model host (tools/model_host/model_host.py) on a free port, for tests: started by the
// constructor, stopped with the object. origin() is empty when it did not start.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "run_until_done.h"

namespace model_test {

class LocalModelHost {
 public:
  // roots: folders of model files by relative path, the first holding a file winning.
  LocalModelHost(const QString& script, const QStringList& roots, const QStringList& extraArguments = {}) {
    QStringList arguments{script};
    for (const QString& root : roots) arguments << QStringLiteral("--root") << root;
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral("/usr/bin/python3"), arguments + extraArguments);
    // Blocks until the host prints its address line, or gives up after the safety time.
    const int waitMs = int(std::chrono::milliseconds(test_support::kSafetyTimeout).count());
    while (!_process.canReadLine() && _process.waitForReadyRead(waitMs)) {
    }
    const QString line = QString::fromUtf8(_process.readLine()).trimmed();
    const qsizetype at = line.indexOf(QLatin1String("http://"));
    if (at >= 0) _origin = line.mid(at);
  }
  ~LocalModelHost() {
    _process.kill();
    _process.waitForFinished();
  }
  LocalModelHost(const LocalModelHost&) = delete;
  LocalModelHost& operator=(const LocalModelHost&) = delete;

  const QString& origin() const { return _origin; }

 private:
  QProcess _process;
  QString _origin;
};

}  // namespace model_test
