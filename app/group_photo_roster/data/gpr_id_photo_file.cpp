/*
 * Handles the files behind a roster's single photos: which sources are accepted, how one is copied
 * under a free name, how a batch is forced to disk, and which stored file may be deleted. Copying
 * goes through a hidden part file that takes its final name by rename. Nothing is shared between
 * calls.
 */
#include "group_photo_roster/data/gpr_id_photo_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "utils/resolved_path.h"

bool gprIsRosterImagePath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"png";
}

QString gprIdPhotoFileToDelete(const QString& storedPath, const QString& projectFolder) {
  // An empty stored path (a photo made from a group face) or an empty folder gives an empty
  // result, which means there is no file to delete.
  if (storedPath.trimmed().isEmpty() || projectFolder.isEmpty()) return {};
  return resolvedEntryInside(storedPath.trimmed(), projectFolder);
}

std::expected<QString, QString> gprCopyIdPhoto(const QString& sourcePath, const QString& folder, std::int64_t micros,
                                               int index) {
  const QString suffix = QFileInfo(sourcePath).suffix().toLower();
  const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
  const auto failed = [&sourcePath](const QString& why) {
    return std::unexpected(QStringLiteral("复制人物照失败：%1（%2）").arg(sourcePath, why));
  };
  // With micros 1700 and index 2 the part is ".1700_2.part". It is named before the loop below
  // advances micros, so it stays the same through all tries.
  const QString partName = QStringLiteral(".%1_%2.part").arg(micros).arg(index);
  const std::filesystem::path part = QDir(folder).filePath(partName).toStdString();
  std::error_code error;
  // Written beside its final name and renamed into place, so that no copy is ever seen half written.
  if (!std::filesystem::copy_file(sourcePath.toStdString(), part, std::filesystem::copy_options::none, error)) {
    std::filesystem::remove(part, error);
    return failed(QString::fromStdString(error.message()));
  }
  for (;;) {
    const QString target = QDir(folder).filePath(QStringLiteral("%1_%2%3").arg(micros++).arg(index).arg(extension));
    // RENAME_NOREPLACE makes the kernel test and rename in one step, so a name taken meanwhile
    // gives EEXIST instead of being overwritten. If "1700_2.jpg" exists, the next try is
    // "1701_2.jpg".
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.toStdString().c_str(), RENAME_NOREPLACE) == 0) {
      return target;
    }
    if (errno != EEXIST) {
      // The message is taken before the part file is removed, because that call may change errno.
      const QString why = QString::fromLocal8Bit(std::strerror(errno));
      std::filesystem::remove(part, error);
      return failed(why);
    }
  }
}

std::expected<void, QString> gprFlushFilesToDisk(const QStringList& paths) {
  for (const QString& path : paths) {
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool flushed = file >= 0 && ::fdatasync(file) == 0;
    // Read before close, which could replace errno. The first failure ends the loop, so later
    // paths are not flushed.
    const QString why = flushed ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (file >= 0) ::close(file);
    if (!flushed) return std::unexpected(QStringLiteral("人物照未能写入磁盘：%1（%2）").arg(path, why));
  }
  return {};
}
