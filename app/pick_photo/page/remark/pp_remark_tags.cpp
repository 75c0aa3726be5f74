#include "pick_photo/page/remark/pp_remark_tags.h"

QStringList ppSplitTags(const std::optional<QString>& stored) {
  if (!stored) return {};
  return stored->split(QLatin1Char(','));
}

void ppToggleTag(QStringList& selected, const QString& tag) {
  const qsizetype at = selected.indexOf(tag);
  if (at >= 0) {
    selected.removeAt(at);
  } else {
    selected.append(tag);
  }
}

std::optional<QString> ppJoinTags(const QStringList& selected) {
  if (selected.isEmpty()) return std::nullopt;
  return selected.join(QLatin1Char(','));
}

std::optional<QString> ppStoredRemark(const QString& remark) {
  if (remark.isEmpty()) return std::nullopt;
  return remark;
}
