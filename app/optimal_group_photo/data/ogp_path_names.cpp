/*
 * Takes what follows the last separator; without one, -1 + 1 keeps the whole text.
 */
#include "optimal_group_photo/data/ogp_path_names.h"

#include <algorithm>

QString ogpLastPathComponent(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(cut + 1);
}
