/*
 * Writes two ICC profiles beside the picture, lets ImageMagick convert the file in place from one
 * to the other, and removes both profiles whether or not that worked.
 */
#include "wide_gamut_jpeg.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

std::expected<QString, QString> writeProfile(const QString& path, QColorSpace::NamedColorSpace space) {
  QFile file(path);
  // An empty profile, as an invalid colour space gives, is reported like a failed write.
  const QByteArray profile = QColorSpace(space).iccProfile();
  if (profile.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(profile) != profile.size())
    return std::unexpected(QStringLiteral("cannot write the profile %1").arg(path));
  return path;
}

}  // namespace

std::expected<void, QString> reencodeInWideGamut(const QString& path, QColorSpace::NamedColorSpace space) {
  // Only the last suffix is dropped: "a/b.c.jpg" gives "a/b.c", so the first profile is
  // "a/b.c.srgb.icc".
  const QString stem = QFileInfo(path).dir().filePath(QFileInfo(path).completeBaseName());
  const auto srgb = writeProfile(stem + QStringLiteral(".srgb.icc"), QColorSpace::SRgb);
  if (!srgb) return std::unexpected(srgb.error());
  const auto wide = writeProfile(stem + QStringLiteral(".wide.icc"), space);
  if (!wide) return std::unexpected(wide.error());
  QProcess convert;
  // For a picture without a profile, the first -profile only declares its colours to be sRGB; the
  // second converts them and embeds the result.
  convert.start(QStringLiteral("convert"), {path, QStringLiteral("-profile"), *srgb, QStringLiteral("-profile"), *wide,
                                            QStringLiteral("-quality"), QStringLiteral("95"), path});
  // -1 waits without a time limit. A program that could not start also ends up here as false.
  const bool converted = convert.waitForFinished(-1) && convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0;
  QFile::remove(*srgb);
  QFile::remove(*wide);
  if (!converted)
    return std::unexpected(QStringLiteral("ImageMagick did not convert %1: %2").arg(path, QString::fromLocal8Bit(convert.readAllStandardError())));
  return {};
}
