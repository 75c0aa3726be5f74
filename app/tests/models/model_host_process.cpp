/*
 * Runs the model host script in a child Python process and returns the address it prints. start()
 * passes port 0 and one --root per folder, then reads standard output until the address line
 * appears, while a failure to start or a missing address comes back as the error text. The
 * destructor kills a child that is still running, so the address is of use only while the object
 * lives.
 */
#include "model_host_process.h"

#include <QRegularExpression>
#include "vexilo_test_paths.h"

namespace model_init_test {
namespace {

// Applies to each wait separately, not to start() as a whole.
constexpr int kStartWaitMs = 30000;

}  // namespace

ModelHostProcess::~ModelHostProcess() {
  if (_process.state() == QProcess::NotRunning) return;
  _process.kill();
  // kill() does not wait, so this lets the child end before the QProcess is destroyed.
  _process.waitForFinished();
}

std::expected<QString, QString> ModelHostProcess::start(const QStringList& roots) {
  QStringList arguments{QString::fromStdString(vexilo::test_path("VEXILO_MODEL_HOST_SCRIPT")), QStringLiteral("--port"), QStringLiteral("0")};
  for (const QString& root : roots) arguments << QStringLiteral("--root") << root;
  // The child's error output goes straight to the test's own, which keeps it out of the text
  // searched for the address.
  _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  _process.start(QStringLiteral(VEXILO_MODEL_HOST_PYTHON), arguments);
  if (!_process.waitForStarted(kStartWaitMs)) return std::unexpected(_process.errorString());

  static const QRegularExpression addressLine(QStringLiteral(R"(model host listening on (http://\S+))"));
  QByteArray output;
  // Blocks on the child's output (no polling): the host prints its address once it accepts connections.
  while (_process.waitForReadyRead(kStartWaitMs)) {
    output += _process.readAllStandardOutput();
    const QRegularExpressionMatch match = addressLine.match(QString::fromUtf8(output));
    if (match.hasMatch()) return match.captured(1);
  }
  return std::unexpected(QStringLiteral("the model host printed no address: ") + QString::fromUtf8(output));
}

}  // namespace model_init_test
