// The photos a run could not take in or write, each with its reason, as lines for a message: the user
// sees which files failed and why, not only how many.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "app_export.h"

struct PhotoFailure {
  QString path;
  QString reason;
};

// "a.jpg：reason" a line, at most `shown` of them, then "……等 N 张" for the rest.
APP_EXPORT QString photoFailureLines(const std::vector<PhotoFailure>& failures, int shown = 5);
// The title of the one message an import with unreadable photos ends with (a second message would lie under
// or over it): "成功导入N张照片，M 张无法读取，未导入", or "M 张照片无法读取，未导入" when none was imported.
APP_EXPORT QString unreadableImportTitle(int imported, int unreadable);
