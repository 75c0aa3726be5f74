// Runs Debian's /usr/bin/python3 (where python3-pil, python3-psd-tools and python3-openpyxl live) as a
// child process, so a test can see what an outside reader makes of a file the app wrote.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace test_support {

// Runs python3 with ARGUMENTS to its end and returns what it printed. A run that does not exit with 0 (a
// missing module among them) fails the calling test with python's error output.
QByteArray runPython3(const QStringList& arguments);

// runPython3 of the snippet CODE given ARGUMENTS (sys.argv[1:]), its output as trimmed text.
QString runPython3Snippet(const QString& code, const QStringList& arguments);

}  // namespace test_support
