// Fixtures of the workbook tests: packages assembled part by part, pictures, and openpyxl as the outside
// reader and editor.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// A ZIP package of the named parts, in the given order.
QByteArray packageOf(const std::vector<std::pair<QString, QByteArray>>& parts);
// The parts of a package by name; fails the test when the bytes are not a package.
QByteArray partOf(const QByteArray& package, const QString& name);
// An encoded picture of the given size and density (dots per metre; 0 keeps Qt's default).
QByteArray pictureBytes(int width, int height, const char* format, int dotsPerMetre = 0);
// Runs the probe script with /usr/bin/python3; fails the test when it does not exit with 0.
QByteArray runProbe(const QStringList& arguments);
QJsonDocument probeDump(const QString& workbookPath);
// Writes bytes to a fresh file in the test's temporary folder and returns its path.
QString writeTempFile(const QString& folder, const QString& name, const QByteArray& bytes);
QByteArray readFileBytes(const QString& path);
