// Small texts users see: file sizes, masked mobile numbers, and which file names count as photos.
#pragma once

#include <QString>

#include "app_export.h"

namespace CommonUtil {

// "0.90MB" from 0.9 MB up, else whole kilobytes such as "1KB".
APP_EXPORT QString getFileSize(qint64 bytes);
// "138****5678" for 11 characters; otherwise "****" and the text from its fifth character.
APP_EXPORT QString formatStarMobile(const QString& mobile);
// JPEG or PNG by extension, never a hidden file.
APP_EXPORT bool isValidJpgFile(const QString& fileName);

}  // namespace CommonUtil
