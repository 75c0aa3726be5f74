// The files the pick's list exports write: the names as text, and the workbooks of the selected photos (name,
// tags, remark) and of the star-rated ones (name, stars, flag, tags, remark). Plain data work.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>
#include <vector>

#include "app_export.h"

struct LocalPhoto;

// The names joined by ",\n" (nothing after the last one), UTF-8 without a byte-order mark.
APP_EXPORT QByteArray ppNamesText(const QStringList& names);
// "★" once per star; empty for none.
APP_EXPORT QString ppStarsText(std::int64_t stars);
// "✓" for flag 1, "✗" for flag 2, empty otherwise.
APP_EXPORT QString ppFlagText(std::int64_t flag);

// One sheet: "文件名", "标记", "备注", then one row per photo; every cell is text.
APP_EXPORT std::expected<QByteArray, QString> ppSelectionWorkbook(const std::vector<LocalPhoto>& photos);
// One sheet: "文件名", "星标", "旗标", "标记", "备注", then one row per photo; every cell is text.
APP_EXPORT std::expected<QByteArray, QString> ppStarWorkbook(const std::vector<LocalPhoto>& photos);

// Writes the bytes to the path, replacing a file there; the reason when it fails.
APP_EXPORT std::expected<void, QString> ppWriteExportFile(const QString& path, const QByteArray& bytes);
