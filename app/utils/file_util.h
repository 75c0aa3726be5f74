// File-name ordering as people expect it in a photo folder: numbers inside names compare by value, so
// IMG_2 comes before IMG_10.
#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

class APP_EXPORT FileUtil {
 public:
  // Negative, zero or positive as `a` sorts before, with or after `b`. Case is ignored; digit runs compare
  // as numbers, and of two equal numbers the shorter run (fewer leading zeros) comes first.
  static int compareFileNames(const QString& a, const QString& b);
  // compareFileNames of two names already in lower case (QString::toLower): for a sort that lowers each
  // name once instead of at every comparison.
  static int compareLoweredFileNames(QStringView x, QStringView y);
  // Sorts the paths in place by compareFileNames of their base names (the folders do not count).
  static void sortPathsByFileName(QStringList& paths);
};
