// The exported files read by outside readers: Debian's /usr/bin/python3 opens every JPEG with Pillow and every
// PSD with psd-tools, and checks each holds a picture of the photo's size (a PSD: with its layers).
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>

// Runs `script` with `arguments` on /usr/bin/python3: what it printed, or what it complained of (`what` names
// the files in the messages).
std::expected<QString, QString> runPythonReader(const char* script, const QStringList& arguments, const QString& what);

// What the readers saw, a line per file; the first complaint when a file is not what it should be.
std::expected<QString, QString> readExportsWithPython(const QStringList& jpegs, const QStringList& psds, QSize size);
