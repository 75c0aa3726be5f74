/*
 * Turns a strip tile's photo and state flags into text. The tooltip's file name line goes through
 * the same function as the name below the thumbnail, so the two agree.
 */
#include "optimal_group_photo/page/strip/ogp_strip_tile.h"

#include <QStringList>

#include <algorithm>

#include "optimal_group_photo/data/ogp_path_names.h"
#include "utils/common_util.h"

QString ogpStripFileName(const QString& path) { return ogpLastPathComponent(path); }

QString ogpStripImageInfo(const OgpStripTile& tile) {
  const OgpImageModel& photo = tile.photo;
  const QString unknown = QStringLiteral("未知");
  const QString dimensions = photo.width && photo.height
                                 ? QStringLiteral("%1 x %2").arg(*photo.width).arg(*photo.height)
                                 : unknown;
  const QString size = photo.fileSize ? CommonUtil::getFileSize(*photo.fileSize) : unknown;
  QStringList states{tile.edited ? QStringLiteral("已编辑") : QStringLiteral("原图")};
  // The chosen base wins over least-defect, as it does for the badges: an edited photo that is
  // both reads "已编辑 / 最佳底图".
  if (tile.isPrimary) {
    states << QStringLiteral("最佳底图");
  } else if (tile.isLeastDefect) {
    states << QStringLiteral("瑕疵最少");
  }
  return QStringList{QStringLiteral("文件名：") + ogpStripFileName(photo.path), QStringLiteral("尺寸：") + dimensions,
                     QStringLiteral("大小：") + size, QStringLiteral("状态：") + states.join(QStringLiteral(" / ")),
                     QStringLiteral("路径：") + photo.path}
      .join(QLatin1Char('\n'));
}
