/*
 * Converts between the stored tag text and a list, so adding and removing are split, edit and
 * join.
 */
#include "pick_photo/page/settings/pp_tag_list_text.h"

namespace {
constexpr qsizetype kEnteredTagLength = 4;
const QString kTagSeparator = QStringLiteral(",");
}  // namespace

QStringList ppSettingTags(const std::optional<QString>& stored) {
  // Splitting an empty text would give one empty tag instead of none.
  if (!stored || stored->isEmpty()) return {};
  return stored->split(kTagSeparator);
}

QString ppTagsWithAdded(const std::optional<QString>& stored, const QString& tag) {
  QStringList tags = ppSettingTags(stored);
  tags.append(tag);
  return tags.join(kTagSeparator);
}

QString ppTagsWithRemoved(const std::optional<QString>& stored, const QString& tag) {
  QStringList tags = ppSettingTags(stored);
  tags.removeOne(tag);
  return tags.join(kTagSeparator);
}

std::optional<QString> ppEnteredTag(const QString& typed) {
  const QString trimmed = typed.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // Trimming comes first, so leading blanks use up none of the four: " anniversary" becomes
  // "anni".
  return trimmed.left(kEnteredTagLength);
}
