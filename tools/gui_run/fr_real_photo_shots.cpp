/*
 * Runs one pass of the face restoration page from end to end: it writes a degraded JPEG, opens the
 * page from the menu, gets the model in place, drops the folder, waits for the preview and
 * exports. The exported picture is read back and must have a higher PSNR inside the face rectangle
 * than the degraded one. The steps share _original and _degraded, which writeDegradedPortrait
 * fills, so that step has to come first. An error ends the pass at the step where it arose.
 */
#include "fr_real_photo_shots.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPushButton>

#include <cmath>

#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "feature_menu_input.h"
#include "folder_chooser_input.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/component/model_download/model_import_box.h"
#include "page/component/model_download/single_model_readiness.h"
#include "page/face_restoration/face_restoration_page.h"
#include "page/face_restoration/face_restoration_preview_panel.h"
#include "page/face_restoration/face_restoration_run.h"
#include "shown_widgets.h"
#include "still_screen.h"
#include "user_input.h"

namespace {

using FrShoot = std::function<void(const QString& name, QWidget& window)>;

const QRect kHopperFace(180, 125, 185, 210);  // in the 512 × 512 portrait

// PSNR in dB of `image` against `truth` inside `box`.
double psnr(const QImage& image, const QImage& truth, const QRect& box) {
  double squared = 0;
  // QRect's bottom() and right() are the last row and column inside the box, hence <=. For
  // kHopperFace they are 334 and 364, so both images must be larger than that.
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor a = image.pixelColor(x, y), b = truth.pixelColor(x, y);
      squared += std::pow(a.red() - b.red(), 2) + std::pow(a.green() - b.green(), 2) + std::pow(a.blue() - b.blue(), 2);
    }
  }
  // This is 10·log10(255² / mean squared error), the mean taken over three channels per pixel. If
  // every channel is off by 5, the ratio is 65025 / 25 = 2601, about 34.15 dB. The floor of 1e-9
  // keeps identical images from dividing by zero.
  return 10 * std::log10(255.0 * 255.0 * 3 * box.width() * box.height() / std::max(squared, 1e-9));
}

class FrRealPhotoRun {
 public:
  FrRealPhotoRun(QWidget& window, std::chrono::milliseconds safety, const FrShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder, const QString& sourceDir);

 private:
  // Null while no such page is shown. It is looked up at each call, so the waits do not hold on to
  // a page that has gone.
  FaceRestorationPage* page() const { return shownWidget<FaceRestorationPage>(); }
  std::expected<QString, QString> writeDegradedPortrait(const QString& folder, const QString& sourceDir);
  std::expected<void, QString> openAndDownload();
  std::expected<void, QString> preview(const QString& photos);
  std::expected<void, QString> exportAndCompare(const QString& results);
  std::expected<void, QString> shotWhenStill(const QString& name);

  QWidget& _window;
  std::chrono::milliseconds _safety;
  // Held by reference, like the window, so the caller's function has to outlive this object.
  const FrShoot& _shoot;
  QImage _original;
  QImage _degraded;
};

std::expected<void, QString> FrRealPhotoRun::shotWhenStill(const QString& name) {
  if (const auto still = waitForStillScreen(_window, _safety, name); !still) return std::unexpected(still.error());
  _shoot(name, _window);
  return {};
}

std::expected<QString, QString> FrRealPhotoRun::writeDegradedPortrait(const QString& folder, const QString& sourceDir) {
  // A file that cannot be read gives a null image, and converting that gives null again, so the
  // one check below covers both steps.
  _original = QImage(QDir(sourceDir).filePath(QStringLiteral(".deps/photos/grace_hopper_512x512.jpg"))).convertToFormat(QImage::Format_RGB888);
  if (_original.isNull()) return std::unexpected(QStringLiteral("facedetect's portrait of Grace Hopper cannot be read"));
  // A 512 × 512 picture goes down to 128 × 128 and is then scaled back to its full size. The
  // detail is lost, but the pixels still line up for psnr.
  const QImage small = _original.scaled(_original.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  if (!small.scaled(_original.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPEG", 20))
    return std::unexpected(QStringLiteral("cannot encode the degraded portrait"));
  // Decoded from the same bytes that are written to disk, so the figure for the degraded copy
  // includes the JPEG loss the page has to work with.
  _degraded = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB888);
  const QString photos = QDir(folder).filePath(QStringLiteral("老照片"));
  if (!QDir().mkpath(photos)) return std::unexpected(QStringLiteral("cannot create %1").arg(photos));
  QFile file(QDir(photos).filePath(QStringLiteral("旧照.jpg")));
  if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
    return std::unexpected(QStringLiteral("cannot write %1").arg(file.fileName()));
  // The folder is returned, not the file, because preview drops it as a folder. The file is closed
  // by its destructor on the way out.
  return photos;
}

std::expected<void, QString> FrRealPhotoRun::openAndDownload() {
  if (auto picked = pickFeatureMenuItem(_window, QStringLiteral("人脸超清…"), _safety); !picked) return picked;
  if (auto checked = waitUntil([this] { return page() != nullptr && !page()->readiness().checking(); }, _safety,
                               QStringLiteral("the face restoration page after its model check"));
      !checked)
    return checked;
  // Either outcome is accepted: the import box when the model is already there, the prompt when it
  // has to be fetched. The download branch below runs only for the prompt.
  if (auto shown = waitUntil([] { return shownWidget<ModelImportBox>() != nullptr || shownWidget<ModelDownloadPrompt>() != nullptr; },
                             _safety, QStringLiteral("the page's import box or its download prompt"));
      !shown)
    return shown;
  if (auto* prompt = shownWidget<ModelDownloadPrompt>(); prompt != nullptr) {
    if (auto shot = shotWhenStill(QStringLiteral("fr_real_download_prompt")); !shot) return shot;
    if (auto pressed = clickAsUserWhenFree(*prompt->downloadButton(), _safety); !pressed) return pressed;
  }
  // Holds at once if the import box was already showing; after a click on the download button it
  // waits for the model to arrive.
  return waitUntil([] { return shownWidget<ModelImportBox>() != nullptr; }, _safety,
                   QStringLiteral("the import box once the restoration model is there"));
}

std::expected<void, QString> FrRealPhotoRun::preview(const QString& photos) {
  auto* target = page()->findChild<DesktopImageDropTarget*>();
  if (target == nullptr || !dropFolderOn(*target, photos)) return std::unexpected(QStringLiteral("the page refused the photo"));
  // Both the result and its display must be ready: one photo listed, a restored image with no load
  // running, the viewport given a transform and the loading box hidden. A picture taken on the
  // image alone could still show the loading box.
  const auto settled = [this] {
    FaceRestorationPage* shown = page();
    return shown != nullptr && shown->photos().size() == 1 && shown->preview().image().has_value() && !shown->preview().loading() &&
           shown->previewPanel()->viewport()->transform().has_value() && !shown->previewPanel()->loadingBox()->isVisible();
  };
  if (auto shown = waitUntil(settled, _safety, QStringLiteral("the restored preview of the portrait")); !shown) return shown;
  return shotWhenStill(QStringLiteral("fr_real_preview"));
}

std::expected<void, QString> FrRealPhotoRun::exportAndCompare(const QString& results) {
  if (!QDir().mkpath(results)) return std::unexpected(QStringLiteral("cannot create %1").arg(results));
  if (auto pressed = clickAsUserWhenFree(*page()->exportButton(), _safety); !pressed) return pressed;
  if (auto chose = chooseFolderInOpenChooser(results, _safety); !chose) return chose;
  if (auto done = waitUntil([this] { return page()->run().state() == FaceRestorationRunState::Finished; }, _safety,
                            QStringLiteral("the face restoration export"));
      !done)
    return done;
  // Subfolders are searched too, so the export may put its file into a folder of its own. The
  // first file found is the one compared.
  QDirIterator written(results, QDir::Files, QDirIterator::Subdirectories);
  if (!written.hasNext()) return std::unexpected(QStringLiteral("the export wrote nothing into %1").arg(results));
  const QString file = written.next();
  const QImage restored = QImage(file).convertToFormat(QImage::Format_RGB888);
  // Checked before psnr, which reads both images at the same coordinates. A file that cannot be
  // decoded is caught here as well, as 0 × 0.
  if (restored.size() != _original.size())
    return std::unexpected(QStringLiteral("%1 reads as %2 × %3").arg(file).arg(restored.width()).arg(restored.height()));
  const double before = psnr(_degraded, _original, kHopperFace), after = psnr(restored, _original, kHopperFace);
  // Equal figures fail too, so an export that merely copied the degraded photo would not pass.
  if (!(after > before))
    return std::unexpected(QStringLiteral("the exported face is %1 dB from the original, the degraded one %2 dB").arg(after).arg(before));
  return shotWhenStill(QStringLiteral("fr_real_exported"));
}

std::expected<void, QString> FrRealPhotoRun::run(const QString& folder, const QString& sourceDir) {
  const auto photos = writeDegradedPortrait(folder, sourceDir);
  if (!photos) return std::unexpected(photos.error());
  if (auto opened = openAndDownload(); !opened) return opened;
  if (auto shown = preview(*photos); !shown) return shown;
  // The results go beside the dropped folder, not into it, so the search for written files cannot
  // find the input photo.
  return exportAndCompare(QDir(folder).filePath(QStringLiteral("交付")));
}

}  // namespace

std::expected<void, QString> captureFrRealPhotoScreens(QWidget& window, const QString& folder, const QString& sourceDir,
                                                       std::chrono::milliseconds safety,
                                                       const std::function<void(const QString& name, QWidget& window)>& shoot) {
  FrRealPhotoRun run(window, safety, shoot);
  return run.run(folder, sourceDir);
}
