/*
 * Fills the shared two-way choice with head counts and turns its answer into an enum. With 12
 * seated faces, 5 of them unnamed, the labels read 12 and 5; with 0 unnamed the second choice is
 * not offered.
 */
#include "group_photo_roster/page/detail/gpr_assist_naming_scope_dialog.h"

GprAssistNamingScopeDialog::GprAssistNamingScopeDialog(int placedFaces, int unnamedPlacedFaces, QWidget* parent)
    : GprScopeChoiceDialog(GprScopeChoice{.title = QStringLiteral("协助命名导出"),
                                          .line = QStringLiteral("请选择要导出的人员范围。"),
                                          .firstLabel = QStringLiteral("全部（%1 人）").arg(placedFaces),
                                          .secondLabel = QStringLiteral("未命名（%1 人）").arg(unnamedPlacedFaces),
                                          .secondOffered = unnamedPlacedFaces > 0,
                                          .startOnSecond = false},
                           parent) {}

QCoro::Task<std::optional<GprAssistNamingScope>> GprAssistNamingScopeDialog::ask(QWidget& page, int placedFaces,
                                                                                 int unnamedPlacedFaces) {
  const std::optional<bool> unnamed = co_await askSecond(
      page, std::make_unique<GprAssistNamingScopeDialog>(placedFaces, unnamedPlacedFaces));
  // No choice must be sorted out before the value is read, since false is a real answer here: the
  // first button, meaning all.
  if (!unnamed) co_return std::nullopt;
  co_return *unnamed ? GprAssistNamingScope::unnamedOnly : GprAssistNamingScope::all;
}
