/*
 * Runs the interpreter to its exit and hands back its standard output. Failures are recorded as
 * non-fatal expectations, so the caller still gets whatever was printed.
 */
#include "python_run.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace test_support {

QByteArray runPython3(const QStringList& arguments) {
  QProcess python;
  python.start(QStringLiteral(VEXILO_PYTHON3), arguments);
  // waitForFinished(-1) blocks on the child's exit, not on a timer.
  EXPECT_TRUE(python.waitForFinished(-1)) << "python3 did not run: " << python.errorString().toStdString();
  const QByteArray errors = python.readAllStandardError();
  EXPECT_EQ(python.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(python.exitCode(), 0) << errors.toStdString();
  return python.readAllStandardOutput();
}

QString runPython3Snippet(const QString& code, const QStringList& arguments) {
  // Python stops reading its own options at -c, so what follows the code reaches the snippet as
  // arguments.
  return QString::fromUtf8(runPython3(QStringList{QStringLiteral("-c"), code} + arguments)).trimmed();
}

}  // namespace test_support
