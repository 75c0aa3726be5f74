/*
 * Runs three photo tools through the window as a user would, from the first model download to the
 * exported files, and checks what the screen and the disk show. captureSmScreens builds an SmRun,
 * whose run() writes the photos and then calls the steps in a fixed order, each starting from the
 * page and model files the one before left behind. Each step returns the first error it meets,
 * which ends the run. smModelHostArguments is for the model host and names the models whose
 * download must still be going on when a page is closed and opened again.
 */
#include "sm_shots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>


#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "event_loop_wait.h"
#include "feature_menu_input.h"
#include "desktop_drop.h"
#include "folder_chooser_input.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/model_download/model_download_dialog.h"
#include "page/component/model_download/model_download_progress_panel.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/component/model_download/model_import_box.h"
#include "page/component/model_download/single_model_readiness.h"
#include "page/eye_detection/eye_detection_page.h"
#include "page/eye_detection/eye_detection_run.h"
#include "page/face_restoration/face_restoration_page.h"
#include "page/face_restoration/face_restoration_preview_panel.h"
#include "page/face_restoration/face_restoration_run.h"
#include "page/home/app_menu_bar.h"
#include "page/super_resolution/super_resolution_page.h"
#include "page/super_resolution/super_resolution_run.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "sm_photos.h"
#include "user_input.h"
#include "utils/app_paths.h"

namespace {

using SmShoot = std::function<void(const QString& name, QWidget& window)>;

constexpr char kSlowSeconds[] = "3";
// The files fetched by the two downloads that downloadInBackground watches. The face parsing and
// eye models are not listed, as their steps only wait for the download to end.
const char* const kSlowModels[] = {"codeformer/codeformer.onnx", "real_esrgan/RealESRGAN_x2.onnx",
                                   "real_esrgan/RealESRGAN_x4.onnx"};
// Start-up models the run takes out of the data folder again, so that their tools must fetch them.
constexpr char kFaceParsingModel[] = "face_parsing/face_parser_fp16.onnx";
constexpr char kEyeModel[] = "eye_detection/eye_state_detection.qdq.U8S8.onnx";
// Not removed like the two above: it has to be absent from the start, which takeOutStartupCopies
// checks, and present after the first download.
constexpr char kCodeFormerModel[] = "codeformer/codeformer.onnx";
// At the initial fidelity of 0.5 the generated restoration model answers zero, a mid grey, for the faces.
const QColor kRestoredGrey(127, 127, 127);
// Accepts 103 to 151 in each channel. The untouched photo has red 255 at a face centre, so a face
// that was not restored fails.
constexpr int kGreyTolerance = 24;
// Turns the 320 × 240 photos into copies of 1280 × 960.
constexpr int kEnlargeScale = 4;


// The task itself returns nothing, so the path comes out through `folder`, which counts only once
// the task is reported as ended.
std::expected<QString, QString> downloadedModelsDir(std::chrono::milliseconds safety) {
  QString folder;
  const auto read = runTaskToEnd([&]() -> QCoro::Task<> { folder = co_await AppPaths::getDownloadedModelsDir(); }, safety,
                                 QStringLiteral("the downloaded model folder"));
  if (!read) return std::unexpected(read.error());
  return folder;
}

// Each channel is held to the tolerance by itself, limits included; differences do not add up
// across channels.
bool near(QColor seen, QColor wanted, int tolerance) {
  return std::abs(seen.red() - wanted.red()) <= tolerance && std::abs(seen.green() - wanted.green()) <= tolerance &&
         std::abs(seen.blue() - wanted.blue()) <= tolerance;
}

// Carries what the steps share: the window, the time limit, the photo folders and the model
// folder. Pages are not kept, since they are closed and opened again during the run. The window
// and `shoot` are held by reference and must outlive the object.
class SmRun {
 public:
  SmRun(QWidget& window, std::chrono::milliseconds safety, const SmShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  std::expected<void, QString> takeOutStartupCopies();
  std::expected<void, QString> shotWhenSettled(const QString& name);
  // The shot, then the tool's close button clicked until `gone` tells it has gone.
  std::expected<void, QString> shotThenClose(const QString& name, QPushButton& close, const std::function<bool()>& gone);
  // What a tool shows before its models are there.
  struct FirstUse {
    // Also heads the error messages of this check.
    QString shot;
    QString message;  // its first-use message
    // A function, so that the page is looked up when it is needed, after the download button has
    // appeared.
    std::function<QWidget*()> page;
    QString photos;  // dropped, and refused
    // Asked after the refusal and expected to be 0.
    std::function<int()> count;  // the photos the page lists
  };
  // The tool's item of the menu bar's 功能 menu picked, then its page once it has checked its models.
  std::expected<void, QString> openFromMenu(const QString& item, const std::function<const SingleModelReadiness*()>& readiness);
  // The first-use message and download button, a drop refused, the screen shot.
  std::expected<void, QString> expectFirstUse(const FirstUse& tool);
  std::expected<void, QString> expectDropRefused(QWidget& page, const QString& folder, const std::function<int()>& count);
  std::expected<void, QString> expectModelFile(const char* relativePath, bool present) const;
  // The prompt's button pressed; the progress panel while the key downloads, the page closed with `close`
  // and opened again with `open` meanwhile, showing the panel again; then the import box.
  std::expected<void, QString> downloadInBackground(const QString& prefix, const std::function<QPushButton*()>& close,
                                                    const std::function<std::expected<void, QString>()>& open);

  std::expected<void, QString> openFaceRestoration();
  std::expected<void, QString> faceRestorationReadiness();
  std::expected<void, QString> faceParsingOnItsOwnKey();
  std::expected<void, QString> faceRestorationPreview();
  std::expected<void, QString> faceRestorationExport();
  std::expected<void, QString> openSuperResolution();
  std::expected<void, QString> superResolutionReadiness();
  std::expected<void, QString> superResolutionRun();
  std::expected<void, QString> openEyeDetection();
  std::expected<void, QString> eyeDetectionReadiness();
  std::expected<void, QString> eyeDetectionRun();
  std::expected<void, QString> eyeDetectionExport();
  // The enlargement dialog opened over the closed-eye page and left open: the app goes with it open, and the
  // dialog's page releases its model while the engine is still there.
  std::expected<void, QString> leaveEnlargementOpen();

  // These three return null while their page is not shown. Steps call them each time instead of
  // keeping the pointer, which would be stale after a page was closed and opened again.
  FaceRestorationPage* faces() const { return shownWidget<FaceRestorationPage>(); }
  SuperResolutionPage* enlarge() const { return shownWidget<SuperResolutionPage>(); }
  EyeDetectionPage* eyes() const { return shownWidget<EyeDetectionPage>(); }

  QWidget& _window;
  std::chrono::milliseconds _safety;
  const SmShoot& _shoot;
  // Filled by run() before the first step.
  SmPhotos _photos;
  // Set by takeOutStartupCopies. expectModelFile builds its paths on it, so that step has to come
  // first.
  QString _models;
};

std::expected<void, QString> SmRun::shotWhenSettled(const QString& name) {
  // A shot of a screen still moving would differ from run to run, so the picture is taken only
  // after this wait succeeds.
  if (const auto still = waitForStillScreen(_window, _safety, name); !still) return still;
  _shoot(name, _window);
  return {};
}

// The page must still be open for the shot, so the click comes second. `gone` is polled
// afterwards, as the page need not have vanished when the click returns.
std::expected<void, QString> SmRun::shotThenClose(const QString& name, QPushButton& close, const std::function<bool()>& gone) {
  if (auto shot = shotWhenSettled(name); !shot) return shot;
  if (auto closed = clickAsUserWhenFree(close, _safety); !closed) return closed;
  return waitUntil(gone, _safety, QStringLiteral("closed after %1").arg(name));
}

std::expected<void, QString> SmRun::takeOutStartupCopies() {
  const auto models = downloadedModelsDir(_safety);
  if (!models) return std::unexpected(models.error());
  _models = *models;
  for (const char* relative : {kFaceParsingModel, kEyeModel}) {
    // Asks for the file first, so that a start-up copy that was not there is told apart from one
    // that could not be removed.
    if (auto there = expectModelFile(relative, true); !there) return there;
    if (!QFile::remove(QDir(_models).filePath(QString::fromLatin1(relative))))
      return std::unexpected(QStringLiteral("cannot take out %1").arg(QString::fromLatin1(relative)));
  }
  // With this file already there the face tool would have nothing to download, and the first-use
  // checks would fail later with a less telling message.
  return expectModelFile(kCodeFormerModel, false);
}

// Works in both directions: with `present` false a file that is there is the error. A folder of
// that name does not count as the file. A failure reads like "codeformer/codeformer.onnx is not in
// the data folder".
std::expected<void, QString> SmRun::expectModelFile(const char* relativePath, bool present) const {
  const bool there = QFileInfo(QDir(_models).filePath(QString::fromLatin1(relativePath))).isFile();
  if (there == present) return {};
  return std::unexpected(QStringLiteral("%1 is %2 the data folder").arg(QString::fromLatin1(relativePath),
                                                                          there ? QStringLiteral("in") : QStringLiteral("not in")));
}

std::expected<void, QString> SmRun::expectDropRefused(QWidget& page, const QString& folder,
                                                      const std::function<int()>& count) {
  auto* target = page.findChild<DesktopImageDropTarget*>();
  if (target == nullptr) return std::unexpected(QStringLiteral("the page takes no drops"));
  // The result is not looked at here: the refusal is read from the info bar, and the page's photo
  // count shows that nothing was taken.
  dropFolderOn(*target, folder);
  const auto refused = waitUntil([] { return shownInfoBar(QString::fromUtf8(SingleModelReadiness::kImportRefused)) != nullptr; },
                                 _safety, QStringLiteral("the refusal of a drop before the download"));
  if (!refused) return refused;
  if (count() != 0) return std::unexpected(QStringLiteral("the page took %1 photos before its models").arg(count()));
  return {};
}

// Proves that a download outlives the page that started it. `close` and `open` are functions
// because the page closed is not the one opened later. Shots are named after `prefix`, so with
// "sm_fr" they are "sm_fr_downloading" and "sm_fr_reopened_downloading". It needs the prompt on
// screen at the start and ends with the import box.
std::expected<void, QString> SmRun::downloadInBackground(const QString& prefix, const std::function<QPushButton*()>& close,
                                                         const std::function<std::expected<void, QString>()>& open) {
  auto* prompt = shownWidget<ModelDownloadPrompt>();
  if (prompt == nullptr) return std::unexpected(QStringLiteral("%1: no download prompt").arg(prefix));
  if (auto pressed = clickAsUserWhenFree(*prompt->downloadButton(), _safety); !pressed) return pressed;
  // A panel that is visible but shows no progress yet does not count.
  const auto panel = [] {
    auto* shown = shownWidget<ModelDownloadProgressPanel>();
    return shown != nullptr && shown->showsProgress();
  };
  if (auto going = waitUntil(panel, _safety, QStringLiteral("%1: the download's progress").arg(prefix)); !going) return going;
  // The progress moves on while the download runs, so the windows settle but the screen is never still.
  if (auto settled = waitForSettledWindows(_safety, prefix + QStringLiteral("_downloading")); !settled) return settled;
  _shoot(prefix + QStringLiteral("_downloading"), _window);
  if (auto closed = clickAsUserWhenFree(*close(), _safety); !closed) return closed;
  // The page has to be gone before it is opened again; otherwise the old panel could be taken for
  // that of the reopened page.
  if (auto gone = waitUntil([] { return shownWidget<ModelDownloadProgressPanel>() == nullptr; }, _safety,
                            QStringLiteral("%1: the page closed").arg(prefix));
      !gone)
    return gone;
  if (auto opened = open(); !opened) return opened;
  // Ends on either outcome. If the download was over too soon, the import box stops the wait and
  // the check below names the reason, instead of the whole time limit running out.
  if (auto again = waitUntil([&] { return panel() || shownWidget<ModelImportBox>() != nullptr; }, _safety,
                             QStringLiteral("%1: the reopened page").arg(prefix));
      !again)
    return again;
  if (!panel()) return std::unexpected(QStringLiteral("%1: the reopened page shows no download in progress").arg(prefix));
  // The panel follows the download in place: the same one all along, never built again between two steps.
  const QPointer<ModelDownloadProgressPanel> following = shownWidget<ModelDownloadProgressPanel>();
  if (auto shot = shotWhenSettled(prefix + QStringLiteral("_reopened_downloading")); !shot) return shot;
  // Compared only while a panel still shows progress, since the download may have ended during the
  // shot. The QPointer turns null if the first panel was destroyed, so a rebuilt one cannot pass
  // for it.
  if (panel() && shownWidget<ModelDownloadProgressPanel>() != following.data())
    return std::unexpected(QStringLiteral("%1: the progress panel was built again while the download went on").arg(prefix));
  // Waits for both, the box shown and the panel gone, so that the next step does not start during
  // the change-over.
  return waitUntil([] { return shownWidget<ModelImportBox>() != nullptr && shownWidget<ModelDownloadProgressPanel>() == nullptr; },
                   _safety, QStringLiteral("%1: the import box after the download").arg(prefix));
}

std::expected<void, QString> SmRun::openFromMenu(const QString& item, const std::function<const SingleModelReadiness*()>& readiness) {
  if (auto picked = pickFeatureMenuItem(_window, item, _safety); !picked) return picked;
  // `readiness` is called at each poll and returns null until the page is shown. A page still
  // checking its models may yet change what it displays, so the wait goes on until that is over.
  return waitUntil([&] { return readiness() != nullptr && !readiness()->checking(); }, _safety,
                   QStringLiteral("%1 after its model check").arg(item));
}

// Expects the tool open with its models missing. The button is waited for and the message is then
// read at once, as both belong to the same prompt. The drop comes before the shot, so the picture
// is taken after the refusal.
std::expected<void, QString> SmRun::expectFirstUse(const FirstUse& tool) {
  if (auto offered = waitUntil([] { return shownButton(QStringLiteral("下载模型")) != nullptr; }, _safety,
                               QStringLiteral("%1: the first-use download").arg(tool.shot));
      !offered)
    return offered;
  if (shownLabel(tool.message) == nullptr) return std::unexpected(QStringLiteral("%1: no \"%2\"").arg(tool.shot, tool.message));
  if (auto refused = expectDropRefused(*tool.page(), tool.photos, tool.count); !refused) return refused;
  return shotWhenSettled(tool.shot);
}

std::expected<void, QString> SmRun::openFaceRestoration() {
  return openFromMenu(QStringLiteral("人脸超清…"), [this] { return faces() ? &faces()->readiness() : nullptr; });
}

// Goes from missing model to import box. The page is closed and opened again on the way, which is
// why faces() is asked anew inside each lambda.
std::expected<void, QString> SmRun::faceRestorationReadiness() {
  if (auto opened = openFaceRestoration(); !opened) return opened;
  if (auto offered = expectFirstUse({QStringLiteral("sm_fr_download_prompt"), QStringLiteral("首次使用人脸超清需下载模型文件"),
                                     [this] { return static_cast<QWidget*>(faces()); }, _photos.faces,
                                     [this] { return int(faces()->photos().size()); }});
      !offered)
    return offered;
  if (auto done = downloadInBackground(QStringLiteral("sm_fr"), [this] { return faces()->closeButton(); },
                                       [this] { return openFaceRestoration(); });
      !done)
    return done;
  // The import box alone shows only that the page believes its model is there; this looks at the
  // disk.
  if (auto fetched = expectModelFile(kCodeFormerModel, true); !fetched) return fetched;
  // The face parsing model is not part of this download while pasting by face shape is off.
  if (auto left = expectModelFile(kFaceParsingModel, false); !left) return left;
  if (shownLabel(QStringLiteral("点击导入需要超清的照片（jpg,png）")) == nullptr)
    return std::unexpected(QStringLiteral("the import box has no hint"));
  return shotWhenSettled(QStringLiteral("sm_fr_import_box"));
}

// Turning on pasting by face shape adds a second model to what the tool needs, and that one is
// fetched by itself. The step begins and ends at the import box with the option off, as
// faceRestorationPreview drops its photos there.
std::expected<void, QString> SmRun::faceParsingOnItsOwnKey() {
  QCheckBox* paste = faces()->pasteByShapeBox();
  // Clicks the indicator instead of the middle of the widget, which may lie beside the box and its
  // text when the widget is wide.
  if (auto on = clickAsUser(*paste, checkBoxIndicatorCentre(*paste)); !on) return on;
  if (auto asked = waitUntil([] { return shownWidget<ModelDownloadPrompt>() != nullptr; }, _safety,
                             QStringLiteral("a prompt for the face parsing model"));
      !asked)
    return asked;
  if (!faces()->options().pasteByFaceShape) return std::unexpected(QStringLiteral("pasting by face shape did not turn on"));
  if (auto shot = shotWhenSettled(QStringLiteral("sm_fr_face_parsing_prompt")); !shot) return shot;
  // The prompt is looked up again after the shot instead of keeping the pointer seen by the wait.
  if (auto pressed = clickAsUserWhenFree(*shownWidget<ModelDownloadPrompt>()->downloadButton(), _safety); !pressed)
    return pressed;
  if (auto ready = waitUntil([] { return shownWidget<ModelImportBox>() != nullptr; }, _safety,
                             QStringLiteral("the import box after the face parsing download"));
      !ready)
    return ready;
  if (auto fetched = expectModelFile(kFaceParsingModel, true); !fetched) return fetched;
  // Back to pasting the whole box: the models stay complete.
  if (auto off = clickAsUser(*paste, checkBoxIndicatorCentre(*paste)); !off) return off;
  // The import box may be visible before the click has taken effect, so the option and the model
  // check are asked for as well.
  return waitUntil(
      [this] {
        return !faces()->options().pasteByFaceShape && !faces()->readiness().checking() &&
               shownWidget<ModelImportBox>() != nullptr;
      },
      _safety, QStringLiteral("the import box with pasting by face shape off"));
}

std::expected<void, QString> SmRun::faceRestorationPreview() {
  auto* target = faces()->findChild<DesktopImageDropTarget*>();
  if (target == nullptr || !dropFolderOn(*target, _photos.faces)) return std::unexpected(QStringLiteral("the page refused the photos"));
  // The photos are listed, the preview image is there and no longer loading, the viewport has a
  // transform and the loading box is hidden. The transform is needed below: faceOnScreen reads it
  // without asking again.
  const auto settled = [this] {
    FaceRestorationPage* page = faces();
    return page != nullptr && int(page->photos().size()) == kSmFacePhotoCount && page->preview().image().has_value() &&
           !page->preview().loading() && page->previewPanel()->viewport()->transform().has_value() &&
           !page->previewPanel()->loadingBox()->isVisible();
  };
  if (auto shown = waitUntil(settled, _safety, QStringLiteral("the restored preview of the first photo")); !shown) return shown;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the restored preview")); !still)
    return std::unexpected(still.error());
  ZoomableViewport* viewport = faces()->previewPanel()->viewport();
  // Takes a point of the photo to the viewport, then adds the viewport's place in the window's
  // shot. If the face maps to (100, 80) and the viewport lies at (200, 150), the sample covers 298
  // to 302 across and 228 to 232 down. The mean of 25 pixels evens out small scaling differences.
  const auto faceOnScreen = [&](QPoint face) {
    QRect sample(0, 0, 5, 5);
    sample.moveCenter(viewport->transform()->toViewport(QPointF(face)).toPoint() + frameInShot(_window, *viewport).topLeft());
    return sample;
  };
  for (const QPoint face : kSmFaces) {
    const QColor seen = meanColour(screenShotOf(_window), faceOnScreen(face));
    if (!near(seen, kRestoredGrey, kGreyTolerance))
      return std::unexpected(QStringLiteral("the restored face at %1,%2 shows %3").arg(face.x()).arg(face.y()).arg(seen.name()));
  }
  _shoot(QStringLiteral("sm_fr_preview"), _window);
  // Held, the compare button shows the photo as it was, in the same place.
  std::optional<QColor> held;
  // Source view, still screen, sample and shot all happen inside the callback, as the original is
  // shown only while the button is held.
  auto compared = holdAsUser(*faces()->previewPanel()->compareButton(), [&] {
    if (waitUntil([this] { return faces()->previewPanel()->compareButton()->showsSource(); }, _safety, QString()) &&
        waitForStillScreen(_window, _safety, QStringLiteral("the source while held"))) {
      held = meanColour(screenShotOf(_window), faceOnScreen(kSmFaces[0]));
      _shoot(QStringLiteral("sm_fr_compare_held"), _window);
    }
  });
  if (!compared) return compared;
  // The original has red 255 and green 120 at this face and passes; the restored grey of 127 fails
  // on red.
  if (!held || held->red() < 200 || held->green() > 150)
    return std::unexpected(QStringLiteral("the held compare button shows %1 at the face").arg(held ? held->name() : QStringLiteral("nothing")));
  return {};
}

// Checks the export three ways: pixels and size as Qt reads them, then the size as Pillow does.
// The button's text is part of it, reading 导出 before the first export and 重新导出 afterwards.
std::expected<void, QString> SmRun::faceRestorationExport() {
  if (faces()->exportButton()->text() != QStringLiteral("导出"))
    return std::unexpected(QStringLiteral("the export button reads %1").arg(faces()->exportButton()->text()));
  if (auto pressed = clickAsUserWhenFree(*faces()->exportButton(), _safety); !pressed) return pressed;
  if (auto chose = chooseFolderInOpenChooser(_photos.results, _safety); !chose) return chose;
  if (auto done = waitUntil([this] { return faces()->run().state() == FaceRestorationRunState::Finished; }, _safety,
                            QStringLiteral("the face restoration export"));
      !done)
    return done;
  QStringList written;
  for (int i = 1; i <= kSmFacePhotoCount; ++i)
    written << QDir(_photos.results).filePath(QStringLiteral("超清结果/客户_%1.png").arg(i));
  for (const QString& file : written) {
    const QImage copy(file);
    // A missing or unreadable file gives an empty image of 0 × 0, so it is caught here before any
    // pixel is read.
    if (copy.size() != kSmFacePhotoSize) return std::unexpected(QStringLiteral("%1 reads as %2 × %3").arg(file).arg(copy.width()).arg(copy.height()));
    for (const QPoint face : kSmFaces)
      if (!near(copy.pixelColor(face), kRestoredGrey, kGreyTolerance))
        return std::unexpected(QStringLiteral("%1 has %2 at a face").arg(file, copy.pixelColor(face).name()));
  }
  const auto sizes = smPillowSizes(written);
  if (!sizes) return std::unexpected(sizes.error());
  const QString size = QStringLiteral("%1 %2").arg(kSmFacePhotoSize.width()).arg(kSmFacePhotoSize.height());
  // Expects "1200 800" once per photo.
  if (*sizes != QStringList(kSmFacePhotoCount, size)) return std::unexpected(QStringLiteral("Pillow reads %1").arg(sizes->join(u',')));
  if (auto again = waitUntil([this] { return faces()->exportButton()->text() == QStringLiteral("重新导出"); }, _safety,
                             QStringLiteral("\"重新导出\" after the export"));
      !again)
    return again;
  // Closes the page so that the next tool starts from the bare window.
  return shotThenClose(QStringLiteral("sm_fr_exported"), *faces()->closeButton(), [this] { return faces() == nullptr; });
}

std::expected<void, QString> SmRun::openSuperResolution() {
  return openFromMenu(QStringLiteral("图像超分…"), [this] { return enlarge() ? &enlarge()->readiness() : nullptr; });
}

std::expected<void, QString> SmRun::superResolutionReadiness() {
  if (auto opened = openSuperResolution(); !opened) return opened;
  if (auto offered = expectFirstUse({QStringLiteral("sm_sr_download_prompt"), QStringLiteral("首次使用图像超分需下载模型文件"),
                                     [this] { return static_cast<QWidget*>(enlarge()); }, _photos.enlarge,
                                     [this] { return int(enlarge()->photos().size()); }});
      !offered)
    return offered;
  if (auto done = downloadInBackground(QStringLiteral("sm_sr"), [this] { return enlarge()->closeButton(); },
                                       [this] { return openSuperResolution(); });
      !done)
    return done;
  // One download brings the models of both scales, whichever is chosen later.
  for (const char* file : {"real_esrgan/RealESRGAN_x2.onnx", "real_esrgan/RealESRGAN_x4.onnx"})
    if (auto fetched = expectModelFile(file, true); !fetched) return fetched;
  // Leaves the dialog open at its import box, where superResolutionRun takes over.
  return shotWhenSettled(QStringLiteral("sm_sr_import_box"));
}

// Needs the dialog open with its models there. The order follows the dialog: photos, scale, result
// folder, start. Afterwards it checks the progress seen on the way, the summary and the files
// written.
std::expected<void, QString> SmRun::superResolutionRun() {
  auto* target = enlarge()->findChild<DesktopImageDropTarget*>();
  if (target == nullptr || !dropFolderOn(*target, _photos.enlarge)) return std::unexpected(QStringLiteral("the dialog refused the photos"));
  if (auto listed = waitUntil([this] { return int(enlarge()->photos().size()) == kSmEnlargePhotoCount; }, _safety,
                              QStringLiteral("%1 photos to enlarge").arg(kSmEnlargePhotoCount));
      !listed)
    return listed;
  QRadioButton* four = enlarge()->scaleButton(kEnlargeScale);
  if (auto chosen = clickAsUser(*four, radioButtonIndicatorCentre(*four)); !chosen) return chosen;
  if (enlarge()->scale() != kEnlargeScale) return std::unexpected(QStringLiteral("the scale stays %1").arg(enlarge()->scale()));
  if (auto pressed = clickAsUserWhenFree(*enlarge()->destinationButton(), _safety); !pressed) return pressed;
  if (auto chose = chooseFolderInOpenChooser(_photos.results, _safety); !chose) return chose;
  if (auto set = waitUntil([this] { return enlarge()->destination().has_value(); }, _safety, QStringLiteral("the result folder set"));
      !set)
    return set;
  // Taken before the start, with the photos listed and the scale and folder chosen.
  if (auto shot = shotWhenSettled(QStringLiteral("sm_sr_photos")); !shot) return shot;
  QStringList texts;
  bool barFell = false;
  int bar = 0;
  if (auto started = clickAsUserWhenFree(*enlarge()->startButton(), _safety); !started) return started;
  // The condition also records: at each poll it notes a text that differs from the last one and
  // whether the bar went back. It sees only what is shown at the moment of a poll, so a text that
  // came and went between two polls is not in the list.
  const auto finished = waitUntil(
      [&] {
        const QString text = enlarge()->progressLabel()->text();
        if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text)) texts << text;
        barFell = barFell || enlarge()->progressBar()->value() < bar;
        bar = enlarge()->progressBar()->value();
        return enlarge()->run().state() == SuperResolutionRunState::Finished;
      },
      _safety, QStringLiteral("the enlargement run"));
  if (!finished) return finished;
  // Each photo is named with its place in the run, in order, and the bar only rises.
  const auto seen = [&](const QString& place) {
    return std::ranges::find_if(texts, [&](const QString& text) { return text.contains(place); }) - texts.begin();
  };
  // The 3 stands for the number of photos and has to follow kSmEnlargePhotoCount.
  const auto first = seen(QStringLiteral("1/3"));
  const auto last = seen(QStringLiteral("3/3"));
  // With "1/3", "2/3" and "3/3" seen in turn, `first` is 0 and `last` is 2 of 3. Without "3/3",
  // `last` equals the size and fails; without "1/3", `first` equals the size and is not below
  // `last`.
  if (first >= last || last >= texts.size() || enlarge()->run().progressText() != QStringLiteral("处理完成") || barFell)
    return std::unexpected(QStringLiteral("the run showed %1").arg(texts.join(u',')));
  const QString summary = QStringLiteral("超分完成：成功处理 %1 张图片").arg(kSmEnlargePhotoCount);
  if (auto told = waitUntil([&] { return shownInfoBar(summary) != nullptr; }, _safety, summary); !told) return told;
  if (enlarge()->resultButton() == nullptr || !enlarge()->resultButton()->isVisible())
    return std::unexpected(QStringLiteral("no 查看结果 after the run"));
  QStringList written;
  for (int i = 0; i < kSmEnlargePhotoCount; ++i) {
    const QString file = QDir(_photos.results).filePath(QStringLiteral("超分结果/细节_%1.png").arg(i + 1));
    written << file;
    const QImage copy(file);
    // A quarter of the photo's size times the scale, (320, 240). The first block of the copy is
    // 640 × 480, so this is its centre, far from edges where scaling could blend two colours.
    const QPoint inFirstBlock(kSmEnlargePhotoSize.width() / 4 * kEnlargeScale, kSmEnlargePhotoSize.height() / 4 * kEnlargeScale);
    // Ties each copy to its own photo, as the first blocks of the three photos differ in hue. The
    // small tolerance leaves room for rounding.
    if (!near(copy.pixelColor(inFirstBlock), smEnlargeBlockColour(i, 0), 4))
      return std::unexpected(QStringLiteral("%1 shows %2 where its first block lies").arg(file, copy.pixelColor(inFirstBlock).name()));
  }
  const auto sizes = smPillowSizes(written);
  if (!sizes) return std::unexpected(sizes.error());
  const QString size = QStringLiteral("%1 %2").arg(kSmEnlargePhotoSize.width() * kEnlargeScale).arg(kSmEnlargePhotoSize.height() * kEnlargeScale);
  // Expects "1280 960" once per photo.
  if (*sizes != QStringList(kSmEnlargePhotoCount, size)) return std::unexpected(QStringLiteral("Pillow reads %1").arg(sizes->join(u',')));
  if (auto shot = shotWhenSettled(QStringLiteral("sm_sr_done")); !shot) return shot;
  // The other scale chosen after the run sets up the next one.
  QRadioButton* two = enlarge()->scaleButton(2);
  if (auto chosen = clickAsUser(*two, radioButtonIndicatorCentre(*two)); !chosen) return chosen;
  // The start button coming back matters as much as the scale: it shows that the dialog has left
  // its finished state.
  if (auto again = waitUntil([this] { return enlarge()->scale() == 2 && enlarge()->startButton()->isVisible(); }, _safety,
                             QStringLiteral("the start button back for a run at twice the size"));
      !again)
    return again;
  return shotThenClose(QStringLiteral("sm_sr_next_run"), *enlarge()->closeButton(), [this] { return enlarge() == nullptr; });
}

std::expected<void, QString> SmRun::openEyeDetection() {
  return openFromMenu(QStringLiteral("闭眼检测…"), [this] { return eyes() ? &eyes()->readiness() : nullptr; });
}

// Unlike the other two tools, this one downloads in a dialog of its own, so the step follows that
// dialog to its success and closes it by its button instead of using downloadInBackground.
std::expected<void, QString> SmRun::eyeDetectionReadiness() {
  if (auto opened = openEyeDetection(); !opened) return opened;
  if (auto offered = expectFirstUse({QStringLiteral("sm_eye_download_prompt"), QStringLiteral("首次使用闭眼检测需下载模型文件"),
                                     [this] { return static_cast<QWidget*>(eyes()); }, _photos.eyes,
                                     [this] { return int(eyes()->photos().size()); }});
      !offered)
    return offered;
  if (auto pressed = clickAsUserWhenFree(*shownButton(QStringLiteral("下载模型")), _safety); !pressed) return pressed;
  const auto succeeded = [] {
    auto* dialog = shownWidget<ModelDownloadDialog>();
    return dialog != nullptr && dialog->state() == ModelDownloadDialog::State::Succeeded;
  };
  if (auto done = waitUntil(succeeded, _safety, QStringLiteral("the modal download")); !done) return done;
  if (auto shot = shotWhenSettled(QStringLiteral("sm_eye_download_dialog")); !shot) return shot;
  if (auto fetched = expectModelFile(kEyeModel, true); !fetched) return fetched;
  if (auto closed = clickAsUserWhenFree(*shownWidget<ModelDownloadDialog>()->button(), _safety); !closed) return closed;
  // The dialog must be gone as well, as the next step drops photos on the page behind it.
  return waitUntil([] { return shownWidget<ModelDownloadDialog>() == nullptr && shownWidget<ModelImportBox>() != nullptr; },
                   _safety, QStringLiteral("the closed-eye import box"));
}

std::expected<void, QString> SmRun::eyeDetectionRun() {
  auto* target = eyes()->findChild<DesktopImageDropTarget*>();
  if (target == nullptr || !dropFolderOn(*target, _photos.eyes)) return std::unexpected(QStringLiteral("the page refused the photos"));
  const int total = kSmClosedEyePhotos + kSmOpenEyePhotos;
  if (auto listed = waitUntil([&] { return int(eyes()->photos().size()) == total; }, _safety,
                              QStringLiteral("%1 photos to check").arg(total));
      !listed)
    return listed;
  if (auto started = clickAsUserWhenFree(*eyes()->startButton(), _safety); !started) return started;
  // Waits for the page's own phase, since the counts read below are complete only when the check
  // has finished.
  if (auto done = waitUntil([this] { return eyes()->phase() == EyeDetectionPhase::Finished; }, _safety,
                            QStringLiteral("the closed-eye check"));
      !done)
    return done;
  // Expects 3 photos, 3 checked, 2 closed and 1 open. Only the start of the text is compared,
  // which allows a unit after the number.
  for (auto [label, wanted] : {std::pair{"照片总数", total}, std::pair{"已检测", total}, std::pair{"闭眼", kSmClosedEyePhotos},
                               std::pair{"正常", kSmOpenEyePhotos}}) {
    const QString text = eyes()->infoValue(QString::fromUtf8(label))->text();
    if (!text.startsWith(QString::number(wanted)))
      return std::unexpected(QStringLiteral("%1 reads %2, not %3").arg(QString::fromUtf8(label), text).arg(wanted));
  }
  if (auto shot = shotWhenSettled(QStringLiteral("sm_eye_results")); !shot) return shot;
  QRadioButton* closedOnly = eyes()->filterButton(EyePhotoFilter::Closed);
  if (auto filtered = clickAsUser(*closedOnly, radioButtonIndicatorCentre(*closedOnly)); !filtered) return filtered;
  if (eyes()->filter() != EyePhotoFilter::Closed) return std::unexpected(QStringLiteral("the closed filter did not take"));
  // Leaves the closed filter on for the export step, which must still export the open-eyed photo.
  return shotWhenSettled(QStringLiteral("sm_eye_closed_only"));
}

namespace {

// The export holds the photo's bytes in a file of its own: writing into it in place leaves the photo as it was.
std::expected<void, QString> independentCopyOf(const QString& exported, const QString& source) {
  QFile original(source);
  QFile copy(exported);
  if (!original.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadWrite))
    return std::unexpected(QStringLiteral("the export or its photo cannot be opened"));
  // Kept as the reference for both comparisons: first with the export, then with the photo after
  // the export was written to.
  const QByteArray before = original.readAll();
  if (copy.readAll() != before) return std::unexpected(QStringLiteral("the export differs from its photo"));
  // Reading left the position at the end of the file. Writing there would only append, so it goes
  // back to overwrite the first bytes in place.
  copy.seek(0);
  copy.write("edited in place");
  // Brings the written bytes to the file before the photo is read again. If both names stood for
  // one file, the photo would now begin with the new words.
  copy.close();
  original.seek(0);
  if (original.readAll() != before)
    return std::unexpected(QStringLiteral("writing into the export changed the photo: the export is a link, not a copy"));
  return {};
}

}  // namespace

// Exports the photos that are not closed-eyed, here the single 睁眼_3.png. independentCopyOf writes
// into the export, so after it the file no longer equals its photo and only the folder's contents
// are checked.
std::expected<void, QString> SmRun::eyeDetectionExport() {
  if (auto pressed = clickAsUserWhenFree(*eyes()->exportFolderButton(), _safety); !pressed) return pressed;
  if (auto chose = chooseFolderInOpenChooser(_photos.results, _safety); !chose) return chose;
  const QString wanted = QStringLiteral("导出未闭眼照片 (%1 张)").arg(kSmOpenEyePhotos);
  // Waits for the button's text as well as the folder: it has to offer "(1 张)", the count of
  // open-eyed photos alone.
  if (auto ready = waitUntil([&] { return eyes()->exportDir().has_value() && eyes()->exportButton()->text() == wanted; }, _safety,
                             QStringLiteral("the export folder chosen"));
      !ready)
    return ready;
  const QString source = QDir(_photos.eyes).filePath(QStringLiteral("睁眼_3.png"));
  const QString copy = QDir(_photos.results).filePath(QStringLiteral("闭眼检测结果/睁眼_3.png"));
  if (auto pressed = clickAsUserWhenFree(*eyes()->exportButton(), _safety); !pressed) return pressed;
  if (auto made = waitUntil([&] { return QFileInfo::exists(copy); }, _safety, QStringLiteral("the exported open-eyed photo"));
      !made)
    return made;
  if (auto copied = independentCopyOf(copy, source); !copied) return copied;
  // An exact list, so a closed-eyed photo or a leftover file in the folder fails the step.
  const QStringList exported = QDir(QFileInfo(copy).path()).entryList(QDir::Files);
  if (exported != QStringList{QStringLiteral("睁眼_3.png")})
    return std::unexpected(QStringLiteral("the export folder holds %1").arg(exported.join(u',')));
  return shotWhenSettled(QStringLiteral("sm_eye_exported"));
}

// Reaches the import box without a prompt, because superResolutionReadiness already fetched the
// models. It must stay the last step, as it leaves the dialog open.
std::expected<void, QString> SmRun::leaveEnlargementOpen() {
  if (auto opened = openSuperResolution(); !opened) return opened;
  return waitUntil([] { return shownWidget<ModelImportBox>() != nullptr; }, _safety,
                   QStringLiteral("the enlargement dialog ready, its models there"));
}

std::expected<void, QString> SmRun::run(const QString& folder) {
  const auto photos = writeSmPhotos(folder);
  if (!photos) return std::unexpected(photos.error());
  _photos = *photos;
  // The order is part of the test. Model files are taken out before any tool opens, each tool
  // becomes ready before it runs, and each export follows the run it saves. A new step has to
  // leave the page that the next one expects.
  for (auto step : {&SmRun::takeOutStartupCopies, &SmRun::faceRestorationReadiness, &SmRun::faceParsingOnItsOwnKey,
                    &SmRun::faceRestorationPreview, &SmRun::faceRestorationExport, &SmRun::superResolutionReadiness,
                    &SmRun::superResolutionRun, &SmRun::eyeDetectionReadiness, &SmRun::eyeDetectionRun,
                    &SmRun::eyeDetectionExport, &SmRun::leaveEnlargementOpen}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  return {};
}

}  // namespace

// Gives "--slow-seconds 3" followed by one "--slow" and path for each of the three models. The
// host needs them on its command line, so they have to be fetched before it is started.
QStringList smModelHostArguments() {
  QStringList arguments{QStringLiteral("--slow-seconds"), QString::fromLatin1(kSlowSeconds)};
  for (const char* model : kSlowModels) arguments << QStringLiteral("--slow") << QString::fromLatin1(model);
  return arguments;
}

// The SmRun lives only for this call, so the references it keeps to the window and to `shoot` stay
// good. The photos and exports go under `folder`, while pictures leave through `shoot`.
std::expected<void, QString> captureSmScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot) {
  SmRun run(window, safety, shoot);
  return run.run(folder);
}
