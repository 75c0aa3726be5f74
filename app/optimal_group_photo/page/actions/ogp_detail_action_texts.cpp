/*
 * Composes the page's texts from plain counts, with no widget or state involved.
 */
#include "optimal_group_photo/page/actions/ogp_detail_action_texts.h"

QString ogpDeletePhotosQuestion(int photoCount) {
  // For 3 photos this gives "3 张照片", which then fills the %1 of the question; a single photo is
  // named without a number.
  const QString what = photoCount == 1 ? QStringLiteral("该照片") : QStringLiteral("%1 张照片").arg(photoCount);
  return QStringLiteral("确定要删除 %1 吗？删除后无法撤销。").arg(what);
}

QString ogpDeleteFaceQuestion(int donorUsesOnOtherPhotos) {
  const QString warning = QStringLiteral("将删除该人脸检测记录及其替换、编辑数据，并还原相关区域。此操作不可撤销。");
  if (donorUsesOnOtherPhotos < 1) return warning;
  return QStringLiteral("该人脸已被其他照片作为目标人脸。\n\n") + warning;
}

QString ogpEditedCountText(int editedCount, int photoCount) {
  if (editedCount < 1) return {};
  return QStringLiteral("已编辑 %1/%2").arg(editedCount).arg(photoCount);
}
