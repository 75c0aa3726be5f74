/*
 * Drives the export dialog of a project page through simulated clicks and reports the first
 * mismatch as an error text. Both checks open the dialog from the page's top bar, compare what it
 * shows with what the caller expects, shoot the window and leave through the cancel button, so
 * neither starts an export. The first check needs a page without edits, the second a page whose
 * exports have already been made. Each step returns early on failure, and whatever dialog is open
 * then stays open.
 */
#include "ogp_export_shots.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

#include "desktop_opener.h"
#include "event_loop_wait.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/dialogs/ogp_export_dialog.h"
#include "page/component/common/info_bar.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// The dialog is looked up among the shown widgets, since the click itself hands nothing back. The
// returned pointer is not owned by the caller and is good only while the dialog lives.
std::expected<OgpExportDialog*, QString> openExportDialog(OgpProjectDetailPage& page, std::chrono::milliseconds safety) {
  if (auto pressed = clickAsUserWhenFree(*page.topBar()->exportButton(), safety); !pressed)
    return std::unexpected(pressed.error());
  const auto opened = waitUntil([] { return shownWidget<OgpExportDialog>() != nullptr; }, safety,
                                QStringLiteral("the export dialog"));
  if (!opened) return std::unexpected(opened.error());
  return shownWidget<OgpExportDialog>();
}

std::expected<void, QString> cancelExportDialog(OgpExportDialog& dialog, std::chrono::milliseconds safety) {
  // Closing may destroy the dialog, so it is watched through a guarded pointer, and its main
  // window is looked up before the click, while the parent can still be asked.
  QPointer<OgpExportDialog> guarded = &dialog;
  QPointer<QWidget> window = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
  if (auto cancelled = clickAsUserWhenFree(*dialog.cancelButton(), safety); !cancelled) return cancelled;
  // Hidden or destroyed both count as closed; testing the pointer first keeps a deleted dialog
  // from being asked for its visibility.
  const auto closed = waitUntil([&] { return !guarded || !guarded->isVisible(); }, safety,
                                QStringLiteral("the export dialog closing on 取消"));
  // A dialog without a parent leaves no window to activate, so its closing alone is the result.
  if (!closed || !window) return closed;
  // The virtual display has no window manager to give the main window back its keys once its dialogs
  // have gone, as a desktop does; the run does it in its place.
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.data()))
    return std::unexpected(QStringLiteral("the main window did not become active again after the export dialog"));
  return {};
}

// The folder the dialog's field shows, as the user reads it.
std::expected<void, QString> showsFolder(const OgpExportDialog& dialog, const QString& folder) {
  const QString shown = dialog.directoryLabel()->text();
  // Compared as directories, not as text, so that a trailing slash, as in "/a/b/" against "/a/b",
  // makes no difference.
  if (QDir(shown) != QDir(folder))
    return std::unexpected(QStringLiteral("the export dialog proposes %1, not %2").arg(shown, folder));
  return {};
}

// The chooser opened with the dialog's button, where it starts, then closed with its own cancel button.
std::expected<void, QString> chooserStartsAtTheShownFolder(QWidget& window, OgpExportDialog& dialog,
                                                           std::chrono::milliseconds safety, const OgpShoot& shoot) {
  const QString shown = dialog.directoryLabel()->text();
  if (auto pressed = clickAsUserWhenFree(*dialog.chooseDirectoryButton(), safety); !pressed) return pressed;
  const auto asked = waitUntil([] { return shownWidget<QFileDialog>() != nullptr; }, safety,
                               QStringLiteral("the folder chooser"));
  if (!asked) return asked;
  // Guarded because the cancel click below may delete the chooser while the last wait still asks
  // for it.
  QPointer<QFileDialog> chooser = shownWidget<QFileDialog>();
  shoot(QStringLiteral("ogp_export_chooser"), window);
  if (QDir(chooser->directory()) != QDir(shown))
    return std::unexpected(QStringLiteral("the chooser opened at %1, not at the shown %2")
                               .arg(chooser->directory().absolutePath(), shown));
  // Qt's own widget chooser names its button box "buttonBox"; a native platform chooser has no
  // such child and ends in the error below.
  auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* cancel = buttons != nullptr ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
  if (cancel == nullptr) return std::unexpected(QStringLiteral("the chooser has no cancel button"));
  if (auto cancelled = clickAsUserWhenFree(*cancel, safety); !cancelled) return cancelled;
  return waitUntil([&] { return !chooser || !chooser->isVisible(); }, safety, QStringLiteral("the chooser closing"));
}

}  // namespace

std::expected<void, QString> checkExportDialogBeforeEdits(QWidget& window, OgpProjectDetailPage& page,
                                                          const QString& photoFolder, std::chrono::milliseconds safety,
                                                          const OgpShoot& shoot) {
  // An edit would make the expected proposal, the range of all photos, the wrong one to test for.
  if (page.controller()->editedImageCount() != 0)
    return std::unexpected(QStringLiteral("the photos were edited before the export dialog's first check"));
  const auto dialog = openExportDialog(page, safety);
  if (!dialog) return std::unexpected(dialog.error());
  // Stays null when no range is checked, which the message below reports as "no range".
  QRadioButton* proposed = nullptr;
  for (const PrExportScope scope : {PrExportScope::all, PrExportScope::selected, PrExportScope::edited, PrExportScope::unedited}) {
    if ((*dialog)->scopeButton(scope)->isChecked()) proposed = (*dialog)->scopeButton(scope);
  }
  // The label carries the photo count: with 5 images the checked button must read "全部 (5)", so a
  // wrong range and a wrong count both fail.
  const QString all = QStringLiteral("全部 (%1)").arg(page.controller()->images().size());
  if (proposed == nullptr || proposed->text() != all)
    return std::unexpected(QStringLiteral("with no edit the dialog proposes %1, not %2")
                               .arg(proposed != nullptr ? proposed->text() : QStringLiteral("no range"), all));
  if (auto folder = showsFolder(**dialog, photoFolder); !folder) return folder;
  shoot(QStringLiteral("ogp_export_unedited"), window);
  if (auto chooser = chooserStartsAtTheShownFolder(window, **dialog, safety, shoot); !chooser) return chooser;
  return cancelExportDialog(**dialog, safety);
}

std::expected<void, QString> checkExportFolderKept(QWidget& window, OgpProjectDetailPage& page,
                                                   const QString& exportFolder, const QString& firstFile,
                                                   qsizetype exportsMade, std::chrono::milliseconds safety,
                                                   const OgpShoot& shoot) {
  // Each export reveals its first file; with no file manager on the session bus to select it, the desktop's
  // own opener is asked for the folder that holds it.
  const QString holding = QFileInfo(firstFile).absolutePath();
  // Reads the list of opened paths afresh on each call, so the wait sees reveals that arrive late.
  const auto revealsOfTheFolder = [&] {
    const QStringList opened = openedOnTheDesktop();
    return std::ranges::count_if(opened, [&](const QString& path) { return QDir(path) == QDir(holding); });
  };
  // The count must match exactly: after 2 exports the folder has to be listed twice, and a third
  // entry would keep the wait from succeeding. This presumes that every counted export put its
  // first file in the same folder.
  const auto shown = waitUntil([&] { return revealsOfTheFolder() == exportsMade; }, safety,
                               QStringLiteral("the desktop's file manager showing %1 once per export").arg(holding));
  if (!shown) {
    return std::unexpected(QStringLiteral("%1; the desktop was asked to open: %2")
                               .arg(shown.error(), openedOnTheDesktop().join(QStringLiteral(", "))));
  }
  shoot(QStringLiteral("ogp_export_revealed"), window);
  const auto dialog = openExportDialog(page, safety);
  if (!dialog) return std::unexpected(dialog.error());
  // The proposal is held against the folder chosen for the exports, whereas the reveals were
  // counted for the folder that holds the first file.
  if (auto folder = showsFolder(**dialog, exportFolder); !folder) return folder;
  return cancelExportDialog(**dialog, safety);
}
