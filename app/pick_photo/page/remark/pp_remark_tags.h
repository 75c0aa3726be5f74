// A photo's tags as the remark dialog edits them: the stored text split at every comma, entries as they are;
// toggled one at a time; joined with commas again, none when no tag is left.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "app_export.h"

APP_EXPORT QStringList ppSplitTags(const std::optional<QString>& stored);
// Removes the first entry equal to `tag`, or appends it.
APP_EXPORT void ppToggleTag(QStringList& selected, const QString& tag);
APP_EXPORT std::optional<QString> ppJoinTags(const QStringList& selected);
// The remark as stored: none when empty.
APP_EXPORT std::optional<QString> ppStoredRemark(const QString& remark);
