#include "utils/user_temp_folder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const QString& what, const QString& path) {
  return what + QStringLiteral(": ") + path + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
         u')';
}

}  // namespace

std::expected<QString, QString> appUserTempFolder(const QString& systemTempFolder) {
  const QString path = QDir(systemTempFolder).filePath(QStringLiteral("vexilo_ai-%1").arg(geteuid()));
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(systemError(QStringLiteral("无法创建临时文件夹"), path));
  }
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0) return std::unexpected(systemError(QStringLiteral("无法读取临时文件夹"), path));
  // Checked on the entry itself, so a link planted in its place is never followed.
  if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
    return std::unexpected(QStringLiteral("临时文件夹不是普通文件夹: ") + path);
  }
  if (info.st_uid != geteuid()) return std::unexpected(QStringLiteral("临时文件夹属于其他用户: ") + path);
  if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) {
    return std::unexpected(systemError(QStringLiteral("无法收紧临时文件夹权限"), path));
  }
  return path;
}

QString appUniqueTempFileName(const QString& prefix, qint64 epochMs, const QString& suffix) {
  const quint64 random = QRandomGenerator::system()->generate64();
  return prefix + QString::number(epochMs) + u'_' + QString::number(random, 16) + suffix;
}
