/*
 * Plays one long user session on the portrait retouch page, with clicks, drags and folder drops on
 * the live widgets, and hands named shots of the window to the caller's callback. It first writes
 * photos of flat known colours, so that pixels of a shot tell which photo is on show and whether
 * it is edited. The steps share one project and build on each other: the exposure change records
 * the edited colour that the compare, cache and crop checks match against, and the deletion needs
 * the files that edit left. The first failure comes back as text and ends the run.
 */
#include "pr_shots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <vector>

#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "info_bar_seen.h"
#include "painted_loading_count.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/info_bar.h"
#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/page/list/pr_photo_list_view.h"
#include "portrait_retouch/page/list/pr_photo_strip.h"
#include "portrait_retouch/page/list/pr_show_original_button.h"
#include "portrait_retouch/page/pane/pr_home_pane.h"
#include "portrait_retouch/page/pr_adjust_side_toolbar.h"
#include "portrait_retouch/page/pr_adjust_view.h"
#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_crop_tool_view.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/pr_project_detail_route.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_scale_dropdown.h"
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"
#include "portrait_retouch/page/preview/pr_toolbar_glyph_button.h"
#include "portrait_retouch/page/presets/pr_preview_preset_panel.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "support/dng_writer.h"
#include "tool_pane_shots.h"
#include "pr_page_readers.h"
#include "pr_real_photos.h"
#include "user_input.h"
#include "vexilo_test_paths.h"
#include "wide_gamut_jpeg.h"

namespace {

// A JPEG round trip and the engine's colour pipeline move a flat colour by a few levels.
constexpr int kColourTolerance = 14;
// The exposure dragged to three quarters of its track brightens a mid-tone by far more than this.
constexpr int kBrighterBy = 30;
// Side of the square sampled for colour, so a full sample has 40 × 40 = 1600 pixels. The checks of
// a flat colour on the preview ask for at least half of them, 800, within kColourTolerance, so a
// few stray pixels do not fail a shot.
constexpr int kSampleSide = 40;
// The page counts an import of 12 photos or more; the six real photos take six fillers beside them.
constexpr int kFillerPhotos = 6;
// Reading a dozen photos' sizes takes well under a second here; on the slowest machine a few seconds.
constexpr std::chrono::seconds kFirstProgressWithin{20};

// A flat JPEG to write and the colour it must show. The name is UTF-8 and has to go through
// QString::fromUtf8. The place in kJpegs matters: the steps take entry 0 for the photo that is
// edited, cropped and deleted, entry 1 for the plain click and entry 2 for the Ctrl click.
struct PrPhotoFile {
  const char* name;
  QColor colour;
};
// Flat 1800 × 1200 photos, each its own colour, so the preview tells which is shown and whether it was edited.
constexpr PrPhotoFile kJpegs[] = {{"a_婚纱.jpg", QColor(150, 110, 90)},
                                  {"b_婚纱.jpg", QColor(90, 120, 150)},
                                  {"c_婚纱.jpg", QColor(110, 150, 100)}};
// Columns 400 to 519 over the full height. The middle square of an 1800 × 1200 photo spans columns
// 300 to 1499 and holds the band; a centred 9:16 crop of full height is 675 wide, about columns
// 562 to 1237, and leaves it out. The photo's centre, near column 900, where colours are sampled,
// is clear of it.
constexpr QRect kBand(400, 0, 120, 1200);
constexpr char kRawName[] = "d_婚纱.dng";
// The preview the camera embedded in the RAW file, which its cell shows.
constexpr QColor kRawPreviewColour(200, 170, 80);
// The three entries of kJpegs and the RAW file. It is a plain number, so a photo added to or taken
// from writePhotos needs this changed too: the wait for the import and the texts of the count
// label are compared with it exactly.
constexpr int kPhotoCount = 4;

// Returns `folder` itself, ready to be dropped on the pane as a whole. A folder that already
// exists is accepted, since mkpath succeeds on it, and JPEGs of the same names in it are
// overwritten.
std::expected<QString, QString> writePhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  // The reference matters: the first photo is recognised below by its address, which a copy would
  // not share with kJpegs[0], and then neither the band nor the wide-gamut profile would be
  // applied.
  for (const PrPhotoFile& photo : kJpegs) {
    QImage image(1800, 1200, QImage::Format_RGB888);
    image.fill(photo.colour);
    // The first photo's dark band lies inside the square its cell shows and outside a tall crop.
    if (&photo == &kJpegs[0]) QPainter(&image).fillRect(kBand, QColor(40, 30, 25));
    const QString path = QDir(folder).filePath(QString::fromUtf8(photo.name));
    if (!image.save(path, "JPEG", 95)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
    // The first photo is kept in ProPhoto with its profile, as a raw converter writes it: unedited, edited
    // and compared, it shows its own colour, which its raw file values (far darker) do not.
    if (&photo == &kJpegs[0]) {
      if (auto wide = reencodeInWideGamut(path, QColorSpace::ProPhotoRgb); !wide) return std::unexpected(wide.error());
    }
  }
  // The RAW file's embedded picture is encoded in memory, given an Exif segment and stored in the
  // DNG. Its red of 200 lies at least 50 above that of the three JPEGs, well past
  // kColourTolerance, so the check of the RAW cell cannot take another photo's thumbnail for it.
  QImage preview(600, 400, QImage::Format_RGB888);
  preview.fill(kRawPreviewColour);
  QBuffer jpeg;
  jpeg.open(QIODevice::WriteOnly);
  preview.save(&jpeg, "JPEG", 95);
  engine::testing::DngSpec raw;
  raw.preview_jpeg = engine::testing::with_exif_segment(
      std::vector<std::uint8_t>(jpeg.data().cbegin(), jpeg.data().cend()));
  engine::testing::write_dng(QDir(folder).filePath(QString::fromUtf8(kRawName)).toStdString(), raw);
  return folder;
}

// The strip's position of the photo named `name`; -1 when it lists none.
int stripPosition(const PrProjectDetailRoute& route, const QString& name) {
  // A position in the strip is not an index into photos(): the strip has an order of its own, and
  // indexAt translates between the two. Names are compared without their folder, so of two photos
  // with the same file name the one earlier in the strip is found.
  const PrPhotoStrip* strip = route.page()->photoList()->strip();
  const auto& photos = route.state().photos();
  for (int position = 0; position < std::ssize(strip->content().order); ++position) {
    if (QFileInfo(photos.at(std::size_t(strip->indexAt(position))).path).fileName() == name) return position;
  }
  return -1;
}

// Declared ahead because dragLaterSlider's declaration in the class names the type before its
// definition; a reference needs no more than this.
struct PrLaterSlider;

// One run over one window. It keeps references to the window and to the shoot callback, so both
// must outlive it. The methods are steps rather than independent checks: openImportedPage has to
// succeed before the other steps, which reach the page through _route, and brightenWithExposure
// before those that compare with _edited.
class PrRun {
 public:
  PrRun(QWidget& window, std::chrono::milliseconds safety, const PrShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  PrProjectDetailPage& page() const { return *_route->page(); }
  PrPreviewWidget& preview() const { return *page().previewPane()->preview(); }
  // Empty while there is no current photo, so a wait that compares names goes on polling instead
  // of failing on a missing value.
  QString currentName() const {
    const auto photo = _route->state().currentPhoto();
    return photo ? QFileInfo(photo->path).fileName() : QString();
  }

  // The current photo on show, as the engine rendered it or (unedited) as the file holds it.
  bool previewDrawn() const { return prCurrentPreviewDrawn(*_route); }
  std::expected<void, QString> openImportedPage();
  std::expected<QImage, QString> shotOfPhoto(const QString& name, const QString& what);
  std::expected<void, QString> pictureNotBlack(const QString& what) const;
  // The centre of the preview's picture in the window's shot.
  QRect pictureSample(const QImage& shot) const;
  // The mean serves messages and the recorded edited colour. Checks against a known colour count
  // matching pixels instead: a mean over a half-painted sample can land on a colour that no pixel
  // has.
  QColor shownColour(const QImage& shot) const { return meanColour(shot, pictureSample(shot)); }
  std::expected<void, QString> brightenWithExposure();
  std::expected<void, QString> holdCompare();
  std::expected<void, QString> selectPhotos();
  std::expected<void, QString> showRawPhoto();
  std::expected<void, QString> dragBelowTheEyesTab();
  std::expected<void, QString> dragLaterSlider(PrAdjustView& panel, const PrLaterSlider& later);
  std::expected<void, QString> cropTall();
  std::expected<void, QString> deleteEditedPhoto();
  std::expected<void, QString> importRealPhotos(const QString& folder);
  std::expected<void, QString> importIncompletePhotos(const QString& folder, const QString& source);
  std::expected<void, QString> realPhotoDrawn(const PrRealPhoto& photo);
  std::expected<void, QString> editedPhotoDrawn(const PrRealPhoto& photo);
  QString realPhotoFault(const PrRealPhoto& photo) const;
  std::expected<void, QString> largePhotoBesidePresets(const PrRealPhoto& photo);
  std::expected<void, QString> showPanel(int button, const QString& shotName, const std::function<bool()>& shown);
  std::expected<void, QString> clickCell(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  QWidget& _window;
  // The limit of a single wait, not of the run, which makes many waits one after another and may
  // take several times as long.
  std::chrono::milliseconds _safety;
  const PrShoot& _shoot;
  // Null until openImportedPage finds the page; page() and preview() dereference it without a
  // test. It is not owned here.
  PrProjectDetailRoute* _route = nullptr;
  QColor _edited;  // the first photo as the exposure change shows it
};

// Looks the route up again at each poll, because the page may not exist yet when the wait begins;
// the last one found stays in _route for the later steps. The number of photos must equal
// kPhotoCount, so a half-finished import keeps the wait going.
std::expected<void, QString> PrRun::openImportedPage() {
  const auto imported = waitUntil(
      [&] {
        _route = shownPrRoute(_window);
        if (_route == nullptr) return false;
        return std::ssize(_route->state().photos()) == kPhotoCount && _route->state().xmpLoaded() && previewDrawn();
      },
      _safety, QStringLiteral("the new project's page with its %1 photos imported and one shown").arg(kPhotoCount));
  if (!imported) return imported;
  const QString count = page().photoList()->countLabel()->text();
  // The first import makes the first photo current and selected.
  if (count != QStringLiteral("已选中 1 张 / 共 %1 张").arg(kPhotoCount))
    return std::unexpected(QStringLiteral("the photo list counts %1").arg(count));
  // The RAW photo's cell shows the preview embedded in its file.
  PrPhotoStrip* strip = page().photoList()->strip();
  // cellRect is in the coordinates of the strip's viewport, so the viewport's place in the shot is
  // added to reach shot pixels. The wait below passes once more than 40 of the square's 1600
  // pixels have the colour of the embedded preview; it polls because the thumbnail may be painted
  // after the photo is listed.
  QRect rawCell(0, 0, kSampleSide, kSampleSide);
  rawCell.moveCenter(strip->cellRect(stripPosition(*_route, QString::fromUtf8(kRawName))).center() +
                     frameInShot(_window, *strip->viewport()).topLeft());
  return waitUntil(
      [&] { return pixelsNear(screenShotOf(_window), rawCell, kRawPreviewColour, kColourTolerance) > rawCell.width(); },
      _safety, QStringLiteral("the RAW photo's cell showing its embedded preview"));
}

// Moves the picture's centre from the preview's coordinates into the shot's, with one widget unit
// counted as one shot pixel. With the preview at (300, 80) and the picture's centre at (450, 300)
// inside it, the sample is centred on (750, 380). The last step cuts off what would lie outside
// the shot.
QRect PrRun::pictureSample(const QImage& shot) const {
  const QRect frame = frameInShot(_window, preview());
  const QPoint centre = preview().pictureRect().center().toPoint() + frame.topLeft();
  QRect sample(0, 0, kSampleSide, kSampleSide);
  sample.moveCenter(centre);
  return sample & shot.rect();
}

// The preview is black until it paints the picture the pipeline holds: on a busy machine that can come a
// while after the pipeline has it.
std::expected<void, QString> PrRun::pictureNotBlack(const QString& what) const {
  // Passes as soon as fewer than 1600 sample pixels are within 4 levels of black, so a single
  // coloured pixel is enough. It tells that painting has begun, not that it is finished; that is
  // why shotOfPhoto waits for a still screen afterwards.
  return waitUntil(
      [&] {
        const QImage shot = screenShotOf(_window);
        return pixelsNear(shot, pictureSample(shot), QColor(Qt::black), 4) < kSampleSide * kSampleSide;
      },
      _safety, QStringLiteral("%1 painted on the preview").arg(what));
}

// Waits for the photo to be the current one with its preview drawn, then shoots the window.
std::expected<QImage, QString> PrRun::shotOfPhoto(const QString& name, const QString& what) {
  // The current photo, the file name label and the preview are tested in one condition, because
  // after a click they may change at different moments and a shot in between would mix two photos.
  // The returned image is grabbed last, once the picture is painted and the screen is still.
  const auto drawn = waitUntil(
      [&] {
        return currentName() == name && page().photoList()->fileNameLabel()->text().contains(name) && previewDrawn();
      },
      _safety, what);
  if (!drawn) return std::unexpected(drawn.error());
  if (auto painted = pictureNotBlack(what); !painted) return std::unexpected(painted.error());
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the drawn preview")); !still)
    return std::unexpected(still.error());
  return screenShotOf(_window);
}

// Edits the current photo, which must be the first of kJpegs, and records the result in _edited.
// The colour before the edit is checked first, so a wrong starting picture is reported as that and
// not as an exposure that failed to work.
std::expected<void, QString> PrRun::brightenWithExposure() {
  const QString first = currentName();
  const std::int64_t id = _route->state().currentPhoto()->id;
  const auto before = shotOfPhoto(first, QStringLiteral("the first photo rendered"));
  if (!before) return std::unexpected(before.error());
  const QColor original = kJpegs[0].colour;
  if (pixelsNear(*before, pictureSample(*before), original, kColourTolerance) < kSampleSide * kSampleSide / 2)
    return std::unexpected(QStringLiteral("the first photo shows as %1, not as its own colour %2")
                               .arg(shownColour(*before).name(), original.name()));
  const auto colourPanel = [&] { return qobject_cast<PrColorAdjustView*>(page().shownPanel()) != nullptr; };
  if (auto shown = showPanel(0, QStringLiteral("pr_page_colour"), colourPanel); !shown) return shown;

  auto* slider = page().shownPanel()->findChild<CustomSlider*>(QStringLiteral("exposure"));
  if (slider == nullptr) return std::unexpected(QStringLiteral("the colour panel shows no exposure slider"));
  QWidget& track = *slider->trackArea();
  // The drag starts at the middle of the track and ends at three quarters of its width: on a track
  // 200 wide, from x 99 to x 150, at one height throughout.
  const QPoint from = track.rect().center();
  const QPoint to(track.width() * 3 / 4, from.y());
  if (auto dragged = dragAsUser(track, from, to, 8); !dragged) return dragged;

  const QString sidecar = PrXmpUtil::xmpPath(_route->state().project().path, id);
  const QString thumbnail = QDir(_route->state().cacheDir()).filePath(QStringLiteral("%1_thumb_").arg(id));
  // One edit leaves a sidecar, a thumbnail and a new render, and these need not arrive together,
  // so the wait asks for them all. The underscore right after the id in the pattern keeps photo 1
  // from matching the files of photo 12. While the pipeline is still loading, the next shot could
  // show the picture from before the edit.
  const auto written = waitUntil(
      [&] {
        const QStringList thumbs = QDir(_route->state().cacheDir()).entryList({QStringLiteral("%1_thumb_*").arg(id)});
        return QFileInfo::exists(sidecar) && !thumbs.isEmpty() && !_route->pipeline().loadingPreview();
      },
      _safety, QStringLiteral("the sidecar %1 and a thumbnail %2* after the exposure change").arg(sidecar, thumbnail));
  if (!written) return written;
  const auto after = shotOfPhoto(first, QStringLiteral("the first photo rendered again"));
  if (!after) return std::unexpected(after.error());
  // Measured from the screen rather than computed, so the later steps compare with what the
  // preview really showed here. If this photo's look is changed by another step, their checks
  // against _edited no longer hold.
  _edited = shownColour(*after);
  const QColor shown = shownColour(*before);
  // lightness() is half the sum of the largest and the smallest channel. The first photo's colour
  // (150, 110, 90) gives (150 + 90) / 2 = 120, so the edited picture has to reach about 150. The
  // comparison uses the colour measured before the drag, which takes small shifts from JPEG and
  // colour conversion out of it.
  if (_edited.lightness() < shown.lightness() + kBrighterBy)
    return std::unexpected(QStringLiteral("raised exposure shows %1 over %2").arg(_edited.name(), shown.name()));
  if (slider->readout()->text() == QStringLiteral("0.00"))
    return std::unexpected(QStringLiteral("the exposure readout still reads 0.00"));
  _shoot(QStringLiteral("pr_exposure_raised"), _window);
  return {};
}

// The checks run in the callback while the button is held down. The callback returns nothing, so
// their outcome leaves it through `seen`. `held` reports on the press itself and is looked at
// first, since without a press `seen` would still be its initial success.
std::expected<void, QString> PrRun::holdCompare() {
  std::expected<void, QString> seen;
  const auto held = holdAsUser(*page().photoList()->showOriginalButton(), [&] {
    seen = waitUntil([&] { return preview().showsOriginal(); }, _safety, QStringLiteral("the original while held"));
    if (seen) seen = waitForStillScreen(_window, _safety, QStringLiteral("the original while held"));
    if (!seen) return;
    const QImage shot = screenShotOf(_window);
    if (pixelsNear(shot, pictureSample(shot), kJpegs[0].colour, kColourTolerance) < kSampleSide * kSampleSide / 2)
      seen = std::unexpected(QStringLiteral("held, the compare button shows %1, not the original %2")
                                 .arg(shownColour(shot).name(), kJpegs[0].colour.name()));
    else
      _shoot(QStringLiteral("pr_show_original"), _window);
  });
  if (!held) return held;
  if (!seen) return seen;
  const auto released = waitUntil([&] { return !preview().showsOriginal(); }, _safety,
                                  QStringLiteral("the edit again after the release"));
  if (!released) return released;
  // showsOriginal() may turn false before the edit is painted again, so the colour is read after
  // the screen has settled; read at once, it could still be the original's.
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the edit after the release")); !still)
    return std::unexpected(still.error());
  const QImage shot = screenShotOf(_window);
  if (pixelsNear(shot, pictureSample(shot), _edited, kColourTolerance) < kSampleSide * kSampleSide / 2)
    return std::unexpected(QStringLiteral("released, the preview shows %1, not the edit %2")
                               .arg(shownColour(shot).name(), _edited.name()));
  return {};
}

std::expected<void, QString> PrRun::clickCell(const QString& name, Qt::KeyboardModifiers modifiers) {
  const int position = stripPosition(*_route, name);
  if (position < 0) return std::unexpected(QStringLiteral("the strip lists no %1").arg(name));
  PrPhotoStrip* strip = page().photoList()->strip();
  const QPoint at = strip->cellRect(position).center();
  // A drag that starts and ends at the same point amounts to a click, and this helper also takes
  // the keyboard modifiers that a Ctrl click needs. It goes to the viewport because the cell's
  // rectangle is in the viewport's coordinates.
  return dragAsUser(*strip->viewport(), at, at, 1, modifiers);
}

// Expects the first photo to be current and edited and the second one untouched, since the second
// must show its own flat colour. It ends with the first photo current again and selected alone,
// which the following steps build on.
std::expected<void, QString> PrRun::selectPhotos() {
  const QString first = currentName();
  const QString second = QString::fromUtf8(kJpegs[1].name);
  const QString third = QString::fromUtf8(kJpegs[2].name);
  if (auto clicked = clickCell(second); !clicked) return clicked;
  const auto switched = shotOfPhoto(second, QStringLiteral("%1 after a click on its cell").arg(second));
  if (!switched) return std::unexpected(switched.error());
  if (pixelsNear(*switched, pictureSample(*switched), kJpegs[1].colour, kColourTolerance) < kSampleSide * kSampleSide / 2)
    return std::unexpected(QStringLiteral("%1 shows as %2").arg(second, shownColour(*switched).name()));

  if (auto added = clickCell(third, Qt::ControlModifier); !added) return added;
  const QString twoSelected = QStringLiteral("已选中 2 张 / 共 %1 张").arg(kPhotoCount);
  const auto selected = waitUntil([&] { return page().photoList()->countLabel()->text() == twoSelected; }, _safety,
                                  QStringLiteral("the list reading %1 after a Ctrl click").arg(twoSelected));
  if (!selected) return selected;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pr_two_selected")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pr_two_selected"), _window);

  // Back on the edited photo, its preview comes from the disk cache.
  if (auto back = clickCell(first); !back) return back;
  // The wait comes before the question to the pipeline: until the first photo is drawn again,
  // previewFromDiskCache() could still speak of the second photo's preview.
  const auto cached = shotOfPhoto(first, QStringLiteral("%1 again").arg(first));
  if (!cached) return std::unexpected(cached.error());
  if (!_route->pipeline().previewFromDiskCache())
    return std::unexpected(QStringLiteral("the edited photo's preview was rendered again, not read from the cache"));
  if (pixelsNear(*cached, pictureSample(*cached), _edited, kColourTolerance) < kSampleSide * kSampleSide / 2)
    return std::unexpected(QStringLiteral("the cached preview shows %1, not the edit %2")
                               .arg(shownColour(*cached).name(), _edited.name()));
  const QString count = page().photoList()->countLabel()->text();
  if (count != QStringLiteral("已选中 1 张 / 共 %1 张").arg(kPhotoCount))
    return std::unexpected(QStringLiteral("after a plain click outside the group the list reads %1").arg(count));
  return {};
}

// The camera RAW photo chosen: the preview shows the picture the engine develops from it, kept in the
// project's cache; then back to the first photo.
std::expected<void, QString> PrRun::showRawPhoto() {
  const QString first = currentName();
  const QString raw = QString::fromUtf8(kRawName);
  if (auto clicked = clickCell(raw); !clicked) return clicked;
  const auto shown = shotOfPhoto(raw, QStringLiteral("the RAW photo %1 on show").arg(raw));
  if (!shown) return std::unexpected(shown.error());
  // Read after shotOfPhoto has confirmed that the RAW photo is current. Taken before the click, it
  // would be the first photo's id, and the search for the developed preview would look for the
  // wrong file.
  const std::int64_t id = _route->state().currentPhoto()->id;
  const QString developed = QDir(_route->state().cacheDir()).filePath(QStringLiteral("%1_raw_preview.jpg").arg(id));
  if (!QFileInfo(developed).isFile() || QFileInfo(developed).size() == 0)
    return std::unexpected(QStringLiteral("no developed preview %1 in the cache").arg(developed));
  if (!pictureNotBlack(QStringLiteral("the RAW photo's developed preview")))
    return std::unexpected(QStringLiteral("the RAW photo's preview is black"));
  _shoot(QStringLiteral("pr_raw_photo"), _window);
  // The steps that follow edit, crop and delete whichever photo is current, so the first one has
  // to be back on show before this returns.
  if (auto back = clickCell(first); !back) return back;
  const auto again = shotOfPhoto(first, QStringLiteral("%1 again after the RAW photo").arg(first));
  if (!again) return std::unexpected(again.error());
  return {};
}

// Buttons go by index; the callers here use 0 for the colour panel, 1 for portrait and 2 for crop.
// `shown` tests the type of the panel on the page, because a click that lands does not tell which
// panel opened. The shot is taken after the screen has settled, so no half-finished change is in
// it.
std::expected<void, QString> PrRun::showPanel(int button, const QString& shotName, const std::function<bool()>& shown) {
  PrAdjustSideToolbar& toolbar = *page().sideToolbar();
  if (auto clicked = clickAsUser(toolbar, toolbar.buttonRect(button).center()); !clicked) return clicked;
  if (auto waited = waitUntil(shown, _safety, QStringLiteral("the panel of side button %1").arg(button)); !waited)
    return waited;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the shot %1").arg(shotName)); !still)
    return std::unexpected(still.error());
  _shoot(shotName, _window);
  return {};
}

// A slider of a section below the face tabs, dragged after a tab switch.
struct PrLaterSlider {
  // These strings are lookup keys and must match the page's: `section` finds the header, and `key`
  // serves both as the slider's object name and as the name of its field in prAdjustFields().
  // `label` appears in messages alone.
  const char* section;
  const char* key;
  const char* label;
};
constexpr PrLaterSlider kLaterSliders[] = {{"hair", "hairlineAdjust", "发际线"},
                                           {"detail", "teethWhiteningDegree", "牙齿美白"},
                                           {"body", "armSlimming", "瘦手臂"}};

// On the eyes tab of the face section, a drag of a slider in each section below it edits that one field and
// its readout follows.
std::expected<void, QString> PrRun::dragBelowTheEyesTab() {
  auto* panel = qobject_cast<PrAdjustView*>(page().shownPanel());
  if (panel == nullptr) return std::unexpected(QStringLiteral("the portrait panel is not shown"));
  PrTabRow& tabs = *panel->faceTabs();
  // The enum value serves as the tab's index, so the row must hold its tabs in the order of
  // PrFaceTab. The tab may be scrolled out of sight, hence the scroll to it before the click.
  const QPoint eyes = tabs.tabRect(static_cast<int>(PrFaceTab::Eyes)).center();
  if (auto reached = scrollPanelToClickable(*panel, tabs, eyes); !reached) return reached;
  if (auto clicked = clickAsUser(tabs, eyes); !clicked) return clicked;
  if (panel->faceTab() != PrFaceTab::Eyes) return std::unexpected(QStringLiteral("a click on 眼睛 left another tab"));
  for (const PrLaterSlider& later : kLaterSliders) {
    if (auto dragged = dragLaterSlider(*panel, later); !dragged) return dragged;
  }
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pr_later_sliders")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pr_later_sliders"), _window);
  return {};
}

std::expected<void, QString> PrRun::dragLaterSlider(PrAdjustView& panel, const PrLaterSlider& later) {
  const QString label = QString::fromUtf8(later.label);
  // The header is clicked near its left end, 60 units in and half way down, to unfold the section
  // before its slider is looked up and scrolled to. Both targets are brought into view first, as a
  // section far down the panel may lie below the fold.
  PrSectionHeader& header = *panel.sectionHeader(QString::fromLatin1(later.section));
  const QPoint title(60, header.height() / 2);
  if (auto reached = scrollPanelToClickable(panel, header, title); !reached) return reached;
  if (auto opened = clickAsUser(header, title); !opened) return opened;
  auto* slider = panel.findChild<CustomSlider*>(QString::fromLatin1(later.key));
  if (slider == nullptr) return std::unexpected(QStringLiteral("the panel shows no %1 slider").arg(label));
  QWidget& track = *slider->trackArea();
  // The track maps x to (x - 6) / (width - 12).
  const double ratio = sliderValueToRatio(slider->config().value, slider->config().range());
  // The drag has to start on the thumb, wherever the current value puts it. On a track 212 wide
  // the thumb travels 200, from x 6 to x 206, so a ratio of 0.5 puts it at 106. The drag then ends
  // at seven eighths of the width, x 185.
  const QPoint thumb(qRound(6 + ratio * (track.width() - 12)), track.height() / 2);
  if (auto reached = scrollPanelToClickable(panel, track, thumb); !reached) return reached;
  // The pointer is kept, not a copy of the values, so the comparison below relies on an edit
  // putting a new state object in place of the old one. Were the old object changed instead,
  // `before` and `after` would be the same and no field would differ.
  const PrAdjustStatePtr before = _route->state().adjustState();
  const QString readout = slider->readout()->text();
  if (auto dragged = dragAsUser(track, thumb, QPoint(track.width() * 7 / 8, thumb.y()), 8); !dragged) return dragged;
  const PrAdjustStatePtr after = _route->state().adjustState();
  // The whole field table is compared, which catches a drag that reaches a second field as well as
  // one that reaches none. The list has to be exactly the dragged key: for the teeth slider,
  // teethWhiteningDegree and nothing else.
  QStringList changed;
  for (const PrFieldInfo& field : prAdjustFields()) {
    if (!prFieldsEqual(*before, *after, field)) changed.append(QString::fromLatin1(field.name));
  }
  if (changed != QStringList{QString::fromLatin1(later.key)})
    return std::unexpected(QStringLiteral("dragging %1 on the eyes tab changed [%2]").arg(label, changed.join(u", ")));
  if (slider->readout()->text() == readout)
    return std::unexpected(QStringLiteral("the %1 readout still shows %2").arg(label, readout));
  return {};
}

// Crops the current photo, which must be the edited first one. The cropped picture is measured by
// the pixels that match _edited, so the portrait sliders dragged just before have to leave the
// flat colour within kColourTolerance of it.
std::expected<void, QString> PrRun::cropTall() {
  const std::int64_t id = _route->state().currentPhoto()->id;
  // A fresh lookup at each use rather than a kept pointer, because the page changes the panel it
  // shows. After the confirm, its turning null is one of the signs that the crop was applied.
  const auto cropPanel = [&] { return qobject_cast<PrCropToolView*>(page().shownPanel()); };
  if (auto shown = showPanel(2, QStringLiteral("pr_crop_panel"), [&] { return cropPanel() != nullptr; }); !shown)
    return shown;
  auto* aspect = cropPanel()->findChild<QComboBox*>(QStringLiteral("cropAspect"));
  if (aspect == nullptr) return std::unexpected(QStringLiteral("the crop panel shows no aspect menu"));
  if (auto opened = clickAsUser(*aspect); !opened) return opened;
  QAbstractItemView* list = nullptr;
  // The menu's list lives in a popup window, so it is looked for in the active popup and not under
  // the combo box's own place in the panel. A missing popup, or one without a visible list, keeps
  // the wait going.
  const auto popped = waitUntil(
      [&] {
        QWidget* popup = QApplication::activePopupWidget();
        list = popup != nullptr ? popup->findChild<QAbstractItemView*>() : nullptr;
        return list != nullptr && list->isVisible();
      },
      _safety, QStringLiteral("the aspect menu's list"));
  if (!popped) return popped;
  // The enum value serves as the row, so the menu must list its entries in the order of
  // PrCropAspectPreset. The row is scrolled into view before visualRect is asked for, since the
  // click has to land inside the viewport.
  const QModelIndex tall = list->model()->index(static_cast<int>(PrCropAspectPreset::Ratio9x16), 0);
  list->scrollTo(tall);
  if (auto picked = clickAsUser(*list->viewport(), list->visualRect(tall).center()); !picked) return picked;
  const auto picked = waitUntil([&] { return cropPanel()->aspectPreset() == PrCropAspectPreset::Ratio9x16; }, _safety,
                                QStringLiteral("the 9:16 aspect picked"));
  if (!picked) return picked;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pr_crop_tall")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pr_crop_tall"), _window);
  // The shot and the cell's rectangle are both taken before the confirm, because the cell is
  // compared with a later shot at this same place. The cell must therefore stay where it is while
  // the crop is applied.
  const QImage before = screenShotOf(_window);
  PrPhotoStrip* strip = page().photoList()->strip();
  const QRect cell = strip->cellRect(stripPosition(*_route, currentName()))
                         .translated(frameInShot(_window, *strip->viewport()).topLeft());

  auto* confirm = cropPanel()->findChild<QPushButton*>(QStringLiteral("cropConfirm"));
  if (confirm == nullptr) return std::unexpected(QStringLiteral("the crop panel shows no confirm button"));
  if (auto confirmed = clickAsUser(*confirm); !confirmed) return confirmed;
  // The crop's edges are fractions of the photo: 675 of 1800 columns give right - left = 0.375,
  // while an uncropped photo gives 1. The closed panel, the photo's entry in the display infos and
  // the narrowed crop are asked for together, as none of them alone shows that the preview uses
  // the crop.
  const auto applied = waitUntil(
      [&] {
        const PrCropValues& crop = _route->pipeline().appliedCrop();
        return cropPanel() == nullptr && _route->state().cropDisplayInfos().contains(id) && crop.right - crop.left < 1;
      },
      _safety, QStringLiteral("the 9:16 crop applied to the preview"));
  if (!applied) return applied;
  const auto after = shotOfPhoto(currentName(), QStringLiteral("the cropped photo"));
  if (!after) return std::unexpected(after.error());
  // The picture as the screen shows it: 9 wide for 16 high, the band cut away.
  const QPoint centre = pictureSample(*after).center();
  // Width and height are the numbers of pixels with the edited colour along one row and one column
  // through the picture's centre. A picture of 450 × 800 gives 0.5625, exactly 9 / 16, and 0.02
  // leaves room for smoothed edges. Testing `high` for zero first avoids a division by zero when
  // the colour is not found.
  const int wide = pixelsNear(*after, QRect(0, centre.y(), after->width(), 1), _edited, kColourTolerance);
  const int high = pixelsNear(*after, QRect(centre.x(), 0, 1, after->height()), _edited, kColourTolerance);
  if (high == 0 || std::abs(double(wide) / high - 9.0 / 16.0) > 0.02)
    return std::unexpected(QStringLiteral("the cropped preview shows %1 × %2 pixels").arg(wide).arg(high));
  // The photo's cell shows its thumbnail cropped too: the band is gone from it.
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the cropped photo's cell")); !still)
    return std::unexpected(still.error());
  const QImage listed = screenShotOf(_window);
  if (changedPixels(before, listed, cell) < cell.width())
    return std::unexpected(QStringLiteral("the photo's cell did not change with the crop"));
  _shoot(QStringLiteral("pr_cropped"), _window);
  return {};
}

// The edited first photo deleted through its cell's menu: its sidecar and cache files go, its file stays.
std::expected<void, QString> PrRun::deleteEditedPhoto() {
  // A copy, because the photo leaves the project's state with the deletion while its id and path
  // are still needed for the checks after it.
  const PrImage photo = *_route->state().currentPhoto();
  const QString sidecar = PrXmpUtil::xmpPath(_route->state().project().path, photo.id);
  const QDir cache(_route->state().cacheDir());
  const QStringList cached = cache.entryList({QStringLiteral("%1_*").arg(photo.id)}, QDir::Files);
  // Tested before the deletion: if there were nothing to delete, finding nothing afterwards would
  // prove nothing. The crop and the edits of the earlier steps are what should have left these
  // files.
  if (!QFileInfo::exists(sidecar) || cached.isEmpty())
    return std::unexpected(QStringLiteral("the edited photo has no sidecar or cache files to delete"));
  PrPhotoStrip* strip = page().photoList()->strip();
  const int position = stripPosition(*_route, QFileInfo(photo.path).fileName());
  if (auto opened = rightClickAsUser(*strip->viewport(), strip->cellRect(position).center()); !opened) return opened;
  QMenu* menu = nullptr;
  // The cast lets a popup of another kind pass by without ending the wait, and the assignment
  // inside the condition leaves `menu` set for the code that follows.
  const auto shown = waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                               _safety, QStringLiteral("the cell's menu"));
  if (!shown) return shown;
  QAction* remove = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("删除")) remove = action;
  if (remove == nullptr) return std::unexpected(QStringLiteral("the cell's menu offers no 删除"));
  if (auto chosen = clickAsUser(*menu, menu->actionGeometry(remove).center()); !chosen) return chosen;
  const QString question = QStringLiteral("确定要删除 该照片 吗？删除后无法撤销。");
  // text() returns a copy, so the markup is stripped from that copy and the label stays as it is.
  // A part of the question set in bold therefore matches like plain text, and contains() allows
  // other words around it.
  const auto asks = [&] {
    // As the label shows it: its rich text without the markup.
    for (const QLabel* label : QApplication::activeWindow()->findChildren<QLabel*>())
      if (label->isVisible() && label->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))).contains(question))
        return true;
    return false;
  };
  // The test for an active window must stand first, since asks() dereferences it; between the
  // closing of the menu and the opening of the dialog there may be none. The confirm button is
  // part of the condition because it is dereferenced right after the wait.
  const auto asked = waitUntil(
      [&] { return QApplication::activeWindow() != nullptr && asks() && shownButton(QStringLiteral("确定")) != nullptr; },
      _safety, QStringLiteral("the question %1").arg(question));
  if (!asked) return asked;
  _shoot(QStringLiteral("pr_delete_question"), _window);
  if (auto confirmed = clickAsUserWhenFree(*shownButton(QStringLiteral("确定")), _safety); !confirmed) return confirmed;
  // The list falls from 4 photos to 3. The files are polled along with it rather than checked once
  // afterwards, since they need not disappear at the same moment as the list entry.
  const auto deleted = waitUntil(
      [&] {
        return std::ssize(_route->state().photos()) == kPhotoCount - 1 && !QFileInfo::exists(sidecar) &&
               cache.entryList({QStringLiteral("%1_*").arg(photo.id)}, QDir::Files).isEmpty();
      },
      _safety, QStringLiteral("the photo, its sidecar and its cache files %1 gone").arg(cached.join(u' ')));
  if (!deleted) return deleted;
  if (!QFileInfo::exists(photo.path)) return std::unexpected(QStringLiteral("deleting from the project removed %1").arg(photo.path));
  if (stripPosition(*_route, QFileInfo(photo.path).fileName()) >= 0)
    return std::unexpected(QStringLiteral("the strip still lists %1").arg(photo.path));
  // With the edited photo gone the title has to read 0/3, so this also fails when an earlier step
  // edited one of the other three photos by mistake.
  const QString noneEdited = QStringLiteral("已初修 0/%1").arg(kPhotoCount - 1);
  const auto counted = waitUntil([&] { return page().editedCountText() == noneEdited; }, std::chrono::seconds(5),
                                 QStringLiteral("the title reading %1").arg(noneEdited));
  if (!counted) {
    // The ids the state holds as edited go into the message: an empty list points to a title that
    // was not refreshed, a filled one to a photo still counted as edited.
    QStringList ids;
    for (std::int64_t id : _route->state().editedImageIds()) ids << QString::number(id);
    return std::unexpected(QStringLiteral("%1: it reads %2, edited ids %3, deleted %4")
                               .arg(counted.error(), page().editedCountText(), ids.join(u' '))
                               .arg(photo.id));
  }
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pr_deleted")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pr_deleted"), _window);
  return {};
}

// The zoom the toolbar should read for `photo` drawn `drawnWidth` wide: the scale of the photo's own pixels.
QString photoZoomText(const PrRealPhoto& photo, double drawnWidth, double devicePixelRatio) {
  // A photo 6000 wide drawn 900 wide gives 15% at a device pixel ratio of 1 and 30% at a ratio of
  // 2. The text is compared whole with the toolbar's, so both must round alike.
  return QString::number(std::lround(drawnWidth * devicePixelRatio / photo.size.width() * 100)) + QLatin1Char('%');
}

// A second import into the project, dropped on its page: real photos of several sizes and both shapes, PNG
// and JPEG, with small fillers enough for the page's progress. The progress counts from the first photo soon
// after the drop, the strip counts them and the import is told as the first one was; each real photo chosen is
// drawn at its own aspect inside the preview, with the zoom of its own pixels; the large one also beside the
// open preset panel.
std::expected<void, QString> PrRun::importRealPhotos(const QString& folder) {
  const auto photos = writePrRealPhotos(folder, QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")));
  if (!photos) return std::unexpected(photos.error());
  const auto fillers = writePrFillerPhotos(folder, kFillerPhotos);
  if (!fillers) return std::unexpected(fillers.error());
  // Read before the drop, while the state still holds the old number. Three photos are left from
  // the first import; six real ones and six fillers make `added` 12 and `all` 15.
  const int added = static_cast<int>(photos->size()) + static_cast<int>(fillers->size());
  const int all = static_cast<int>(_route->state().photos().size()) + added;
  // The import's progress as the window paints it, from the first photo and soon after the drop: an import
  // that reads its photos for longer without a word is the stall this guards against.
  const PaintedLoadingCount progress(QStringLiteral("正在导入照片"), added);
  // All files are written and the counter is set up before this drop. A photo written later could
  // miss the import, and a count painted before the counter existed would go unnoticed.
  if (page().dropTarget() == nullptr || !dropFolderOn(*page().dropTarget(), folder))
    return std::unexpected(QStringLiteral("the page refused the dropped folder %1").arg(folder));
  // An import that ends before the window paints its first count has not stalled either: it is told.
  const QString told = QStringLiteral("成功导入%1张照片").arg(added);
  const auto counted = waitUntil([&] { return progress.firstCount().has_value() || shownInfoBar(told) != nullptr; },
                                 kFirstProgressWithin,
                                 QStringLiteral("the overlay counting the %1 photos, or the import told, within %2 s of the drop")
                                     .arg(added)
                                     .arg(std::chrono::duration_cast<std::chrono::seconds>(kFirstProgressWithin).count()));
  if (!counted) return counted;
  // The toast must name the exact number added and pass infoBarSeen as well as be shown. For the
  // label just the ending with the total is compared, so how many photos the import selects is
  // left open.
  const auto imported = waitUntil(
      [&] {
        const InfoBar* bar = shownInfoBar(told);
        return bar != nullptr && infoBarSeen(*bar) && page().photoList()->countLabel()->text().endsWith(
                                                            QStringLiteral("共 %1 张").arg(all));
      },
      _safety, QStringLiteral("the toast %1 and the strip counting %2 photos after the second import").arg(told).arg(all));
  if (!imported) return imported;
  _shoot(QStringLiteral("pr_real_imported"), _window);
  for (const PrRealPhoto& photo : *photos)
    if (auto drawn = realPhotoDrawn(photo); !drawn) return drawn;
  // The order in which writePrRealPhotos returns the photos matters from here on: the first is the
  // one edited, and the last is taken for the large one. front() and back() also need the list not
  // to be empty.
  if (auto edited = editedPhotoDrawn(photos->front()); !edited) return edited;
  return largePhotoBesidePresets(photos->back());
}

// The bounds of what is not black in `frame` of the shot: the picture as the user sees it.
QRect drawnBounds(const QImage& shot, const QRect& frame) {
  // A pixel belongs to the picture when its brightest channel is above 24, so near-black pixels of
  // the background are left out. `bounds` starts null, and uniting it with a first pixel gives
  // that pixel; a wholly dark frame gives back an empty rectangle, which the caller tests for.
  constexpr int kDark = 24;
  QRect bounds;
  const QRect inside = frame & shot.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) > kDark) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// What is wrong with how `photo` is drawn now; empty when nothing is.
QString PrRun::realPhotoFault(const PrRealPhoto& photo) const {
  // The tests go from the layout to the painted pixels and then to the zoom text, and the first
  // that fails is reported. Later ones lean on earlier ones: the zoom expected at the end is
  // worked out from the laid-out width.
  const QRectF box = preview().pictureRect();
  const double aspect = double(photo.size.width()) / photo.size.height();
  const QString size = QStringLiteral("%1 × %2").arg(photo.size.width()).arg(photo.size.height());
  // The test for an empty box comes first and keeps a zero height out of the division. The 1 % is
  // relative: a 3:2 photo laid out 900 × 600 is exact, while 900 × 590 is off by about 1.7 % and
  // is reported.
  if (box.isEmpty() || std::abs(box.width() / box.height() / aspect - 1) > 0.01)
    return QStringLiteral("%1 (%2) is laid out %3 × %4").arg(photo.name, size).arg(box.width()).arg(box.height());
  // Measures the painted picture apart from the layout. A photo with a dark border would measure
  // smaller than its box, so the real photos need some pixels brighter than drawnBounds' limit
  // close to each edge.
  const QRect drawn = drawnBounds(screenShotOf(_window), frameInShot(_window, preview()));
  // A pixel of smoothing either side of each edge.
  if (drawn.isEmpty() || std::abs(double(drawn.width()) - box.width()) > 3 || std::abs(double(drawn.height()) - box.height()) > 3)
    return QStringLiteral("%1 (%2) laid out %3 × %4 shows %5 × %6")
        .arg(photo.name, size)
        .arg(box.width())
        .arg(box.height())
        .arg(drawn.width())
        .arg(drawn.height());
  if (!QRectF(preview().rect()).adjusted(-1, -1, 1, 1).contains(box))
    return QStringLiteral("%1 is drawn past the preview's edges").arg(photo.name);
  const QString zoom = page().previewPane()->toolbar()->scaleDropdown()->label();
  const QString expected = photoZoomText(photo, box.width(), preview().devicePixelRatioF());
  if (zoom != expected)
    return QStringLiteral("%1 drawn %2 wide reads %3, not %4").arg(photo.name).arg(box.width()).arg(zoom, expected);
  return {};
}

std::expected<void, QString> PrRun::realPhotoDrawn(const PrRealPhoto& photo) {
  if (auto clicked = clickCell(photo.name); !clicked) return clicked;
  if (const auto shot = shotOfPhoto(photo.name, QStringLiteral("%1 on show").arg(photo.name)); !shot)
    return std::unexpected(shot.error());
  QString fault;
  // The fault is worked out again at each poll, so after a timeout it holds the last one seen, for
  // the message. The shot is handed over before the result is looked at, so a photo that fails
  // leaves its picture too.
  const auto right = waitUntil([&] { return (fault = realPhotoFault(photo)).isEmpty(); }, _safety,
                               QStringLiteral("%1 drawn at its own proportions and zoom").arg(photo.name));
  _shoot(QStringLiteral("pr_real_") + QFileInfo(photo.name).completeBaseName(), _window);
  if (!right) return std::unexpected(right.error() + QStringLiteral(": ") + fault);
  return {};
}

// Edited, the photo is drawn from the engine's picture of it, at its own proportions still.
std::expected<void, QString> PrRun::editedPhotoDrawn(const PrRealPhoto& photo) {
  if (auto clicked = clickCell(photo.name); !clicked) return clicked;
  if (const auto shot = shotOfPhoto(photo.name, QStringLiteral("%1 on show again").arg(photo.name)); !shot)
    return std::unexpected(shot.error());
  // The panel may be scrolled by earlier steps: the slider dragged is the first one the user can see whole.
  CustomSlider* slider = nullptr;
  // Which slider is dragged does not matter, as the check concerns proportions and not one field.
  // The track has to be visible over its whole rectangle: on one cut by the panel's edge, an end
  // of the drag could be out of reach. With no panel shown, the pointer stays null and is reported
  // below.
  if (page().shownPanel() != nullptr)
    for (auto* candidate : page().shownPanel()->findChildren<CustomSlider*>())
      if (const QWidget* area = candidate->trackArea();
          area->isVisible() && area->visibleRegion().boundingRect() == area->rect()) {
        slider = candidate;
        break;
      }
  if (slider == nullptr) return std::unexpected(QStringLiteral("the shown panel shows no slider whole"));
  QWidget& track = *slider->trackArea();
  if (auto dragged = dragAsUser(track, track.rect().center() - QPoint(track.width() / 4, 0),
                                track.rect().center() + QPoint(track.width() / 4, 0), 8);
      !dragged)
    return dragged;
  // previewDrawn() alone also accepts an unedited photo drawn from its file, so it could hold
  // before the edit takes effect. The pipeline having a picture of its own is therefore asked for
  // as well.
  const auto rendered = waitUntil([&] { return _route->pipeline().picture().has_value() && previewDrawn(); }, _safety,
                                  QStringLiteral("%1's edit rendered by the engine").arg(photo.name));
  if (!rendered) return rendered;
  QString fault;
  const auto right = waitUntil([&] { return (fault = realPhotoFault(photo)).isEmpty(); }, _safety,
                               QStringLiteral("%1 edited, drawn at its own proportions and zoom").arg(photo.name));
  _shoot(QStringLiteral("pr_real_edited"), _window);
  if (!right) return std::unexpected(right.error() + QStringLiteral(": ") + fault);
  return {};
}

std::expected<void, QString> PrRun::largePhotoBesidePresets(const PrRealPhoto& photo) {
  if (auto clicked = clickCell(photo.name); !clicked) return clicked;
  if (const auto shot = shotOfPhoto(photo.name, QStringLiteral("%1 on show again").arg(photo.name)); !shot)
    return std::unexpected(shot.error());
  PrPreviewPane& pane = *page().previewPane();
  if (auto opened = clickAsUser(*pane.toolbar()->presetsButton()); !opened) return opened;
  // The open panel takes space from the preview, and the picture is laid out anew beside it.
  // Waiting for the panel alone could catch the old layout, so position and zoom are polled with
  // it: the picture must end at the panel's left edge or before, with one unit of play, and the
  // zoom must fit the new width.
  const auto beside = waitUntil(
      [&] {
        const PrPreviewPresetPanel* panel = pane.presetPanel();
        if (panel == nullptr || !panel->isVisible()) return false;
        const QRectF drawn = preview().pictureRect();
        return !drawn.isEmpty() && drawn.right() <= panel->geometry().left() + 1 &&
               pane.toolbar()->scaleDropdown()->label() ==
                   photoZoomText(photo, drawn.width(), preview().devicePixelRatioF());
      },
      _safety, QStringLiteral("%1 drawn left of the open preset panel with its own zoom").arg(photo.name));
  if (!beside) {
    _shoot(QStringLiteral("pr_failure_presets"), _window);
    return std::unexpected(QStringLiteral("%1: drawn %2, panel from x %3, zoom %4")
                               .arg(beside.error())
                               .arg(QStringLiteral("%1..%2").arg(preview().pictureRect().left()).arg(preview().pictureRect().right()))
                               .arg(pane.presetPanel()->geometry().left())
                               .arg(pane.toolbar()->scaleDropdown()->label()));
  }
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pr_real_presets")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pr_real_presets"), _window);
  // The same button is clicked once more to put the panel away before the next import.
  return clickAsUser(*pane.toolbar()->presetsButton());
}

// A third import, dropped on the page: a copy of a real photo cut short and one lacking only its end marker.
// The cut copy is named at import with its reason and left out of the strip, which counts the other one.
std::expected<void, QString> PrRun::importIncompletePhotos(const QString& folder, const QString& source) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  const auto incomplete = writePrIncompleteJpegs(folder, source);
  if (!incomplete) return std::unexpected(incomplete.error());
  // Of the two files dropped just one is expected in the project, so after the second import's 15
  // photos the strip has to count 16.
  const int all = static_cast<int>(_route->state().photos().size()) + 1;
  if (page().dropTarget() == nullptr || !dropFolderOn(*page().dropTarget(), folder))
    return std::unexpected(QStringLiteral("the page refused the dropped folder %1").arg(folder));
  // Both texts are compared whole, full-width punctuation included, so a change to the wording on
  // the page has to be made here as well.
  const QString told = QStringLiteral("成功导入1张照片，1 张无法读取，未导入");
  const QString named = incomplete->cut + QStringLiteral("：照片数据不完整：文件在图像中途结束");
  const auto imported = waitUntil(
      [&] {
        // The count alone would not tell which of the two copies was taken, so the strip is also
        // asked for each by name: the one without its end marker must be listed and the cut one
        // must not.
        const InfoBar* bar = shownInfoBar(told);
        return bar != nullptr && bar->content() == named && infoBarSeen(*bar) &&
               page().photoList()->countLabel()->text().endsWith(QStringLiteral("共 %1 张").arg(all)) &&
               stripPosition(*_route, incomplete->withoutEndMarker) >= 0 && stripPosition(*_route, incomplete->cut) < 0;
      },
      _safety,
      QStringLiteral("the message %1 naming %2, and the strip counting %3 photos without the cut one").arg(told, named).arg(all));
  if (!imported) return imported;
  _shoot(QStringLiteral("pr_cut_photo_named"), _window);
  return {};
}

// The order is part of the test. Compare and cache need the exposure edit, the tab step needs the
// portrait panel opened just before it, the deletion needs the edited photo current, and the last
// import copies a photo that the second one wrote, f_肖像.jpg, which must keep that name. After a
// failure no later step runs, since each starts from the state the one before it leaves.
std::expected<void, QString> PrRun::run(const QString& folder) {
  const auto photos = writePhotos(QDir(folder).filePath(QStringLiteral("王先生婚纱")));
  if (!photos) return std::unexpected(photos.error());
  const auto created = createProjectFromPaneDrop(_window, kPrPaneIndex, *photos, _safety, QStringLiteral("pr"), _shoot);
  if (!created) return created;
  if (auto opened = openImportedPage(); !opened) return opened;
  if (auto brightened = brightenWithExposure(); !brightened) return brightened;
  if (auto compared = holdCompare(); !compared) return compared;
  if (auto selected = selectPhotos(); !selected) return selected;
  if (auto rawShown = showRawPhoto(); !rawShown) return rawShown;
  if (auto portrait = showPanel(1, QStringLiteral("pr_page_portrait"),
                                [&] { return qobject_cast<PrAdjustView*>(page().shownPanel()) != nullptr; });
      !portrait)
    return portrait;
  if (auto dragged = dragBelowTheEyesTab(); !dragged) return dragged;
  if (auto cropped = cropTall(); !cropped) return cropped;
  if (auto deleted = deleteEditedPhoto(); !deleted) return deleted;
  const QString realPhotos = QDir(folder).filePath(QStringLiteral("客户原片"));
  if (auto real = importRealPhotos(realPhotos); !real) return real;
  return importIncompletePhotos(QDir(folder).filePath(QStringLiteral("残缺原片")),
                                QDir(realPhotos).filePath(QStringLiteral("f_肖像.jpg")));
}

}  // namespace

// The run lives for this call alone, so the references it keeps to `window` and `shoot` stay valid
// throughout. Projects and photos are written below `folder`'s subfolders as the steps need them,
// and nothing here removes them.
std::expected<void, QString> capturePrScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const PrShoot& shoot) {
  PrRun run(window, safety, shoot);
  return run.run(folder);
}
