/*
 * Sets up the shared two-way choice for a bulk delete and hands its answer on as it is.
 */
#include "group_photo_roster/page/detail/gpr_clear_roster_dialog.h"

// With 8 photos, 3 of them unmatched, the second choice is offered once faces were detected;
// without detected faces the same counts do not offer it.
GprClearRosterDialog::GprClearRosterDialog(int idImages, int unmatched, bool hasDetectedFaces, QWidget* parent)
    : GprScopeChoiceDialog(GprScopeChoice{.title = QStringLiteral("批量删除人物"),
                                          .line = QStringLiteral("将删除人物单人照，且不可恢复。"),
                                          .firstLabel = QStringLiteral("全部（%1 人）").arg(idImages),
                                          .secondLabel = QStringLiteral("未匹配（%1 人）").arg(unmatched),
                                          .secondOffered = hasDetectedFaces && unmatched > 0,
                                          .startOnSecond = true},
                           parent) {}

QCoro::Task<std::optional<bool>> GprClearRosterDialog::askOnlyUnmatched(QWidget& page, int idImages, int unmatched,
                                                                      bool hasDetectedFaces) {
  // The second button stands for the unmatched, so askSecond's answer needs no mapping.
  co_return co_await askSecond(page, std::make_unique<GprClearRosterDialog>(idImages, unmatched, hasDetectedFaces));
}
