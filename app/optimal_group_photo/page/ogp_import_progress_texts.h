// The texts of the import dialog: its content title, each row's hint and status, the percent, and the
// done/total counter of a hint, which sits in a box whose width changes only with its digit count so that
// the text beside it does not shift.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_import_progress_controller.h"

enum class OgpImportRowStatus { failed, finished, queued, waiting, running };

struct APP_EXPORT OgpImportRowTexts {
  double percent = 0;  // 0..100
  OgpImportRowStatus status = OgpImportRowStatus::waiting;
  QString hint;
  QString statusText;
  bool operator==(const OgpImportRowTexts&) const = default;
};

// A hint split around its first "n/m" counter.
struct APP_EXPORT OgpHintCounter {
  QString before;
  QString counter;
  QString after;
  int boxWidth = 0;
  bool operator==(const OgpHintCounter&) const = default;
};

// The photos imported are those finished without failing; failed ones are counted apart.
APP_EXPORT QString ogpImportContentTitle(int registered, int finished, int failed);
APP_EXPORT QString ogpFormatImportPercent(double value);
APP_EXPORT OgpImportRowTexts ogpImportRowTexts(const OgpImportImageItem& item);
// None when the hint holds no counter.
APP_EXPORT std::optional<OgpHintCounter> ogpHintCounter(const QString& hint);
