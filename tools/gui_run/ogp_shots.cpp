/*
 * Walks the best group photo feature from end to end in one window: writes the photos, creates a
 * project by dropping their folder, edits and exports on its page, has the exports read, closes
 * the page, opens it again and quits during an import. The steps build on each other, so their
 * order matters: the strokes must be painted before the exports that are checked for them, and the
 * page pointer serves only until the page is closed. The first failure ends the walk with its
 * message, and the report is handed back only when each step has passed.
 */
#include "ogp_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "event_loop_wait.h"
#include "ogp_bake_shots.h"
#include "ogp_detail_shots.h"
#include "ogp_export_shots.h"
#include "ogp_eye_state_shots.h"
#include "ogp_flyout_shots.h"
#include "ogp_group_photos.h"
#include "ogp_import_shots.h"
#include "ogp_output_readers.h"
#include "ogp_result_shots.h"
#include "ogp_retouch_readers.h"
#include "ogp_retouch_shots.h"
#include "ogp_tool_panel_shots.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "optimal_group_photo/page/pane/ogp_project_card.h"
#include "optimal_group_photo/page/pane/ogp_project_pane.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/project_card/project_card.h"
#include "page/component/project_card/project_name_dialog.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "shown_widgets.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

constexpr char16_t kProjectName[] = u"毕业合影";
// How long the event loop is kept running after the page has closed, in milliseconds.
constexpr int kSettleMs = 1000;

// Null when the pane shown is of another kind, so callers must check before use.
OgpProjectPane* shownPane(QWidget& window) { return qobject_cast<OgpProjectPane*>(shownProjectPane(window)); }

// The rail's best-group entry, then the pane with its list loaded (the create card, or the empty state).
std::expected<OgpProjectPane*, QString> openPane(QWidget& window, std::chrono::milliseconds safety) {
  const auto pane = openProjectPane(window, kOgpPaneIndex, 1, safety);
  if (!pane) return std::unexpected(pane.error());
  // The pane arrives as a more general type; the cast proves that the button led to the right one.
  auto* shown = qobject_cast<OgpProjectPane*>(*pane);
  if (shown == nullptr) return std::unexpected(QStringLiteral("the best group photo button shows another pane"));
  return shown;
}

// The folder dropped on the pane, the prefilled dialog renamed and confirmed.
std::expected<void, QString> createFromDrop(QWidget& window, OgpProjectPane& pane, const QString& folder,
                                            std::chrono::milliseconds safety, const OgpShoot& shoot) {
  return createProjectFromDrop(pane, folder, safety, [&](ProjectNameDialog& dialog) -> std::expected<void, QString> {
    if (auto typed = typeAsUser(*dialog.nameField(), QString::fromUtf16(kProjectName)); !typed) return typed;
    // Read back because the field comes prefilled: text added to the old name instead of replacing
    // it would create the project under a wrong name.
    if (dialog.nameField()->text() != QString::fromUtf16(kProjectName))
      return std::unexpected(QStringLiteral("the typed name reads %1").arg(dialog.nameField()->text()));
    shoot(QStringLiteral("ogp_create_dialog"), window);
    return {};
  });
}

// Back to the pane through the page's close control, the new project's card listed.
std::expected<void, QString> closePage(QWidget& window, OgpProjectDetailPage& page, std::chrono::milliseconds safety,
                                       const OgpShoot& shoot) {
  if (auto closed = clickAsUserWhenFree(*page.topBar()->closeButton(), safety); !closed) return closed;
  const auto back = waitUntil(
      [&] {
        // Looked up afresh on each check, as the window changes while the page closes. The grid
        // must be the pane's body, not the empty state, and hold at least two items: the create
        // card alone makes one, the project's card the second.
        const OgpProjectPane* pane = shownPane(window);
        return shownOgpPage(window) == nullptr && pane != nullptr &&
               pane->currentBody() == static_cast<QWidget*>(pane->grid()) && pane->grid()->itemCount() >= 2;
      },
      safety, QStringLiteral("the pane listing the project after the page closed"));
  if (!back) return back;
  // The page goes with its controllers and its hold on the engine while the app stands.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // This search also finds a page that is merely hidden and not yet deleted. Past this point the
  // page is destroyed and its reference must not be used.
  if (!window.findChildren<OgpProjectDetailPage*>().isEmpty())
    return std::unexpected(QStringLiteral("the closed project page stayed"));
  // Its last engine calls (the layer cache cleared, the model pack given back) answer before the run ends.
  QEventLoop settling;
  // A nested event loop, not a sleep: answers that arrive as events are still delivered while the
  // time passes.
  QTimer::singleShot(kSettleMs, &settling, &QEventLoop::quit);
  settling.exec();
  shoot(QStringLiteral("ogp_pane_project"), window);
  return {};
}

// The project's page opened again: the run then quits the app during an import on it, the page holding the
// engine.
std::expected<void, QString> reopenForQuit(QWidget& window, const OgpProject& project, std::chrono::milliseconds safety) {
  OgpProjectPane* pane = shownPane(window);
  if (pane == nullptr) return std::unexpected(QStringLiteral("no project pane to open the project from again"));
  ProjectCard* card = nullptr;
  // findChildren also returns hidden cards and cards of other kinds, so visibility and the type of
  // the card's data are tested first. The id decides, since a name need not be unique.
  for (ProjectCard* candidate : pane->findChildren<ProjectCard*>()) {
    const auto* data = dynamic_cast<const OgpProjectCardData*>(&candidate->data());
    if (candidate->isVisible() && data != nullptr && data->project().id == project.id) card = candidate;
  }
  if (card == nullptr) return std::unexpected(QStringLiteral("the pane shows no card of %1").arg(project.name));
  if (auto opened = clickAsUserWhenFree(*card, safety); !opened) return opened;
  // The click only starts the opening. The page counts as open once it holds the full number of
  // photos, the same condition as after the project was created.
  const auto page = waitForImportedPage(window, static_cast<int>(kOgpShotPhotos), safety);
  if (!page) return std::unexpected(page.error());
  return {};
}

}  // namespace

std::expected<OgpRunReport, QString> captureOgpScreens(QWidget& window, const QString& folder,
                                                       std::chrono::milliseconds safety, const OgpShoot& shoot) {
  // The photos get a subfolder of their own, and the exports go into another one beside it, so
  // that exported files do not land among the sources.
  const auto photos = writeOgpGroupPhotos(QDir(folder).filePath(QStringLiteral("合影")), static_cast<int>(kOgpShotPhotos));
  if (!photos) return std::unexpected(photos.error());
  const auto pane = openPane(window, safety);
  if (!pane) return std::unexpected(pane.error());
  shoot(QStringLiteral("ogp_pane"), window);
  // The folder to drop is taken from the first photo's path, so at least one photo must have been
  // written.
  if (auto created = createFromDrop(window, **pane, QFileInfo(photos->front()).path(), safety, shoot); !created)
    return std::unexpected(created.error());
  const auto page = waitForImportedPage(window, static_cast<int>(kOgpShotPhotos), safety);
  if (!page) return std::unexpected(page.error());
  OgpRunReport report;
  const auto highlight = shootIssueHighlight(window, **page, safety, shoot);
  if (!highlight) return std::unexpected(highlight.error());
  report.highlight = *highlight;
  if (auto asked = highlightWithoutEyeQuestion(window, **page, safety, shoot); !asked)
    return std::unexpected(asked.error());
  // Placed ahead of the face replacement, the one-click run and the strokes, because it looks at
  // the dialog while the photos are still unedited.
  if (auto unedited = checkExportDialogBeforeEdits(window, **page, QFileInfo(photos->front()).path(), safety, shoot);
      !unedited)
    return std::unexpected(unedited.error());
  if (auto replaced = replaceFaceThroughFlyout(window, **page, safety, shoot); !replaced)
    return std::unexpected(replaced.error());
  const auto oneClick = runOneClick(window, **page, safety, shoot);
  if (!oneClick) return std::unexpected(oneClick.error());
  report.oneClick = *oneClick;
  if (auto panels = switchToolPanels(window, **page, safety, shoot); !panels) return std::unexpected(panels.error());
  // The bands returned here are kept until the exports exist; readRetouchedExports needs them to
  // know where to look.
  const auto retouched = paintRetouchStrokes(window, **page, safety, shoot);
  if (!retouched) return std::unexpected(retouched.error());
  const QString exports = QDir(folder).filePath(QStringLiteral("导出"));
  // mkpath also succeeds when the folder is already there.
  if (!QDir().mkpath(exports)) return std::unexpected(QStringLiteral("cannot create %1").arg(exports));
  auto jpegs = exportThroughDialog(window, **page, OgpExportFormat::jpg, exports, QStringLiteral("ogp_export_dialog"),
                                   safety, shoot);
  if (!jpegs) return std::unexpected(jpegs.error());
  // The empty shot name leaves out a second picture of the dialog. Both formats go to one folder,
  // which does not upset the file counts because they are taken by suffix.
  auto psds = exportThroughDialog(window, **page, OgpExportFormat::psd, exports, QString(), safety, shoot);
  if (!psds) return std::unexpected(psds.error());
  constexpr qsizetype kExportsMade = 2;  // the JPEG and the PSD export above, each revealing the folder
  // value(0) gives an empty string for an empty list, where first() would not allow one.
  if (auto kept = checkExportFolderKept(window, **page, exports, psds->value(0), kExportsMade, safety, shoot); !kept)
    return std::unexpected(kept.error());
  report.jpegs = *jpegs;
  report.psds = *psds;
  const auto read = readExportsWithPython(report.jpegs, report.psds, ogpGroupPhotoSize());
  if (!read) return std::unexpected(read.error());
  report.readers = *read;
  const auto retouchRead = readRetouchedExports(report.jpegs, report.psds, *retouched);
  if (!retouchRead) return std::unexpected(retouchRead.error());
  // Appended, so the report carries what both readers printed.
  report.readers += *retouchRead;
  if (auto baked = bakePhoto(window, **page, safety, shoot); !baked) return std::unexpected(baked.error());
  // A copy, taken while the page still stands: closing it destroys its controller, and the
  // project's id and name are needed to find the card again.
  const OgpProject project = (*page)->controller()->project();
  if (auto closed = closePage(window, **page, safety, shoot); !closed) return std::unexpected(closed.error());
  if (auto reopened = reopenForQuit(window, project, safety); !reopened) return std::unexpected(reopened.error());
  // Comes last because it quits the app; after it only the report, which is held by value, is
  // used.
  if (auto quit = quitDuringImport(window, folder, safety, shoot); !quit) return std::unexpected(quit.error());
  return report;
}
