// The roster's assist-naming workbook: one row per seated face with its avatar, its seat and its name, for
// someone outside the app to fill in the names.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>

#include "app_export.h"

struct GprAssistNamingExcelRow {
  QString seatLabel;  // row, "-", position: "2-5"
  QString name;       // may be empty
  QByteArray avatar;  // encoded picture; empty for none
};

// Copied whole to the worker that builds the workbook.
struct GprAssistNamingExcelPayload {
  QString projectId;  // decimal text
  QList<GprAssistNamingExcelRow> rows;
};

// The workbook's bytes: sheet "协助命名", header 项目ID / 座次 / 头像 / 姓名, avatars as 147-pixel pictures in
// column C, only the name column editable. Pure; safe to run on any thread.
APP_EXPORT std::expected<QByteArray, QString> buildGprAssistNamingExcelBytes(const GprAssistNamingExcelPayload& payload);
