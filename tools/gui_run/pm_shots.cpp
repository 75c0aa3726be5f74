/*
 * Drives the portrait-matting screens as a user would, with clicks, a drag and a key press, and
 * checks what the window then shows and what the exports write. The run makes its own photos with
 * a white figure at a known place, so colours can be looked up at known points of the preview. Its
 * steps share one project and have a fixed order: each starts from the page the step before left,
 * and the background colour kept by one is compared against by later ones. Here a shot is taken
 * only once the screen is still, and the first error ends the run.
 */
#include "pm_shots.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "desktop_opener.h"
#include "event_loop_wait.h"
#include "folder_chooser_input.h"
#include "info_bar_seen.h"
#include "ogp_output_readers.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/reveal_or_say.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/project_card.h"
#include "page/component/project_card/project_list_pane.h"
#include "portrait_matting/controller/pm_batch_export.h"
#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/page/detail/pm_preview_panel.h"
#include "portrait_matting/page/detail/pm_project_detail_page.h"
#include "portrait_matting/page/id_photo_spec_picker_field.h"
#include "portrait_matting/page/pane/pm_home_pane.h"
#include "portrait_matting/page/pane/pm_project_card.h"
#include "portrait_matting/page/pm_background_swatch_grid.h"
#include "portrait_matting/page/pm_id_photo_crop_view.h"
#include "portrait_matting/page/pm_id_photo_layout_export_dialog.h"
#include "portrait_matting/page/pm_subject_overlay.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

// The card's cover shows its photos, none of them still decoding: the card is drawn with its look.
bool pmCardCoverShown(const ProjectCard& card) {
  // A card without a cover counts as not ready; without the test for empty, all_of would be true
  // for it.
  const auto covers = card.findChildren<ProjectMosaicCover*>();
  return !covers.isEmpty() && std::ranges::all_of(covers, [](const ProjectMosaicCover* cover) {
    // Starts from the look, so a cover that has no tiles still has to have been given one.
    bool decoded = cover->hasLook();
    for (int tile = 0; tile < cover->tileCount(); ++tile) decoded = decoded && !cover->tileAwaitsDecode(tile);
    return decoded;
  });
}

using PmShoot = std::function<void(const QString& name, QWidget& window)>;

// The number of photos written, and so the number the import must show and the export must
// produce.
constexpr int kPhotoCount = 3;
constexpr QSize kPhotoSize(1600, 1200);
// The contract model mattes by brightness: the white figure stays, the black field goes.
constexpr QRect kFigure(600, 200, 400, 1000);
// A solid background, so every pixel of the field shows the same colour.
constexpr int kBlueBackground = 2;
// The difference allowed in each colour channel: against 200, a reading from 188 to 212 passes.
constexpr int kColourTolerance = 12;
// Counted in widget pixels; the preview's scale turns it into content pixels.
constexpr int kDragPixels = 60;
// The overlay's label while the engine warms up, looked for during the whole import.
constexpr char16_t kWarmUpText[] = u"正在初始化抠图引擎";

// Fills the folder that is dropped on the pane and returns its path, or the text of the first
// failure.
std::expected<QString, QString> writePhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  for (int i = 1; i <= kPhotoCount; ++i) {
    QImage image(kPhotoSize, QImage::Format_RGB888);
    image.fill(Qt::black);
    // The painter is a temporary and ends with this statement, so the image is no longer being
    // painted on when it is saved. The figure covers x 600 to 999 and y 200 to 1199, down to the
    // photo's last row.
    QPainter(&image).fillRect(kFigure, Qt::white);
    const QString path = QDir(folder).filePath(QStringLiteral("证件照_%1.jpg").arg(i));
    if (!image.save(path, "JPEG", 95)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  }
  // A file that is no photo lies among them: the import must still come to exactly kPhotoCount
  // images.
  QFile notes(QDir(folder).filePath(QStringLiteral("客户要求.txt")));
  if (!notes.open(QIODevice::WriteOnly) || notes.write("蓝底，一寸") < 0)
    return std::unexpected(QStringLiteral("cannot write %1").arg(notes.fileName()));
  return folder;
}

// One pass through the screens. The window and the shoot callback are held by reference and must
// outlive it. The methods return an error text instead of throwing, and most of them need the
// project page to be open when they are called.
class PmRun {
 public:
  PmRun(QWidget& window, std::chrono::milliseconds safety, const PmShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  // Looked up at each use, as the page comes and goes during the run; null while none is shown.
  PmProjectDetailPage* page() const { return shownWidget<PmProjectDetailPage>(); }
  // The current photo matted and on show, on a colour composed for its current settings: nothing left to do.
  bool previewSettled() const;
  // A content point of the preview in the window's shot.
  std::optional<QPoint> inShot(QPointF contentPoint) const;
  std::expected<QColor, QString> shownAt(const QImage& shot, QPointF contentPoint) const;
  std::expected<void, QString> expectColourAt(const QImage& shot, QPointF contentPoint, QColor colour,
                                              const QString& what) const;

  std::expected<void, QString> downloadAndImport();
  std::expected<void, QString> pickBackground();
  std::expected<void, QString> dragFigure();
  std::expected<void, QString> cropToSpecification();
  std::expected<void, QString> exportPrintSheet(const QString& folder);
  std::expected<void, QString> exportPhotos(const QString& folder);
  std::expected<void, QString> reopenFromCache();

  QWidget& _window;
  std::chrono::milliseconds _safety;
  const PmShoot& _shoot;
  // Set by pickBackground from the preset; the drag, the crop and the reopened page are measured
  // against it, so that step must come first.
  QColor _background;
  double _figureShift = 0;  // content pixels the drag moved the figure to the right
};

// The condition nearly every wait here rests on. It is false without a page or a current photo, so
// code that follows it in an && chain may use both without a test of its own.
bool PmRun::previewSettled() const {
  PmProjectDetailPage* shown = page();
  if (shown == nullptr) return false;
  PmProjectDetailController& logic = shown->logic();
  const PmImage* current = logic.current();
  if (current == nullptr) return false;
  // On a colour the engine's composite of the current settings is drawn once it has answered.
  const PortraitMattingBackgroundPreset& background = pmBackgroundPresetAt(current->backgroundIndex);
  // A transparent background, or one without a colour, needs no composite; on any other the
  // preview is unfinished while the composite is null.
  const bool composed = background.transparent || !background.color || !logic.previews().compositeImage().isNull();
  // The id check keeps a preview left from another photo from passing for the current one. The
  // transform has to exist because inShot maps points through it, and the original must not be on
  // show because its colours would be compared instead.
  return !logic.loading() && composed && !logic.previews().generatingPreview() &&
         logic.previews().lastPreviewImageId() == current->id && !logic.previews().previewImage().isNull() &&
         shown->previewPanel()->viewport()->transform().has_value() && !shown->previewPanel()->showsOriginal();
}

// Maps in two stages: content to viewport by the zoom transform, then viewport to shot by the
// viewport's place in the window. A content point that lands on (50, 40) of a viewport at (300,
// 100) gives (350, 140). Empty when the viewport has no transform; the page must be open.
std::optional<QPoint> PmRun::inShot(QPointF contentPoint) const {
  ZoomableViewport* viewport = page()->previewPanel()->viewport();
  const auto transform = viewport->transform();
  if (!transform) return std::nullopt;
  return transform->toViewport(contentPoint).toPoint() + frameInShot(_window, *viewport).topLeft();
}

std::expected<QColor, QString> PmRun::shownAt(const QImage& shot, QPointF contentPoint) const {
  const auto at = inShot(contentPoint);
  if (!at) return std::unexpected(QStringLiteral("the preview shows no content"));
  // The mean over 5 × 5 pixels keeps one stray pixel from deciding. Around (350, 140) it takes x
  // 348 to 352 and y 138 to 142.
  QRect sample(0, 0, 5, 5);
  sample.moveCenter(*at);
  return meanColour(shot, sample);
}

std::expected<void, QString> PmRun::expectColourAt(const QImage& shot, QPointF contentPoint, QColor colour,
                                                   const QString& what) const {
  const auto seen = shownAt(shot, contentPoint);
  if (!seen) return std::unexpected(seen.error());
  // Each channel is held to the tolerance by itself, so a large error in one is not evened out by
  // the other two.
  const auto off = [&](int a, int b) { return std::abs(a - b) > kColourTolerance; };
  if (off(seen->red(), colour.red()) || off(seen->green(), colour.green()) || off(seen->blue(), colour.blue()))
    return std::unexpected(QStringLiteral("%1 shows %2, not %3").arg(what, seen->name(), colour.name()));
  return {};
}

// Expects the project to have been created already: the prompt it waits for has to come up without
// a click from here.
std::expected<void, QString> PmRun::downloadAndImport() {
  const auto offered = waitUntil([] { return shownWidget<ModelDownloadPrompt>() != nullptr; }, _safety,
                                 QStringLiteral("the matting model's download prompt"));
  if (!offered) return offered;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pm_download_prompt")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pm_download_prompt"), _window);
  if (auto pressed = clickAsUserWhenFree(*shownWidget<ModelDownloadPrompt>()->downloadButton(), _safety); !pressed)
    return pressed;
  bool warmUpShown = false;
  // One wait covers the download, the warm-up and the matting, as all of them follow from the
  // single click.
  const auto imported = waitUntil(
      [&] {
        // Remembered once seen, since the overlay is gone again by the time the photos are matted.
        warmUpShown = warmUpShown || shownLabel(QString::fromUtf16(kWarmUpText)) != nullptr;
        return page() != nullptr && std::ssize(page()->logic().images()) == kPhotoCount && previewSettled();
      },
      _safety, QStringLiteral("the model downloaded, the engine warm and %1 photos imported and matted").arg(kPhotoCount));
  if (!imported) return imported;
  if (!warmUpShown) return std::unexpected(QStringLiteral("the engine warmed up without its overlay"));
  // The label is read only after the wait, when all the images are in the controller's list.
  const QString count = page()->countLabel()->text();
  if (count != QStringLiteral("共 %1 张照片").arg(kPhotoCount))
    return std::unexpected(QStringLiteral("the page counts %1").arg(count));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pm_page_matted")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pm_page_matted"), _window);
  return {};
}

std::expected<void, QString> PmRun::pickBackground() {
  auto* grid = shownWidget<PmBackgroundSwatchGrid>();
  if (grid == nullptr) return std::unexpected(QStringLiteral("the page shows no backgrounds"));
  // The click goes to the middle of the swatch's cell, in the grid's own coordinates.
  if (auto picked = clickAsUser(*grid, grid->cellRect(kBlueBackground).center().toPoint()); !picked) return picked;
  // A settled preview alone could still be the one from before the click, so the photo's
  // background index is asked for as well.
  const auto applied = waitUntil(
      [&] { return previewSettled() && page()->logic().current()->backgroundIndex == kBlueBackground; }, _safety,
      QStringLiteral("background %1 on the preview").arg(kBlueBackground));
  if (!applied) return applied;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the blue background on the preview")); !still)
    return std::unexpected(still.error());
  // The preset at this index must have a colour: the optional is read without a test.
  _background = *pmBackgroundPresetAt(kBlueBackground).color;
  const QImage shot = screenShotOf(_window);
  // Halfway between the photo's left edge and the figure, at (300, 699), well away from the matted
  // edge.
  const QPointF field(kFigure.left() / 2.0, kFigure.center().y());
  if (auto outside = expectColourAt(shot, field, _background, QStringLiteral("the field beside the figure")); !outside)
    return outside;
  // The figure has to stay white: a background drawn over the whole photo would pass the check
  // before this one.
  if (auto inside = expectColourAt(shot, QPointF(kFigure.center()), Qt::white, QStringLiteral("the figure")); !inside)
    return inside;
  _shoot(QStringLiteral("pm_background_blue"), _window);
  return {};
}

// Selects the figure with a tap, drags it to the right and looks at both sides of it. It needs the
// coloured background, which tells the uncovered field from the white figure.
std::expected<void, QString> PmRun::dragFigure() {
  PmSubjectOverlay* overlay = page()->previewPanel()->subjectOverlay();
  const auto centre = inShot(QPointF(kFigure.center()));
  if (overlay == nullptr || !centre) return std::unexpected(QStringLiteral("the preview has no figure to take"));
  // From the shot's coordinates back to the overlay's, which the click and the drag are given in.
  const QPoint onFigure = *centre - frameInShot(_window, *overlay).topLeft();
  if (auto tapped = clickAsUser(*overlay, onFigure); !tapped) return tapped;
  // The drag waits for the selection, so that it takes hold of a figure already selected.
  const auto selected = waitUntil([&] { return page()->previewPanel()->subjectOverlay()->selected(); }, _safety,
                                  QStringLiteral("the figure selected by a tap"));
  if (!selected) return selected;
  // Fetched again because the event loop ran during the wait.
  overlay = page()->previewPanel()->subjectOverlay();
  if (auto dragged = dragAsUser(*overlay, onFigure, onFigure + QPoint(kDragPixels, 0), 10); !dragged) return dragged;
  // The offset must be above zero, as the preview from before the drag is settled too.
  const auto moved = waitUntil([&] { return previewSettled() && page()->logic().current()->subjectOffsetX > 0; },
                               _safety, QStringLiteral("the figure moved to the right"));
  if (!moved) return moved;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the moved figure on the preview")); !still)
    return std::unexpected(still.error());
  // At a scale of 0.5 the 60 pixels dragged are 120 in the content. The samples below then lie at
  // x 660 and 1059, each in the middle of the strip that changed, so a move slightly longer or
  // shorter still passes.
  _figureShift = kDragPixels / page()->previewPanel()->viewport()->transform()->scale;
  const QImage shot = screenShotOf(_window);
  // Where the figure's left edge was, the field now shows; beyond its right edge, the figure.
  const QPointF left(kFigure.left() + _figureShift / 2, kFigure.center().y());
  const QPointF right(kFigure.right() + _figureShift / 2, kFigure.center().y());
  if (auto uncovered = expectColourAt(shot, left, _background, QStringLiteral("the place the figure left")); !uncovered)
    return uncovered;
  if (auto covered = expectColourAt(shot, right, Qt::white, QStringLiteral("the place the figure took")); !covered)
    return covered;
  _shoot(QStringLiteral("pm_figure_dragged"), _window);
  return {};
}

// Turns the crop on and checks its proportions twice: in the content size the panel reports, and
// in the pixels drawn on screen.
std::expected<void, QString> PmRun::cropToSpecification() {
  auto* section = shownWidget<PmIdPhotoCropSection>();
  if (section == nullptr) return std::unexpected(QStringLiteral("the page shows no ID-photo crop"));
  // Aimed at the indicator, not at the middle of the whole check box.
  if (auto switched = clickAsUser(*section->checkBox(), checkBoxIndicatorCentre(*section->checkBox())); !switched)
    return switched;
  std::optional<IdPhotoSpec> spec;
  // The section is looked up at each check, and a missing picker just means not yet. The
  // specification is read anew each time, so the one kept is the choice that stood when the wait
  // ended.
  const auto cropped = waitUntil(
      [&] {
        auto* shown = shownWidget<PmIdPhotoCropSection>();
        if (shown == nullptr || shown->picker() == nullptr || !previewSettled()) return false;
        spec = shown->picker()->selectedSpec();
        return page()->logic().current()->idPhotoCropEnabled && spec.has_value() && spec->selectable();
      },
      _safety, QStringLiteral("the ID-photo crop on with a specification"));
  if (!cropped) return cropped;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the ID-photo crop on the preview")); !still)
    return std::unexpected(still.error());
  const QSizeF content = page()->previewPanel()->contentSize();
  // A specification of 300 × 400 pixels gives 0.75: content of 600 × 800 passes, 600 × 780 (0.769)
  // does not. The height is tested first, so nothing is divided by zero.
  const double expected = double(*spec->widthPx) / double(*spec->heightPx);
  if (content.height() <= 0 || std::abs(content.width() / content.height() - expected) > 0.01)
    return std::unexpected(QStringLiteral("the crop for %1 shows %2 × %3").arg(spec->name).arg(content.width()).arg(content.height()));
  // On screen: the background's extent along a column and a row near the crop's corner.
  const QImage shot = screenShotOf(_window);
  // Four per cent in from the corner the row and the column should meet background only, clear of
  // the figure, and so run the full width and height of the crop.
  const auto corner = inShot(QPointF(content.width() * 0.04, content.height() * 0.04));
  if (!corner) return std::unexpected(QStringLiteral("the cropped preview shows no content"));
  const QRect view = frameInShot(_window, *page()->previewPanel()->viewport());
  // The row spans the whole viewport; what lies outside the crop drops out because it does not
  // have the background's colour.
  const int wide = pixelsNear(shot, QRect(view.left(), corner->y(), view.width(), 1), _background, kColourTolerance);
  const int high = pixelsNear(shot, QRect(corner->x(), view.top(), 1, view.height()), _background, kColourTolerance);
  // Looser than the 0.01 above, as the drawn edges fall on whole pixels. No matching pixel in the
  // column is a failure of its own and would otherwise be a division by zero.
  if (high == 0 || std::abs(double(wide) / high - expected) > 0.03)
    return std::unexpected(QStringLiteral("the crop for %1 is drawn %2 × %3 pixels").arg(spec->name).arg(wide).arg(high));
  if (!page()->cropSection()->picker()->text().contains(spec->name))
    return std::unexpected(QStringLiteral("the picker reads %1").arg(page()->cropSection()->picker()->text()));
  _shoot(QStringLiteral("pm_id_photo_crop"), _window);
  return {};
}

// The cropped photo laid out on a print sheet and written into a folder the desktop's file manager refuses to
// show: the export's summary, then the warning that names the folder beside it, never over it. The dialog stays
// open after its export, and Escape closes it as any dialog.
std::expected<void, QString> PmRun::exportPrintSheet(const QString& folder) {
  // Asked for anew at each use, so a closed dialog reads as null and not as an old pointer.
  const auto dialog = [] { return shownWidget<PmIdPhotoLayoutExportDialog>(); };
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  if (auto opened = clickAsUserWhenFree(*page()->layoutExportButton(), _safety); !opened) return opened;
  // The confirm button is the sign that the dialog is ready to export; it may come up disabled.
  const auto ready = waitUntil([&] { return dialog() != nullptr && dialog()->confirmButton()->isEnabled(); }, _safety,
                               QStringLiteral("the print-sheet dialog with its tile"));
  if (!ready) return ready;
  if (auto confirmed = clickAsUserWhenFree(*dialog()->confirmButton(), _safety); !confirmed) return confirmed;
  if (auto chose = chooseFolderInOpenChooser(folder, _safety); !chose) return chose;
  // The export makes this folder inside the chosen one, and the warning is looked up by its path.
  const QDir sheets(QDir(folder).filePath(QStringLiteral("证件照拼版")));
  bool summarySeen = false;
  std::optional<QString> covered;
  const auto written = waitUntil(
      [&] {
        const InfoBar* summary = shownInfoBar(QStringLiteral("拼版导出完成"));
        const InfoBar* warning = shownInfoBar(filesLieInText(sheets.path()));
        // Remembered, so the wait can still succeed if the summary has gone before the warning is
        // fully seen.
        summarySeen = summarySeen || (summary != nullptr && infoBarSeen(*summary));
        // Looked at on each check while both bars are up, because an overlap may last only a
        // moment. The first one is kept.
        if (summary != nullptr && warning != nullptr && !covered &&
            frameInShot(_window, *summary).intersects(frameInShot(_window, *warning)))
          covered = QStringLiteral("the folder's warning lies over the export's summary");
        // Ends the wait at once; the overlap becomes the error after it.
        if (covered) return true;
        // The files alone are not enough: the button enabled again shows that the export is over,
        // and the dialog must still be there for Escape to close.
        return summarySeen && warning != nullptr && infoBarSeen(*warning) && !sheets.entryList(QDir::Files).isEmpty() &&
               dialog() != nullptr && dialog()->confirmButton()->isEnabled();
      },
      _safety, QStringLiteral("the print sheet written into %1, told over the dialog, and the folder's warning").arg(sheets.path()));
  if (!written) return written;
  if (covered) return std::unexpected(*covered);
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pm_layout_exported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pm_layout_exported"), _window);
  pressKeyAsUser(_window, Qt::Key_Escape);
  return waitUntil([&] { return dialog() == nullptr; }, _safety, QStringLiteral("the print-sheet dialog closed by Escape"));
}

// Every photo matted into a picked folder with 导出: the one cropped to the specification has its proportions and
// states the specification's print resolution as Pillow reads it; the others state none.
std::expected<void, QString> PmRun::exportPhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  // Both this and the script cut a name at its last dot, so 证件照_1.jpg and an exported 证件照_1.png
  // compare equal.
  const QString croppedBase = QFileInfo(page()->logic().current()->path).completeBaseName();
  const std::optional<IdPhotoSpec> spec = page()->cropSection()->picker()->selectedSpec();
  if (!spec || !spec->dpi) return std::unexpected(QStringLiteral("the specification states no print resolution"));
  if (auto pressed = clickAsUserWhenFree(*page()->exportButton(), _safety); !pressed) return pressed;
  if (auto chose = chooseFolderInOpenChooser(folder, _safety); !chose) return chose;
  const QDir results(QDir(folder).filePath(QStringLiteral("抠图结果")));
  // The exact count, the success bar and the end of the batch are all needed: the last file can be
  // listed while it is still being written.
  const auto written = waitUntil(
      [&] {
        return results.entryList(QDir::Files).size() == kPhotoCount && shownInfoBar(QStringLiteral("成功")) != nullptr &&
               page()->batchExport().state() != PmBatchExport::State::Running;
      },
      _safety, QStringLiteral("%1 matted photos in %2").arg(kPhotoCount).arg(results.path()));
  if (!written) return written;
  QStringList files;
  for (const QString& name : results.entryList(QDir::Files, QDir::Name)) files << results.filePath(name);
  // Prints one line to a file: base name, width, height and resolution. A 300 × 400 photo at 300
  // dpi reads "证件照_1 300 400 300,300", and one without a resolution ends in "none".
  constexpr char kResolutionScript[] =
      "import sys, os\nfrom PIL import Image\nfor p in sys.argv[1:]:\n    im = Image.open(p)\n"
      "    d = im.info.get('dpi')\n    print(os.path.splitext(os.path.basename(p))[0], im.size[0], im.size[1],"
      " '%d,%d' % (round(d[0]), round(d[1])) if d else 'none')";
  const auto read = runPythonReader(kResolutionScript, files, results.path());
  if (!read) return std::unexpected(read.error());
  const QStringList lines = read->split(u'\n', Qt::SkipEmptyParts);
  // One line for each file, and exactly one of them for the cropped photo; otherwise the loop
  // below could pass without ever checking the crop.
  if (lines.size() != files.size() || std::ranges::count_if(lines, [&](const QString& line) {
                                        return line.section(u' ', 0, 0) == croppedBase;
                                      }) != 1)
    return std::unexpected(QStringLiteral("Pillow reads %1 for %2").arg(lines.join(u'|'), files.join(u' ')));
  for (const QString& line : lines) {
    const QStringList fields = line.split(u' ');
    // The fields are split at spaces, so the file names must have none.
    if (fields.size() != 4) return std::unexpected(QStringLiteral("Pillow reads %1").arg(line));
    const bool cropped = fields[0] == croppedBase;
    // The same resolution is wanted on both axes.
    const QString wanted = cropped ? QStringLiteral("%1,%1").arg(*spec->dpi) : QStringLiteral("none");
    // A height that is zero or no number gives a proportion of 0, which fails for the cropped
    // photo.
    const double proportion = fields[2].toDouble() > 0 ? fields[1].toDouble() / fields[2].toDouble() : 0;
    const double specProportion = double(*spec->widthPx) / double(*spec->heightPx);
    if (fields[3] != wanted || (cropped && std::abs(proportion - specProportion) > 0.01))
      return std::unexpected(QStringLiteral("Pillow reads %1, not %2 %3").arg(line, cropped ? spec->name : QStringLiteral("uncropped"), wanted));
  }
  return {};
}

// Closes the page, opens the project again from its card, and expects the stored result to be
// shown without a new matting.
std::expected<void, QString> PmRun::reopenFromCache() {
  // Read while the page is still open; afterwards it is the only thing to tell the card by.
  const std::int64_t projectId = page()->logic().current()->projectId;
  if (auto closed = clickAsUserWhenFree(*page()->closeButton(), _safety); !closed) return closed;
  const auto back = waitUntil([&] { return page() == nullptr && shownProjectPane(_window) != nullptr; }, _safety,
                              QStringLiteral("the pane after the page closed"));
  if (!back) return back;
  ProjectCard* card = nullptr;
  const auto listed = waitUntil(
      [&] {
        // The cast passes over cards of other kinds of project, and hidden cards are left out, so
        // the click below goes to one on show.
        for (ProjectCard* candidate : shownProjectPane(_window)->findChildren<ProjectCard*>()) {
          const auto* data = dynamic_cast<const PmProjectCardData*>(&candidate->data());
          if (candidate->isVisible() && data != nullptr && data->project().id == projectId) card = candidate;
        }
        // Waiting for the cover as well keeps half-decoded tiles out of the shot.
        return card != nullptr && pmCardCoverShown(*card);
      },
      _safety, QStringLiteral("the project's card on the pane with its cover's photos"));
  if (!listed) return listed;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pm_pane_project")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pm_pane_project"), _window);
  if (auto opened = clickAsUserWhenFree(*card, _safety); !opened) return opened;
  bool matted = false;
  const auto shown = waitUntil(
      [&] {
        // Remembered over all checks: a preview being generated at any of them means the photo was
        // matted again, even if it is finished when the wait ends.
        matted = matted || (page() != nullptr && page()->logic().previews().generatingPreview());
        return previewSettled();
      },
      _safety, QStringLiteral("the reopened page's preview"));
  if (!shown) return shown;
  if (matted) return std::unexpected(QStringLiteral("the reopened page matted the photo again"));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the reopened page's preview")); !still)
    return std::unexpected(still.error());
  // The crop and the moved figure came back with the photo.
  const QImage shot = screenShotOf(_window);
  const QSizeF content = page()->previewPanel()->contentSize();
  // Near the left edge at half height, beside the figure. The background's colour there shows that
  // it was kept with the project.
  if (auto field = expectColourAt(shot, QPointF(content.width() * 0.04, content.height() * 0.5), _background,
                                  QStringLiteral("the reopened preview's field"));
      !field)
    return field;
  _shoot(QStringLiteral("pm_reopened"), _window);
  return {};
}

// Creates the project from a dropped folder, then takes the steps in the order they depend on: the
// background before the drag, the crop before both exports, and the reopening last because it
// closes the page.
std::expected<void, QString> PmRun::run(const QString& folder) {
  const auto photos = writePhotos(QDir(folder).filePath(QStringLiteral("客户A")));
  if (!photos) return std::unexpected(photos.error());
  const auto created = createProjectFromPaneDrop(_window, kPmPaneIndex, *photos, _safety, QStringLiteral("pm"), _shoot);
  if (!created) return created;
  // Stops at the first step that fails, as the later ones would start from a page in the wrong
  // state.
  for (auto step : {&PmRun::downloadAndImport, &PmRun::pickBackground, &PmRun::dragFigure,
                    &PmRun::cropToSpecification}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  // The mark in the name makes this the folder that is refused; the folder for the photo export
  // goes without it.
  const QString unshown = QStringLiteral("拼版交付-") + QLatin1String(kRefusedMark);
  if (auto exported = exportPrintSheet(QDir(folder).filePath(unshown)); !exported) return exported;
  if (auto exported = exportPhotos(QDir(folder).filePath(QStringLiteral("抠图交付"))); !exported) return exported;
  return reopenFromCache();
}

}  // namespace

std::expected<void, QString> capturePmScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot) {
  // Lives only for this call, so the references it keeps to the window and the callback stay
  // valid.
  PmRun run(window, safety, shoot);
  return run.run(folder);
}
