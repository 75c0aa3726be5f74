// The question before single photos are deleted in bulk: all of them ("全部（N 人）") or only those no group
// face took ("未匹配（M 人）", offered once faces were found and some photo is unmatched, and then the
// starting choice).
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "group_photo_roster/page/detail/gpr_scope_choice_dialog.h"

class APP_EXPORT GprClearRosterDialog : public GprScopeChoiceDialog {
  Q_OBJECT

 public:
  GprClearRosterDialog(int idImages, int unmatched, bool hasDetectedFaces, QWidget* parent = nullptr);

  // Over the window of `page`: true for only the unmatched, false for all, none after "取消".
  static QCoro::Task<std::optional<bool>> askOnlyUnmatched(QWidget& page, int idImages, int unmatched,
                                                           bool hasDetectedFaces);

  QRadioButton* allChoice() const { return firstChoice(); }
  QRadioButton* unmatchedChoice() const { return secondChoice(); }
};
