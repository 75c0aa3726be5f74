/*
 * Drives the project page's one-click and export dialogs with simulated user input and takes shots
 * between the steps. Both entry points work alike: click a widget once it is free, wait on the
 * event loop until the result shows, check it, then go on. The first step that fails hands its
 * message back and ends the sequence. Widgets can be destroyed while the loop runs, so several
 * waits hold them through QPointer. How a run or an export ended is read from the info bars, which
 * are looked up by their text.
 */
#include "ogp_result_shots.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

#include "chooser_language.h"
#include "event_loop_wait.h"
#include "folder_chooser_input.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/celebration/ogp_auto_best_merge_celebration.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/dialogs/ogp_export_dialog.h"
#include "optimal_group_photo/page/dialogs/ogp_one_click_dialog.h"
#include "page/component/common/info_bar.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// The celebration is shot once its flight is well under way, before the merged picture has grown.
constexpr double kCelebrationShotProgress = 0.35;
// exportThroughDialog waits for this bar to be absent before it starts and to be present after
// confirming. If the app's wording changed, the first wait would pass at once and the second would
// find nothing.
constexpr char16_t kExported[] = u"导出完成";
// Why a one-click run stops before merging anything.
constexpr char16_t kNoDefectOnBase[] = u"底图上未检测到闭眼、侧脸、歪头、仰头或低头的人脸";
constexpr char16_t kNoUsableFace[] = u"未检测到可用的人脸照片";
// Looked for while an export runs, so that a failure is reported with the bar's own content.
constexpr char16_t kExportFailed[] = u"导出失败";

// Lists the folder's own files, not those of its subfolders, in name order and as absolute paths.
// The suffix comes without its dot: "psd" becomes the filter "*.psd". A folder that does not exist
// gives an empty list.
QStringList filesBelow(const QString& folder, const QString& suffix) {
  QStringList files;
  for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Name))
    files.append(file.absoluteFilePath());
  return files;
}

// The folder chooser reads in Chinese throughout, down to each folder's type and date in its detail view.
std::expected<void, QString> checkChooserInChinese(std::chrono::milliseconds safety, const OgpShoot& shoot) {
  // The click that opens the chooser returns before the chooser need be on screen, so it is waited
  // for before it is dereferenced.
  const auto asked = waitUntil([] { return shownWidget<QFileDialog>() != nullptr; }, safety,
                               QStringLiteral("the folder chooser"));
  if (!asked) return asked;
  QFileDialog& chooser = *shownWidget<QFileDialog>();
  const auto english = englishInChooserDetailView(chooser, safety);
  // An error here means the view could not be examined; English found in it arrives as a non-empty
  // list and is judged below.
  if (!english) return std::unexpected(english.error());
  // Shot before the list is judged, so that a failing check still leaves a picture of the words it
  // names.
  shoot(QStringLiteral("ogp_folder_chooser"), chooser);
  if (!english->isEmpty())
    return std::unexpected(QStringLiteral("the folder chooser shows English: %1").arg(english->join(QStringLiteral(" / "))));
  return {};
}

// The export dialog's folder set through its chooser button and the system's chooser that it opens.
std::expected<void, QString> chooseFolder(OgpExportDialog& dialog, const QString& folder,
                                          std::chrono::milliseconds safety, const OgpShoot& shoot) {
  // Nothing to do when the dialog already holds the folder; the chooser is then not opened and its
  // language not checked. The folders are compared as QDir, so two spellings of one path, such as
  // with and without a trailing slash, count as equal.
  if (dialog.directory() && QDir(*dialog.directory()) == QDir(folder)) return {};
  if (auto clicked = clickAsUserWhenFree(*dialog.chooseDirectoryButton(), safety); !clicked) return clicked;
  // Has to come before the folder is chosen, as it needs the chooser still open.
  if (auto chinese = checkChooserInChinese(safety, shoot); !chinese) return chinese;
  if (auto chose = chooseFolderInOpenChooser(folder, safety); !chose) return chose;
  // The dialog may be destroyed while the loop runs. The wait therefore also ends when the guard
  // turns null, and the check after it tells that ending from a folder taken over.
  QPointer<OgpExportDialog> guarded = &dialog;
  const auto chosen = waitUntil(
      [&] { return !guarded || (guarded->directory() && QDir(*guarded->directory()) == QDir(folder)); }, safety,
      QStringLiteral("the chosen folder in the export dialog"));
  if (!chosen) return chosen;
  if (!guarded) return std::unexpected(QStringLiteral("the export dialog closed while the folder was chosen"));
  return {};
}

// The dialog's own choice of base unticked, so that the run keeps the photo shown: left to itself it would take
// the photo with the fewest defects.
std::expected<void, QString> takeCurrentPhotoAsBase(OgpOneClickDialog& dialog, const OgpProjectDetailPage& page,
                                                    std::chrono::milliseconds safety) {
  QCheckBox& automatic = *dialog.autoBaseCheck();
  // Clicked only when ticked: a click on an unticked box would turn the automatic choice on.
  if (automatic.isChecked()) {
    if (auto ticked = clickAsUserWhenFree(automatic, safety, checkBoxIndicatorCentre(automatic)); !ticked) return ticked;
  }
  // The check box alone proves little, so the dialog's options must agree with it: the automatic
  // base off, and the chosen base the very photo selected on the page. No selected photo counts as
  // a failure too.
  const std::optional<OgpImageModel> shown = page.controller()->selectedImage();
  if (automatic.isChecked() || dialog.options().autoBase || !shown || dialog.options().chosenBaseId != shown->id)
    return std::unexpected(QStringLiteral("unticking the automatic base did not choose the photo shown"));
  return {};
}

}  // namespace

std::expected<OgpOneClickOutcome, QString> runOneClick(QWidget& window, OgpProjectDetailPage& page,
                                                          std::chrono::milliseconds safety, const OgpShoot& shoot) {
  if (auto pressed = clickAsUserWhenFree(*page.topBar()->oneClickButton(), safety); !pressed)
    return std::unexpected(pressed.error());
  const auto opened = waitUntil([] { return shownWidget<OgpOneClickDialog>() != nullptr; }, safety,
                                QStringLiteral("the one-click dialog"));
  if (!opened) return std::unexpected(opened.error());
  if (auto based = takeCurrentPhotoAsBase(*shownWidget<OgpOneClickDialog>(), page, safety); !based)
    return std::unexpected(based.error());
  // Shot after the base is settled, so the picture shows the choice the run starts with.
  shoot(QStringLiteral("ogp_one_click_dialog"), window);
  if (auto started = clickAsUserWhenFree(*shownWidget<OgpOneClickDialog>()->startButton(), safety); !started)
    return std::unexpected(started.error());
  QPointer<OgpProjectDetailPage> guarded = &page;
  // Filled by the wait below when a bar tells that the run stopped; still empty afterwards, it
  // means the celebration was reached.
  std::optional<QString> stopped;
  const auto ended = waitUntil(
      [&] {
        // The bars are looked for on the same ticks as the celebration: a run that stops early
        // never starts one, and waiting for it alone would use up the whole time limit.
        for (const QString& reason : {QString::fromUtf16(kNoDefectOnBase), QString::fromUtf16(kNoUsableFace)}) {
          if (shownInfoBar(reason) != nullptr) stopped = reason;
        }
        const OgpAutoBestMergeCelebration* celebration = guarded ? guarded->celebration() : nullptr;
        // Being under way is asked for as well as the progress, so a celebration that has ended
        // does not count. At a progress of 0.2 the wait goes on, at 0.4 it ends.
        return stopped.has_value() ||
               (celebration != nullptr && celebration->isRunning() && celebration->progress() >= kCelebrationShotProgress);
      },
      safety, QStringLiteral("the celebration of the one-click run in flight"));
  if (!ended) return std::unexpected(ended.error());
  // A run that stops is an outcome, not an error: the caller gets the reason and no position.
  if (stopped) {
    shoot(QStringLiteral("ogp_one_click_stopped"), window);
    return OgpOneClickOutcome{stopped, std::nullopt};
  }
  const OgpAutoBestMergeCelebration& celebration = *guarded->celebration();
  // Without a target rectangle the middle of the celebration widget stands in.
  const QPoint centre = celebration.targetRect() ? celebration.targetRect()->center().toPoint() : celebration.rect().center();
  // Turned from screen coordinates into an offset from the window's frame: a centre at (500, 400)
  // with the frame at (100, 50) gives (400, 350). It is worked out now because the wait below ends
  // only when the page has no celebration left to ask.
  OgpOneClickOutcome outcome{std::nullopt, celebration.mapToGlobal(centre) - window.frameGeometry().topLeft()};
  shoot(QStringLiteral("ogp_celebration"), window);
  // Both signs must be gone, the celebration and the flying state. If the page itself goes, the
  // condition cannot become true and the wait fails.
  const auto over = waitUntil([&] { return guarded && guarded->celebration() == nullptr && !guarded->celebrationFlying(); },
                              safety, QStringLiteral("the celebration's end"));
  if (!over) return std::unexpected(over.error());
  return outcome;
}

std::expected<QStringList, QString> exportThroughDialog(QWidget& window, OgpProjectDetailPage& page,
                                                        OgpExportFormat format, const QString& folder,
                                                        const QString& shotName, std::chrono::milliseconds safety,
                                                        const OgpShoot& shoot) {
  // An earlier export's bar would be taken for this one's.
  const auto clear = waitUntil([] { return shownInfoBar(QString::fromUtf16(kExported)) == nullptr; }, safety,
                               QStringLiteral("the earlier export's bar to go"));
  if (!clear) return std::unexpected(clear.error());
  if (auto pressed = clickAsUserWhenFree(*page.topBar()->exportButton(), safety); !pressed)
    return std::unexpected(pressed.error());
  const auto opened = waitUntil([] { return shownWidget<OgpExportDialog>() != nullptr; }, safety,
                                QStringLiteral("the export dialog"));
  if (!opened) return std::unexpected(opened.error());
  OgpExportDialog& dialog = *shownWidget<OgpExportDialog>();
  if (auto chosen = chooseFolder(dialog, folder, safety, shoot); !chosen) return std::unexpected(chosen.error());
  // Each option shown chosen before the next click: the dialog lays itself out anew after a choice of format.
  for (QRadioButton* option : {dialog.formatButton(format), dialog.scopeButton(PrExportScope::all)}) {
    if (auto picked = clickAsUserWhenFree(*option, safety, radioButtonIndicatorCentre(*option)); !picked)
      return std::unexpected(picked.error());
    // The button may go while the dialog is laid out anew. The wait ends then too, and the
    // dialog's own choice, compared after the loop, decides whether the click counted.
    const QPointer<QRadioButton> clicked = option;
    const QString what = QStringLiteral("%1 shown chosen after a click").arg(option->text());
    const auto shown = waitUntil([&] { return !clicked || clicked->isChecked(); }, safety, what);
    if (!shown) return std::unexpected(shown.error());
  }
  // Checked buttons show only what the view displays; this reads the choice the dialog reports.
  if (dialog.choice().format != format || dialog.choice().scope != PrExportScope::all)
    return std::unexpected(QStringLiteral("the export dialog does not show the format and scope clicked"));
  if (!shotName.isEmpty()) shoot(shotName, window);
  // Read before the confirming click, after which the dialog may no longer exist. The files are
  // looked for in the folder the dialog names, which need not be the one passed in.
  const QString target = dialog.choice().targetFolder;
  if (auto confirmed = clickAsUserWhenFree(*dialog.confirmButton(), safety); !confirmed)
    return std::unexpected(confirmed.error());
  const auto ended = waitUntil(
      [] { return shownInfoBar(QString::fromUtf16(kExported)) != nullptr; }, safety, QStringLiteral("the export's end"),
      []() -> std::optional<QString> {
        // No failure bar gives nullopt, meaning there is nothing to report yet; otherwise the
        // bar's content becomes the error.
        const InfoBar* failed = shownInfoBar(QString::fromUtf16(kExportFailed));
        if (failed == nullptr) return std::nullopt;
        return QStringLiteral("the export failed: %1").arg(failed->content());
      });
  if (!ended) return std::unexpected(ended.error());
  // Formats other than PSD are looked up as "jpg".
  const QStringList files = filesBelow(target, format == OgpExportFormat::psd ? QStringLiteral("psd") : QStringLiteral("jpg"));
  // One file per photo is expected: five photos need exactly five files. The list holds whatever
  // has this suffix in the target folder, so files from an earlier export of the same format count
  // as well.
  if (std::ssize(files) != std::ssize(page.controller()->images()))
    return std::unexpected(QStringLiteral("the export wrote %1 files into %2 for %3 photos")
                               .arg(files.size())
                               .arg(target)
                               .arg(page.controller()->images().size()));
  return files;
}
