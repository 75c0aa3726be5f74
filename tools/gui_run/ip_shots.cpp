/*
 * Takes the inpaint editor from a missing model to an exported photo, and checks each stage by
 * what can be observed from outside. Photos of one flat colour are written and dropped, so a red
 * or dark sample at the centre can only come from the mask or the repair. The steps are methods of
 * one run object, and each leaves the page in the state the next one starts from: model fetched,
 * one stroke pending, one repaired, a second repaired and undone, then the export. Evidence comes
 * from the page's state, from colours sampled in window screenshots, and from Pillow reading the
 * written file. The first error stops the run.
 */
#include "ip_shots.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

#include "desktop_opener.h"
#include "event_loop_wait.h"
#include "info_bar_seen.h"
#include "folder_chooser_input.h"
#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/page/ip_project_detail_page.h"
#include "inpaint/page/pane/ip_home_pane.h"
#include "page/component/common/info_bar.h"
#include "page/component/model_download/model_download_dialog.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "tool_pane_shots.h"
#include "user_input.h"
#include "utils/app_paths.h"

namespace {

using IpShoot = std::function<void(const QString& name, QWidget& window)>;

// The Chinese messages awaited in `downloadAndImport` spell this number out, so they have to
// change with it.
constexpr int kPhotoCount = 2;
constexpr QSize kPhotoSize(1200, 900);
// Chosen values matter to the checks: lightness is (200 + 160) / 2 = 180, far above `kDark`, and
// red exceeds green by only 20, less than the 30 the mask check asks for.
const QColor kSource(200, 180, 160);
constexpr int kStrokeHalf = 60;  // window pixels either side of the canvas centre
constexpr int kSecondStrokeBelow = 120;  // window pixels below the first stroke
// Highest HSL lightness, on a scale of 0 to 255, that still counts as blacked out.
constexpr int kDark = 40;
// Levels each channel may drift from `kSource`, since the colour goes through JPEG once when the
// photo is written and again when it is exported.
constexpr int kJpegTolerance = 12;
const QString kNotAPhoto = QStringLiteral("说明.jpg");  // a text file under a photo's name, dropped with the photos

std::expected<QString, QString> writePhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  for (int i = 1; i <= kPhotoCount; ++i) {
    QImage image(kPhotoSize, QImage::Format_RGB888);
    image.fill(kSource);
    const QString path = QDir(folder).filePath(QStringLiteral("外景_%1.jpg").arg(i));
    if (!image.save(path, "JPEG", 95)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  }
  QFile notes(QDir(folder).filePath(kNotAPhoto));
  // `write` returns -1 on failure. The file closes when `notes` goes out of scope on return, so
  // its text is on disk before the folder is dropped.
  if (!notes.open(QIODevice::WriteOnly) || notes.write("拍摄说明：外景两张\n") < 0)
    return std::unexpected(QStringLiteral("cannot write %1").arg(notes.fileName()));
  return folder;
}

// "R G B" of the file's centre pixel and of a corner pixel, as Pillow reads them, after its format and size.
std::expected<QStringList, QString> pillowPixels(const QString& path) {
  QProcess python;
  // The path travels as an argument of its own and is not pasted into the script, so Chinese
  // characters, spaces or quotes in it need no escaping.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nw, h = im.size\n"
                               "rgb = im.convert('RGB')\nprint(im.format, w, h, *rgb.getpixel((w // 2, h // 2)), "
                               "*rgb.getpixel((5, 5)))"),
                path});
  // Blocks for at most 30 seconds, and is false too when Python cannot be started; standard error
  // then goes into the message.
  if (!python.waitForFinished(30000) || python.exitCode() != 0)
    return std::unexpected(QStringLiteral("Pillow could not read %1: %2")
                               .arg(path, QString::fromUtf8(python.readAllStandardError())));
  // Gives nine fields for a readable image: format, width, height, three channels of the centre
  // and three of the corner. Trimming drops the newline that `print` adds.
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u' ');
}

// One pass through the editor. `run` calls the steps in order; apart from `downloadAndImport`,
// they use the page without a null test and so depend on the import having finished.
class IpRun {
 public:
  IpRun(QWidget& window, std::chrono::milliseconds safety, const IpShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  IpProjectDetailPage* page() const { return shownWidget<IpProjectDetailPage>(); }
  QColor shownAtCanvasCentre() const;
  // The dropped photos listed, the current one measured and on the canvas.
  bool imported() const;
  // The startup download fetched the inpaint model too; without it the editor is used as on a machine that
  // has not fetched it yet.
  std::expected<void, QString> removeDownloadedModel();

  std::expected<void, QString> downloadAndImport();
  std::expected<void, QString> paintStroke();
  std::expected<void, QString> repairOnEnter();
  std::expected<void, QString> undoASecondRepair();
  std::expected<void, QString> exportResult(const QString& folder);

  QWidget& _window;
  std::chrono::milliseconds _safety;
  const IpShoot& _shoot;
};

// Reads what the window really shows, not what the state claims, so call it only once the screen
// is still.
QColor IpRun::shownAtCanvasCentre() const {
  // The canvas's place within the window's screenshot, as the sample is taken from that picture
  // and not from the canvas itself.
  const QRect canvas = frameInShot(_window, *page()->canvas());
  // The mean of 5 × 5 pixels keeps a single stray pixel from deciding a check.
  QRect sample(0, 0, 5, 5);
  sample.moveCenter(canvas.center());
  return meanColour(screenShotOf(_window), sample);
}

// The count must match exactly: were the text file listed as a photo, there would be three images
// and the wait would run out. The null test comes first because the rest goes through the page.
bool IpRun::imported() const {
  return page() != nullptr && std::ssize(page()->state().images()) == kPhotoCount && page()->state().current() != nullptr &&
         page()->state().current()->width > 0 && page()->canvas()->isVisible();
}

std::expected<void, QString> IpRun::removeDownloadedModel() {
  QString models;
  const auto read = runTaskToEnd(
      [&]() -> QCoro::Task<> { models = co_await AppPaths::getDownloadedModelsDir(); }, _safety,
      QStringLiteral("the downloaded models folder"));
  // Going on with `models` still empty would make the path below relative to the working
  // directory, and the removal would hit whatever is there.
  if (!read) return read;
  QDir lama(QDir(models).filePath(QStringLiteral("lama")));
  // A missing folder is already the wanted state; only a removal that fails is an error.
  if (lama.exists() && !lama.removeRecursively())
    return std::unexpected(QStringLiteral("cannot remove %1").arg(lama.path()));
  return {};
}

std::expected<void, QString> IpRun::downloadAndImport() {
  const auto offered = waitUntil([] { return shownButton(QStringLiteral("下载模型")) != nullptr; }, _safety,
                                 QStringLiteral("the inpaint model's download prompt"));
  if (!offered) return offered;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("ip_download_prompt")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("ip_download_prompt"), _window);
  if (auto pressed = clickAsUserWhenFree(*shownButton(QStringLiteral("下载模型")), _safety); !pressed) return pressed;
  // The dialog may not be up yet when the first checks run, hence the null test. Waiting for
  // `Succeeded` also means that the button clicked next belongs to a finished download.
  const auto fetched = waitUntil(
      [] {
        auto* dialog = shownWidget<ModelDownloadDialog>();
        return dialog != nullptr && dialog->state() == ModelDownloadDialog::State::Succeeded;
      },
      _safety, QStringLiteral("the model downloaded through the dialog"));
  if (!fetched) return fetched;
  if (auto closed = clickAsUserWhenFree(*shownWidget<ModelDownloadDialog>()->button(), _safety); !closed) return closed;
  // No second drop is made: the photos dropped before the download must come in by themselves once
  // the dialog is closed.
  const auto done = waitUntil([&] { return imported(); }, _safety,
                              QStringLiteral("the %1 dropped photos imported").arg(kPhotoCount));
  if (!done) return done;
  // The text file is left out, and the user is told which file and why.
  const auto named = waitUntil(
      [] {
        // Two photos imported, one unreadable. The bar's content must begin with the file's name
        // and a full-width colon, and the bar must really be seen, not merely exist.
        const InfoBar* bar = shownInfoBar(QStringLiteral("成功导入2张照片，1 张无法读取，未导入"));
        return bar != nullptr && bar->content().startsWith(kNotAPhoto + QStringLiteral("：")) && infoBarSeen(*bar);
      },
      _safety, QStringLiteral("the warning naming %1").arg(kNotAPhoto));
  if (!named) return named;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("ip_editor_imported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("ip_editor_imported"), _window);
  return {};
}

std::expected<void, QString> IpRun::paintStroke() {
  IpMaskCanvas& canvas = *page()->canvas();
  const QPoint centre = canvas.rect().center();
  // Runs from 60 pixels left of the centre to 60 right of it, so that the spot sampled by
  // `shownAtCanvasCentre` lies on the stroke.
  if (auto drawn = dragAsUser(canvas, centre - QPoint(kStrokeHalf, 0), centre + QPoint(kStrokeHalf, 0), 12); !drawn)
    return drawn;
  const auto pending = waitUntil([&] { return page()->state().current()->strokes.size() == 1; }, _safety,
                                 QStringLiteral("the drawn stroke on the photo"));
  if (!pending) return pending;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the pending mask on the photo")); !still)
    return std::unexpected(still.error());
  const QColor seen = shownAtCanvasCentre();
  // The bare photo would fail here: red 200 is less than green 180 + 30 = 210. Only a tint that
  // widens the gap between red and green passes.
  if (seen.red() < seen.green() + 30)
    return std::unexpected(QStringLiteral("the pending mask shows %1, not red").arg(seen.name()));
  _shoot(QStringLiteral("ip_editor_pending"), _window);
  return {};
}

std::expected<void, QString> IpRun::repairOnEnter() {
  pressKeyAsUser(*page()->canvas(), Qt::Key_Return);
  // Not repairing is also true before the key has taken effect; `hasEdits` shows that a result has
  // arrived.
  const auto repaired = waitUntil(
      [&] { return !page()->state().isRepairing() && page()->state().current()->hasEdits; }, _safety,
      QStringLiteral("the photo repaired on Enter"));
  if (!repaired) return repaired;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the repaired photo")); !still)
    return std::unexpected(still.error());
  const QColor seen = shownAtCanvasCentre();
  // Unrepaired, the centre would have a lightness near 180; the painted pixels have to come out at
  // 40 or less.
  if (seen.lightness() > kDark)
    return std::unexpected(QStringLiteral("the repaired preview shows %1 where the mask was").arg(seen.name()));
  // Counts photos, not strokes: one of the two has been repaired.
  if (page()->repairedCount()->text() != QStringLiteral("已修复 1/%1").arg(kPhotoCount))
    return std::unexpected(QStringLiteral("the title bar reads %1").arg(page()->repairedCount()->text()));
  _shoot(QStringLiteral("ip_editor_repaired"), _window);
  return {};
}

// A second stroke repaired, then taken back with Ctrl+Z: the canvas goes on showing the first repair, which
// the title bar counts and the export writes.
std::expected<void, QString> IpRun::undoASecondRepair() {
  IpMaskCanvas& canvas = *page()->canvas();
  // Same length as the first stroke but 120 pixels lower, so the centre sample goes on judging the
  // first repair.
  const QPoint below = canvas.rect().center() + QPoint(0, kSecondStrokeBelow);
  if (auto drawn = dragAsUser(canvas, below - QPoint(kStrokeHalf, 0), below + QPoint(kStrokeHalf, 0), 12); !drawn)
    return drawn;
  pressKeyAsUser(canvas, Qt::Key_Return);
  // `hasEdits` has been true since the first repair and would end this wait at once; the count of
  // confirmed strokes reaches 2 only with the second.
  const auto repaired = waitUntil(
      [&] { return !page()->state().isRepairing() && page()->state().current()->confirmedStrokeCount == 2; }, _safety,
      QStringLiteral("the second stroke repaired on Enter"));
  if (!repaired) return repaired;
  pressKeyAsUser(canvas, Qt::Key_Z, Qt::ControlModifier);
  // The stroke count alone does not show that the first repair is back on the canvas, so the wait
  // also asks for an idle page and a repaired preview.
  const auto undone = waitUntil(
      [&] {
        return page()->state().current()->strokes.size() == 1 && !page()->state().isRepairing() &&
               page()->state().repairedPreview().has_value();
      },
      _safety, QStringLiteral("the first repair on the canvas after Ctrl+Z"));
  if (!undone) return undone;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the repair after the undo")); !still)
    return std::unexpected(still.error());
  // An undo that took back both repairs would show the source colour here, with a lightness near
  // 180 instead of at most 40.
  const QColor seen = shownAtCanvasCentre();
  if (seen.lightness() > kDark)
    return std::unexpected(QStringLiteral("after Ctrl+Z the canvas shows %1 where the first repair was").arg(seen.name()));
  if (page()->repairedCount()->text() != QStringLiteral("已修复 1/%1").arg(kPhotoCount))
    return std::unexpected(QStringLiteral("after Ctrl+Z the title bar reads %1").arg(page()->repairedCount()->text()));
  _shoot(QStringLiteral("ip_editor_undone"), _window);
  return {};
}

std::expected<void, QString> IpRun::exportResult(const QString& folder) {
  const QString out = QDir(folder).filePath(QStringLiteral("交付"));
  if (!QDir().mkpath(out)) return std::unexpected(QStringLiteral("cannot create %1").arg(out));
  const QString name = QFileInfo(page()->state().current()->path).fileName();
  // The export keeps the photo's own file name inside a subfolder of the chosen one, for example
  // 交付/修复结果/外景_1.jpg. The path is worked out first, so the wait below knows which file to look
  // for.
  const QString written = QDir(out).filePath(QStringLiteral("修复结果/") + name);
  if (auto pressed = clickAsUserWhenFree(*page()->exportButton(), _safety); !pressed) return pressed;
  if (auto chose = chooseFolderInOpenChooser(out, _safety); !chose) return chose;
  // Both conditions are needed: the page is also idle before the export begins, and the file can
  // exist before it is complete.
  const auto exported = waitUntil([&] { return !page()->state().isExporting() && QFile::exists(written); }, _safety,
                                  QStringLiteral("the export of %1").arg(written));
  if (!exported) return exported;
  // The message and the opened folder are awaited together, in whichever order they come.
  // Comparing as `QDir` and not as text lets a trailing slash or another spelling of the same
  // folder match.
  const auto ended = waitUntil(
      [&] {
        const InfoBar* bar = shownInfoBar(QStringLiteral("保存完成：成功处理 1 张图片"));
        const QStringList opened = openedOnTheDesktop();
        return bar != nullptr && infoBarSeen(*bar) && std::ranges::any_of(opened, [&](const QString& path) {
                 return QDir(path) == QDir(QFileInfo(written).absolutePath());
               });
      },
      _safety, QStringLiteral("the export's closing message and its folder shown on the desktop"));
  // Lists the folders that were opened, which tells a missing message from a wrong or missing
  // folder.
  if (!ended) {
    return std::unexpected(QStringLiteral("%1; the desktop was asked to open: %2")
                               .arg(ended.error(), openedOnTheDesktop().join(QStringLiteral(", "))));
  }
  const auto read = pillowPixels(written);
  if (!read) return std::unexpected(read.error());
  const QStringList& fields = *read;
  // The number of fields is tested first, so that short output ends in an error and not in an
  // index past the list's end. A good file begins with "JPEG 1200 900".
  if (fields.size() != 9 || fields[0] != QStringLiteral("JPEG") ||
      fields[1].toInt() != kPhotoSize.width() || fields[2].toInt() != kPhotoSize.height())
    return std::unexpected(QStringLiteral("Pillow reads %1").arg(fields.join(u' ')));
  // Pixel (600, 450) of the photo. It lies under the first stroke because that stroke crossed the
  // canvas centre, which holds as long as the editor shows the photo centred.
  const QColor centre(fields[3].toInt(), fields[4].toInt(), fields[5].toInt());
  const QColor corner(fields[6].toInt(), fields[7].toInt(), fields[8].toInt());
  if (centre.lightness() > kDark)
    return std::unexpected(QStringLiteral("the exported photo is %1 where it was painted").arg(centre.name()));
  // With a tolerance of 12, a red of 188 to 212 passes against the source's 200, and 187 does not.
  // The corner pixel (5, 5) is far from the stroke, so it shows that the repair stayed local.
  const auto off = [](int a, int b) { return std::abs(a - b) > kJpegTolerance; };
  if (off(corner.red(), kSource.red()) || off(corner.green(), kSource.green()) || off(corner.blue(), kSource.blue()))
    return std::unexpected(QStringLiteral("the exported photo is %1 away from the stroke").arg(corner.name()));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("ip_exported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("ip_exported"), _window);
  return {};
}

std::expected<void, QString> IpRun::run(const QString& folder) {
  const auto photos = writePhotos(QDir(folder).filePath(QStringLiteral("外景修图")));
  if (!photos) return std::unexpected(photos.error());
  // Comes before the project is created, so that the editor opens without the model and offers the
  // download.
  if (auto removed = removeDownloadedModel(); !removed) return removed;
  const auto created = createProjectFromPaneDrop(_window, kIpPaneIndex, *photos, _safety, QStringLiteral("ip"), _shoot);
  if (!created) return created;
  // Steps without parameters share one loop; `exportResult` needs the folder and is called after
  // it. Reordering them breaks the stroke counts each one waits for.
  for (auto step : {&IpRun::downloadAndImport, &IpRun::paintStroke, &IpRun::repairOnEnter, &IpRun::undoASecondRepair}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  return exportResult(folder);
}

}  // namespace

// Returns only after the whole run has ended, so the references that the run object keeps to
// `window` and `shoot` stay valid throughout.
std::expected<void, QString> captureIpScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot) {
  IpRun run(window, safety, shoot);
  return run.run(folder);
}
