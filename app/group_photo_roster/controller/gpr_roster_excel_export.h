// The roster workbook: the seating list as one worksheet, one worksheet row per seat row with the back row
// at the top, the names of each row from left to right, styled for printing.
#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"

// The workbook's bytes for the seated faces among `faces` (sheet "名单", "座次" in A1, seat ordinals across
// row 1, row ordinals down column A, panes frozen at B2). Pure; safe to run on any thread.
APP_EXPORT std::expected<QByteArray, QString> buildGprRosterExcelBytes(const std::vector<GprGroupFace>& faces);

// A project name made safe for a file name: < > : " / \ | ? * and full stops become underscores.
APP_EXPORT QString gprExportFileStem(const QString& projectName);
// Writes the bytes beside the path and renames them into place, replacing a file there; throws
// std::runtime_error ("无法写入文件：…") when that fails, leaving no half-written file.
APP_EXPORT void gprWriteFileReplacing(const QString& path, const QByteArray& bytes);
