/*
 * Drives a tool's project pane through simulated wheel turns, clicks and drops, and hands every
 * failure back as an error text instead of throwing. The path runs from the rail button, through
 * the click and the loaded list, to the folder drop and the create dialog. Nothing is kept between
 * calls: the home frame, pane and dialog are looked up afresh in the live widgets. Steps whose
 * effect may come later are followed by a wait bounded by the caller's safety time-out.
 */
#include "tool_pane_shots.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <vector>

#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/project_card/project_list_pane.h"
#include "page/component/project_card/project_name_dialog.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "page/home/rail_scroll_area.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// Bounds the wheel loop, so a button that is never listed as shown cannot keep it turning.
constexpr int kMaxRailNotches = 30;

// A dialog that is visible but not open counts as none.
ProjectNameDialog* shownNameDialog() {
  ProjectNameDialog* dialog = shownWidget<ProjectNameDialog>();
  return dialog != nullptr && dialog->isOpen() ? dialog : nullptr;
}

}  // namespace

// Gives null rather than an error, since openProjectPane polls it while the clicked pane may not
// be in view yet.
ProjectListPane* shownProjectPane(QWidget& window) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return nullptr;
  auto* pane = qobject_cast<ProjectListPane*>(home->navPane()->currentPane());
  return pane != nullptr && pane->isVisible() ? pane : nullptr;
}

std::expected<RailButton*, QString> railButtonInView(QWidget& window, int railIndex) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  RailButton* rail = home->navPane()->paneButton(railIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no button %1").arg(railIndex));
  // On a short window the rail scrolls: wheel notches over it until the button is drawn whole.
  auto* scrolling = home->navPane()->findChild<RailScrollArea*>();
  // The entries are read again before each notch, because a turn changes which are shown; a button
  // already in view costs no notch, and without a scroll area the loop is skipped.
  for (int notch = 0; scrolling != nullptr && notch < kMaxRailNotches; ++notch) {
    const std::vector<QWidget*> shown = scrolling->shownEntries();
    if (std::ranges::find(shown, rail) != shown.end()) break;
    if (auto turned = wheelAsUser(*scrolling->viewport(), -RailScrollArea::kWheelNotch); !turned)
      return std::unexpected(turned.error());
  }
  return rail;
}

std::expected<ProjectListPane*, QString> openProjectPane(QWidget& window, int railIndex, int cards,
                                                         std::chrono::milliseconds safety) {
  const auto rail = railButtonInView(window, railIndex);
  if (!rail) return std::unexpected(rail.error());
  if (auto clicked = clickAsUserWhenFree(**rail, safety); !clicked) return std::unexpected(clicked.error());
  // A body that is neither the empty state nor the grid keeps the wait going. With `cards` at 3, a
  // grid of 2 items is still waited on, while the empty state passes whatever the number.
  const auto listed = waitUntil(
      [&] {
        const ProjectListPane* pane = shownProjectPane(window);
        return pane != nullptr && pane->currentBody() != nullptr &&
               (pane->currentBody() == pane->emptyState() ||
                (pane->currentBody() == static_cast<QWidget*>(pane->grid()) && pane->grid()->itemCount() >= cards));
      },
      safety, QStringLiteral("the pane of rail button %1 with its list loaded").arg(railIndex));
  if (!listed) return std::unexpected(listed.error());
  return shownProjectPane(window);
}

std::expected<void, QString> createProjectFromDrop(ProjectListPane& pane, const QString& folder,
                                                   std::chrono::milliseconds safety,
                                                   const NameDialogStep& beforeConfirm) {
  if (!dropFolderOn(*pane.dropTarget(), folder)) return std::unexpected(QStringLiteral("the pane refused %1").arg(folder));
  const auto asked = waitUntil([] { return shownNameDialog() != nullptr; }, safety,
                               QStringLiteral("the create dialog after the drop"));
  if (!asked) return asked;
  // The dialog may be deleted as it closes; the guarded pointer then turns null, which the last
  // wait takes as closed.
  QPointer<ProjectNameDialog> dialog = shownNameDialog();
  // Without cleaning, a trailing slash would leave the name empty: "/tmp/photos/" becomes
  // "/tmp/photos", which gives "photos".
  const QString folderName = QFileInfo(QDir::cleanPath(folder)).fileName();
  // Checked before `beforeConfirm` runs, as that step may type another name.
  if (dialog->enteredName() != folderName)
    return std::unexpected(QStringLiteral("the dialog names the project %1, not %2").arg(dialog->enteredName(), folderName));
  // The default step is an empty function, and calling one would throw.
  if (beforeConfirm) {
    if (auto done = beforeConfirm(*dialog); !done) return done;
  }
  if (auto confirmed = clickAsUserWhenFree(*dialog->confirmButton(), safety); !confirmed) return confirmed;
  return waitUntil([&] { return !dialog || !dialog->isOpen(); }, safety, QStringLiteral("the create dialog closing"));
}

std::expected<void, QString> createProjectFromPaneDrop(QWidget& window, int railIndex, const QString& folder,
                                                       std::chrono::milliseconds safety, const QString& shotPrefix,
                                                       const std::function<void(const QString& name, QWidget& window)>& shoot) {
  // One card is enough, so a grid holding just the create card passes.
  const auto pane = openProjectPane(window, railIndex, 1, safety);
  if (!pane) return std::unexpected(pane.error());
  shoot(shotPrefix + QStringLiteral("_pane"), window);
  // The shot is taken inside the step, when the dialog is open with its name checked but not yet
  // confirmed.
  return createProjectFromDrop(**pane, folder, safety, [&](ProjectNameDialog&) -> std::expected<void, QString> {
    shoot(shotPrefix + QStringLiteral("_create_dialog"), window);
    return {};
  });
}
