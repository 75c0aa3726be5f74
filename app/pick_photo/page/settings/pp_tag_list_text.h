// The tags of the pick settings as stored: one text with the tags joined by "," (null or empty for none).
// A tag is neither checked for duplicates nor for commas; one with a comma becomes two at the next split.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "app_export.h"

// The stored tags in stored order; none for null or empty text.
APP_EXPORT QStringList ppSettingTags(const std::optional<QString>& stored);
// The stored tags with `tag` appended.
APP_EXPORT QString ppTagsWithAdded(const std::optional<QString>& stored, const QString& tag);
// The stored tags without the first one equal to `tag`; empty text when none is left.
APP_EXPORT QString ppTagsWithRemoved(const std::optional<QString>& stored, const QString& tag);
// What the tag entry makes of a typed text: trimmed and cut to its first four characters; none when blank.
APP_EXPORT std::optional<QString> ppEnteredTag(const QString& typed);
