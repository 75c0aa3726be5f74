// What the user reads when an export of several photos stops at one: which photo, why, and how many were
// written before it.
#pragma once

#include <QString>

#include "app_export.h"

// "照片「name」未能导出（reason）。已导出 written 张，共 total 张"
APP_EXPORT QString ogpExportStoppedText(const QString& photoName, const QString& reason, int written, int total);
