/*
 * Implements the shared helpers of the workbook tests: building and opening packages, drawing
 * pictures, and passing files to the Python probe. Failures are recorded with EXPECT or
 * ADD_FAILURE, because functions that return a value cannot use ASSERT. After such a failure most
 * helpers return empty data and the test runs on.
 */
#include "workbook_test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "python_run.h"
#include "utils/zip_archive.h"
#include "vexilo_test_paths.h"

QByteArray packageOf(const std::vector<std::pair<QString, QByteArray>>& parts) {
  std::vector<ZipArchiveEntry> entries;
  for (const auto& [name, bytes] : parts) entries.push_back({name, bytes});
  auto package = writeZipArchive(entries);
  EXPECT_TRUE(package.has_value()) << (package ? "" : package.error().toStdString());
  return package.value_or(QByteArray());
}

QByteArray partOf(const QByteArray& package, const QString& name) {
  auto entries = readZipArchive(package);
  EXPECT_TRUE(entries.has_value());
  if (!entries) return {};
  // The first entry of that name is returned; a missing one fails the test, so an empty result
  // without a failure means an empty part.
  for (const ZipArchiveEntry& entry : *entries) {
    if (entry.name == name) return entry.bytes;
  }
  ADD_FAILURE() << "no part " << name.toStdString();
  return {};
}

QByteArray pictureBytes(int width, int height, const char* format, int dotsPerMetre) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    // A varied pattern that depends only on the position, so equal arguments paint equal pixels.
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
  }
  if (dotsPerMetre > 0) {
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

QByteArray runProbe(const QStringList& arguments) {
  return test_support::runPython3(QStringList{QString::fromStdString(vexilo::test_path("VEXILO_XLSX_PROBE"))} +
                                  arguments);
}

QJsonDocument probeDump(const QString& workbookPath) {
  // Output that is not JSON gives a null document. Its object is empty, so the checks in the test
  // fail instead of crashing.
  return QJsonDocument::fromJson(runProbe({QStringLiteral("dump"), workbookPath}));
}

QString writeTempFile(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder + u'/' + name;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The file is closed when it goes out of scope on return, so another process can then read all
  // the bytes.
  file.write(bytes);
  return path;
}

QByteArray readFileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}
