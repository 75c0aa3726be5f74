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
