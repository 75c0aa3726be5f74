// The question before the assist-naming export when single photos are already bound: export every seated
// face ("全部（P 人）") or only the unnamed ones ("未命名（U 人）", offered only when there are some).
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "group_photo_roster/page/detail/gpr_scope_choice_dialog.h"

enum class GprAssistNamingScope { all, unnamedOnly };

class APP_EXPORT GprAssistNamingScopeDialog : public GprScopeChoiceDialog {
  Q_OBJECT

 public:
  GprAssistNamingScopeDialog(int placedFaces, int unnamedPlacedFaces, QWidget* parent = nullptr);

  // Over the window of `page`: the choice after "确定", none after "取消" or another way out.
  static QCoro::Task<std::optional<GprAssistNamingScope>> ask(QWidget& page, int placedFaces, int unnamedPlacedFaces);

  QRadioButton* allChoice() const { return firstChoice(); }
  QRadioButton* unnamedChoice() const { return secondChoice(); }
};
