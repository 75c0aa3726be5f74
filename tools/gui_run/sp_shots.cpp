/*
 * Takes the project page of a running app from a dropped folder to a finished pick and shoots it
 * at four stages. It draws seven photos, most of them made to earn a particular mark, drops them
 * on the home pane, cuts one file short, and starts the pick from the title bar. It then compares
 * the stored marks with the status text, the filter entries and the pixels on screen, and last
 * rests the pointer on the unreadable tile. The steps build on one another, so their order is
 * fixed and the first failure ends the run with a message. Between steps only the window, the wait
 * limit and the shoot callback are kept; the page, its controller and its grid are looked up
 * again.
 */
#include "sp_shots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "event_loop_wait.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/page/detail/sp_project_detail_page.h"
#include "smart_pick/page/detail/sp_project_detail_title_bar.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"
#include "smart_pick/page/grid/sp_project_photo_grid.h"
#include "smart_pick/page/pane/sp_home_pane.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

using SpShoot = std::function<void(const QString& name, QWidget& window)>;

// The duplicate marks land after the session is completed: the grouping needs every photo analysed.
constexpr std::chrono::milliseconds kDuplicateMarksWait{15000};
// The contract models: the detector finds a face where red is bright, the eye classifier calls an eye without
// green closed.
constexpr QRgb kEyesOpenFace = 0xFFFFFF00;
// Full red makes the detector find a face and zero green makes its eyes count as closed; the
// yellow above has both channels full, so its eyes count as open.
constexpr QRgb kEyesClosedFace = 0xFFFF0000;
// Photos are looked up by bare file name in the controller and in the grid, so these names and
// those of the scenes have to stay distinct.
const QString kOpen = QStringLiteral("01_睁眼.png");
const QString kOpenAgain = QStringLiteral("02_睁眼副本.png");
const QString kClosed = QStringLiteral("03_闭眼.png");
const QString kWhite = QStringLiteral("04_过曝.png");
const QString kBlack = QStringLiteral("05_欠曝.png");
constexpr int kScenes = 2;  // sharp scenes without faces, their ramps running opposite ways
// Seven in all: the five named photos and the scenes. The waits, the status text and the filter's
// total compare against this number, so it has to match the list built in writeSpPhotos.
constexpr int kPhotos = 5 + kScenes;
// The second scene, cut short on disk after the import: the pick cannot read it.
const QString kCutShort = QStringLiteral("11_外景.png");
// How long a photographer rests the pointer on a tile before giving up on a tooltip.
constexpr std::chrono::milliseconds kTooltipRest{4000};

// A plain ground with an optional 96 px square standing for a face, its top left corner at the
// given point. Without a face the point is ignored and the frame stays one flat colour, which is
// how the white and the black photo are made.
QImage faceOn(QColor ground, std::optional<QRgb> face, QPoint at) {
  QImage image(640, 480, QImage::Format_RGB888);
  image.fill(ground);
  if (face) QPainter(&image).fillRect(QRect(at, QSize(96, 96)), QColor::fromRgba(*face));
  return image;
}

// Blocks of random greys 4 px wide on a diagonal ramp, falling to the right or to the left: detail all over, so
// the engine judges it sharp, and neither clipped nor crushed.
QImage sharpScene(std::uint32_t seed, bool fallingRight) {
  // The level stays within 20 and 245: the ramp adds at most (800 + 596) / 14 = 99 and the noise
  // at most 63 * 2 = 126. No block reaches pure black or white, so the scene gives no cause for an
  // exposure mark.
  QImage image(800, 600, QImage::Format_RGB888);
  QPainter painter(&image);
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      // Unsigned arithmetic wraps, so the same seed draws the same scene on each run. The noise
      // below takes the top six bits, 0 to 63, as the low bits of such a generator repeat after
      // short cycles.
      seed = seed * 1664525u + 1013904223u;
      const int across = fallingRight ? x : image.width() - x;
      const int level = std::clamp(20 + (across + y) / 14 + static_cast<int>(seed >> 26) * 2, 0, 255);
      painter.fillRect(x, y, 4, 4, QColor(level, level, level));
    }
  }
  return image;
}

// Writes the photos as PNG, which is lossless, so the drawn colours reach the engine unchanged. An
// existing folder is accepted and files of the same name are overwritten. On success the folder
// itself comes back, ready to be dropped on the pane.
std::expected<QString, QString> writeSpPhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  const QColor grey(120, 120, 120);
  // One image is saved under two names, so the two files hold equal pixels and the grouping has a
  // pair to find.
  const QImage open = faceOn(grey, kEyesOpenFace, {280, 200});
  std::vector<std::pair<QString, QImage>> photos{{kOpen, open},
                                                 {kOpenAgain, open},
                                                 {kClosed, faceOn(grey, kEyesClosedFace, {80, 80})},
                                                 {kWhite, faceOn(Qt::white, std::nullopt, {})},
                                                 {kBlack, faceOn(Qt::black, std::nullopt, {})}};
  for (int scene = 0; scene < kScenes; ++scene) {
    // Scene 0 becomes 10_外景.png with seed 977 and a ramp rising to the right; scene 1 becomes
    // 11_外景.png with seed 1954 and a ramp rising to the left. The second name has to equal
    // kCutShort, and the differing seeds and ramps keep the scenes from passing as duplicates of
    // each other.
    photos.emplace_back(QStringLiteral("1%1_外景.png").arg(scene), sharpScene(static_cast<std::uint32_t>(977 * (scene + 1)), scene == 0));
  }
  for (const auto& [name, image] : photos) {
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, "PNG")) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  }
  return folder;
}

// Null while no such page is shown. importTheDrop tests for that as it waits; the later steps
// dereference the result directly and so rely on the page staying open.
SpProjectDetailPage* spPage() { return shownWidget<SpProjectDetailPage>(); }

// The title bar's status as the user reads it: its numbers are coloured with markup.
QString spStatusShown() { return QTextDocumentFragment::fromHtml(spPage()->titleBar()->statusLabel()->text()).toPlainText(); }

// The pointer leads into the controller's list, which a reload replaces. Use it before the event
// loop runs again, or look the photo up anew at each poll as pickOnTheEngine does.
const SpImage* spPhoto(const SpProjectDetailController& controller, const QString& name) {
  for (const SpImage& image : controller.images())
    if (QFileInfo(image.path).fileName() == name) return &image;
  return nullptr;
}

// Each photo's analysis marks, for a failure's message.
QString spMarksShown(const SpProjectDetailController& controller) {
  QStringList lines;
  for (const SpImage& image : controller.images()) {
    lines << QStringLiteral("%1: eye %2 blur %3 over %4 under %5 dup %6")
                 .arg(QFileInfo(image.path).fileName())
                 .arg(image.aiClosedEye)
                 .arg(image.aiBlur)
                 .arg(image.aiOverexposure)
                 .arg(image.aiUnderexposure)
                 .arg(image.aiDuplicate);
  }
  return lines.join(QStringLiteral("; "));
}

// The marks the photos were drawn to earn: the closed eyes, the white and the black frame each with its own
// exposure mark, and one of the two equal photos kept while the other is a duplicate.
std::expected<void, QString> designedMarks(const SpImage& closed, const SpImage& white, const SpImage& black,
                                           const SpImage& open, const SpImage& openAgain) {
  // Blur is not tested here for any photo, nor are the marks of the two scenes. Those enter only
  // through the counts that checkTheMarks compares with the title bar.
  if (!closed.aiClosedEye) return std::unexpected(QStringLiteral("the closed eyes are not marked"));
  if (open.aiClosedEye || openAgain.aiClosedEye) return std::unexpected(QStringLiteral("open eyes are marked closed"));
  if (!white.aiOverexposure || white.aiUnderexposure) return std::unexpected(QStringLiteral("the white frame is not marked overexposed only"));
  if (!black.aiUnderexposure || black.aiOverexposure) return std::unexpected(QStringLiteral("the black frame is not marked underexposed only"));
  // Equality catches both wrong outcomes, neither photo marked and both marked. Which of the two
  // is kept is left open.
  if (open.aiDuplicate == openAgain.aiDuplicate) return std::unexpected(QStringLiteral("not exactly one of the two equal photos is a duplicate"));
  return {};
}

// Each step returns an empty value on success or the message that ends the run. The window and the
// callback are held by reference, so they must outlive the object.
class SpRun {
 public:
  SpRun(QWidget& window, std::chrono::milliseconds safety, const SpShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  std::expected<void, QString> importTheDrop();
  std::expected<void, QString> pickOnTheEngine();
  std::expected<void, QString> checkTheMarks();
  std::expected<void, QString> cutAPhotoShort();
  std::expected<void, QString> restOnTheUnreadableTile();
  // The mean colour the shot shows over the cell of the named photo.
  std::expected<QColor, QString> cellColour(const QString& name);

  QWidget& _window;
  std::chrono::milliseconds _safety;
  const SpShoot& _shoot;
};

// Waits in stages, from the page with its grid, through the count in the title bar, to the
// faded-in thumbnails and a still screen, so a failure tells how far the page got and the shot
// shows it finished.
std::expected<void, QString> SpRun::importTheDrop() {
  const auto imported = waitUntil(
      [] {
        SpProjectDetailPage* page = spPage();
        // The page may not exist yet, or may have no controller or still show another body, at the
        // first polls. The null tests come first because the later ones go through the page.
        if (page == nullptr || page->controller() == nullptr || page->shownBody() != page->photoGrid()) return false;
        const SpPhotoGridView* grid = page->photoGrid()->gridView();
        return grid->isVisible() && grid->photos().size() == static_cast<std::size_t>(kPhotos);
      },
      _safety, QStringLiteral("the page of the new project showing the %1 dropped photos").arg(kPhotos));
  if (!imported) return imported;
  // Before a pick the status is the bare count, "7 张照片"; checkTheMarks expects the longer form
  // with the normal photos.
  const QString status = QStringLiteral("%1 张照片").arg(kPhotos);
  const auto counted = waitUntil([&] { return spStatusShown() == status; }, _safety,
                                 QStringLiteral("the title bar counting %1").arg(status));
  if (!counted) return std::unexpected(counted.error() + QStringLiteral(" (it shows %1)").arg(spStatusShown()));
  const auto faded = waitUntil([] { return photosFadedIn(*spPage()); }, _safety, QStringLiteral("the thumbnails shown"));
  if (!faded) return faded;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("sp_page_imported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("sp_page_imported"), _window);
  return {};
}

// Returns only once the session is completed, all photos are done and the duplicate pair is
// marked, since checkTheMarks reads the stored marks straight away.
std::expected<void, QString> SpRun::pickOnTheEngine() {
  SpProjectDetailTitleBar& bar = *spPage()->titleBar();
  QPushButton* start = bar.actionButton(SpTitleAction::startPick);
  if (start == nullptr) return std::unexpected(QStringLiteral("the title bar offers no start button"));
  if (auto clicked = clickAsUserWhenFree(*start, _safety); !clicked) return clicked;
  const auto running = waitUntil(
      [&] {
        // Fetched again at each poll, since the bar may have no stop button until the pick is
        // under way.
        const QPushButton* stop = bar.actionButton(SpTitleAction::stopPick);
        return spStatusShown().startsWith(QStringLiteral("正在分析")) && stop != nullptr && stop->isVisible();
      },
      _safety, QStringLiteral("the title bar showing the pick under way with its stop button"));
  if (!running) return std::unexpected(running.error() + QStringLiteral(" (it shows %1)").arg(spStatusShown()));
  // Shot without waiting for a still screen, unlike the other stages: such a wait could last until
  // the pick had ended and its status was gone.
  _shoot(QStringLiteral("sp_page_picking"), _window);
  const auto ended = waitUntil(
      [] {
        const SpProjectDetailController* controller = spPage()->controller();
        // The count includes the photo cut short, so an unreadable file has to count as done for
        // this wait to end.
        return controller->project().pickSessionState == SpPickSessionState::completed &&
               controller->pickDoneCount() == kPhotos;
      },
      _safety, QStringLiteral("the pick ending with every photo done"));
  if (!ended) return ended;
  const SpProjectDetailController& controller = *spPage()->controller();
  // Completion does not yet imply the duplicate marks, so they get a wait and a limit of their
  // own. The photos are looked up inside the condition because the list may be replaced between
  // polls.
  const auto marked = waitUntil(
      [&] {
        const SpImage* open = spPhoto(controller, kOpen);
        const SpImage* openAgain = spPhoto(controller, kOpenAgain);
        return open != nullptr && openAgain != nullptr && open->aiDuplicate != openAgain->aiDuplicate;
      },
      kDuplicateMarksWait, QStringLiteral("one of the two equal photos marked a duplicate"));
  if (!marked) return std::unexpected(marked.error() + QStringLiteral(" (%1)").arg(spMarksShown(controller)));
  return {};
}

// Measures the pixels on screen as they stand and does not scroll, so the cell has to be in view
// and the screen settled before the call.
std::expected<QColor, QString> SpRun::cellColour(const QString& name) {
  SpPhotoGridView& grid = *spPage()->photoGrid()->gridView();
  for (int row = 0; row < static_cast<int>(grid.photos().size()); ++row) {
    if (QFileInfo(grid.photos()[static_cast<std::size_t>(row)].path).fileName() != name) continue;
    // The cell's middle, clear of its chips, its frame and the more button.
    const QRect tile = grid.tileRect(row);
    // A band half the tile's width and a quarter of its height, above the middle line. A tile of
    // 200 by 160 gives a band of 100 by 40, starting 50 from the left and 40 from the top.
    const QRect middle = tile.adjusted(tile.width() / 4, tile.height() / 4, -tile.width() / 4, -tile.height() / 2);
    // The tile's rectangle is relative to the grid's viewport and the shot to the window, so the
    // band is shifted by the viewport's place in the shot.
    const QRect viewport = frameInShot(_window, *grid.viewport());
    return meanColour(screenShotOf(_window), middle.translated(viewport.topLeft()));
  }
  return std::unexpected(QStringLiteral("the grid shows no cell of %1").arg(name));
}

// Checks in three layers: the stored marks against the drawing, the title bar's texts against the
// stored marks, and the cells' colours on screen. A wrong text or tint is thus told apart from a
// wrong analysis.
std::expected<void, QString> SpRun::checkTheMarks() {
  const SpProjectDetailController& controller = *spPage()->controller();
  const SpImage* closed = spPhoto(controller, kClosed);
  const SpImage* white = spPhoto(controller, kWhite);
  const SpImage* black = spPhoto(controller, kBlack);
  const SpImage* open = spPhoto(controller, kOpen);
  const SpImage* openAgain = spPhoto(controller, kOpenAgain);
  if (!closed || !white || !black || !open || !openAgain) return std::unexpected(QStringLiteral("a dropped photo is missing"));
  if (auto designed = designedMarks(*closed, *white, *black, *open, *openAgain); !designed)
    return std::unexpected(designed.error() + QStringLiteral(" (%1)").arg(spMarksShown(controller)));
  // What the title bar says: the count of normal photos, and each mark's count in the filter, as stored.
  SpProjectDetailTitleBar& bar = *spPage()->titleBar();
  std::int64_t normal = 0;
  // The same index, 0 to 4, runs through these kinds, the counts and the labels below, so the
  // three have to keep one order, which is also the order of the filter's entries.
  const SpPhotoFilterKind kinds[] = {SpPhotoFilterKind::closedEye, SpPhotoFilterKind::blur, SpPhotoFilterKind::overexposure,
                                     SpPhotoFilterKind::underexposure, SpPhotoFilterKind::duplicate};
  int counts[5] = {};
  // Named, not pointed at: the waits below run the event loop, and a reload replaces the photos.
  QString normalName;
  for (const SpImage& image : controller.images()) {
    normal += image.isNormal() ? 1 : 0;
    if (image.isNormal() && normalName.isEmpty()) normalName = QFileInfo(image.path).fileName();
    // A photo with two issues is counted under both, so the five counts may add up to more than
    // the photos that are not normal.
    for (int kind = 0; kind < 5; ++kind) counts[kind] += image.hasIssue(kinds[kind]) ? 1 : 0;
  }
  if (normalName.isEmpty()) return std::unexpected(QStringLiteral("no photo is normal, not even the sharp scenes"));
  std::int64_t unreadable = 0;
  for (const SpImage& image : controller.images()) unreadable += image.analysisState == SpImageAnalysisState::unreadable ? 1 : 0;
  // With 3 normal photos and 1 unreadable one this reads "7 张照片，共 3 张正常，1 张无法读取"; the last part is
  // left out when every photo could be read.
  const QString status = QStringLiteral("%1 张照片，共 %2 张正常").arg(kPhotos).arg(normal) +
                         (unreadable > 0 ? QStringLiteral("，%1 张无法读取").arg(unreadable) : QString());
  const auto counted = waitUntil([&] { return spStatusShown() == status; }, _safety,
                                 QStringLiteral("the title bar saying %1").arg(status));
  if (!counted) return std::unexpected(counted.error() + QStringLiteral(" (it shows %1)").arg(spStatusShown()));
  if (!bar.filterBox()->isVisible()) return std::unexpected(QStringLiteral("no filter after the pick"));
  QStringList items;
  for (int item = 0; item < bar.filterBox()->count(); ++item) items << bar.filterBox()->itemText(item);
  QStringList expected{QStringLiteral("全部 (%1)").arg(kPhotos)};
  const QString labels[5] = {QStringLiteral("闭眼"), QStringLiteral("模糊"), QStringLiteral("过曝"), QStringLiteral("欠曝"),
                             QStringLiteral("重复")};
  for (int kind = 0; kind < 5; ++kind) expected << QStringLiteral("%1 (%2)").arg(labels[kind]).arg(counts[kind]);
  // The comparison covers the text, the number and the order of the entries; a kind without photos
  // is still expected, with (0).
  if (items != expected)
    return std::unexpected(QStringLiteral("the filter offers %1, not %2").arg(items.join(u' '), expected.join(u' ')));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the marked cells")); !still)
    return std::unexpected(still.error());
  // A marked photo's cell takes the red of its issue: the white frame turns pink, a normal photo keeps its grey.
  const auto marked = cellColour(kWhite);
  if (!marked) return std::unexpected(marked.error());
  // White has equal red and green, so a gap of 12 or more comes from the tint: 255 against 225
  // passes, 230 against 220 does not. The floor of 200 for red makes sure the bright photo is what
  // was measured, not something dark in its place.
  if (marked->red() - marked->green() < 12 || marked->red() < 200)
    return std::unexpected(QStringLiteral("the overexposed photo's cell shows %1, not its red mark").arg(marked->name()));
  const auto plain = cellColour(normalName);
  if (!plain) return std::unexpected(plain.error());
  // Red is weighed against green alone. The greys have the two equal, and so does the yellow of an
  // open-eyed face, so either kind of normal photo gives a gap near 0; 6 is the tolerance.
  if (std::abs(plain->red() - plain->green()) > 6)
    return std::unexpected(QStringLiteral("the normal photo's cell shows %1, tinted").arg(plain->name()));
  _shoot(QStringLiteral("sp_page_picked"), _window);
  return {};
}

// Runs after the import, which has waited for the thumbnails, and before the pick, so the grid
// shows the photo as whole while the engine meets a broken file.
std::expected<void, QString> SpRun::cutAPhotoShort() {
  const SpImage* photo = spPhoto(*spPage()->controller(), kCutShort);
  if (photo == nullptr) return std::unexpected(QStringLiteral("%1 was not imported").arg(kCutShort));
  QFile file(photo->path);
  // Opening for reading and writing keeps the content, where writing alone would empty the file.
  // The 64 bytes left hold the PNG signature and header, 8 + 25 = 33 bytes, but hardly any pixel
  // data, so the file still starts like a PNG.
  if (!file.open(QIODevice::ReadWrite) || !file.resize(64))
    return std::unexpected(QStringLiteral("cannot cut %1 short: %2").arg(photo->path, file.errorString()));
  return {};
}

// The visible tooltip window and its text, if one shows.
QLabel* shownTip() {
  // QTipLabel is private to Qt, so it is matched by class name; it derives from QLabel, which
  // makes the cast work. Hidden ones are skipped, as Qt may keep a tooltip's window for a while
  // after it stops showing.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->inherits("QTipLabel")) return qobject_cast<QLabel*>(top);
  return nullptr;
}

// The pointer brought onto the tile of the photo the pick could not read, through the window, and rested there as
// a photographer does: the reason shows in a tooltip on screen and stays while the pointer rests.
std::expected<void, QString> SpRun::restOnTheUnreadableTile() {
  SpPhotoGridView& grid = *spPage()->photoGrid()->gridView();
  int row = -1;
  for (int at = 0; at < static_cast<int>(grid.photos().size()); ++at)
    if (QFileInfo(grid.photos()[static_cast<std::size_t>(at)].path).fileName() == kCutShort) row = at;
  if (row < 0) return std::unexpected(QStringLiteral("the grid shows no tile of %1").arg(kCutShort));
  const SpImage* photo = spPhoto(*spPage()->controller(), kCutShort);
  // Tested before any pointer movement, so a pick that read the photo after all is reported as
  // such and not as a tooltip that failed to appear.
  if (photo == nullptr || photo->analysisState != SpImageAnalysisState::unreadable)
    return std::unexpected(QStringLiteral("the pick did not find %1 unreadable").arg(kCutShort));
  grid.scrollTo(grid.model()->index(row, 0));
  // Scrolling moves the tiles, so the tile's place is worked out only after the screen has
  // settled. The photo pointer above is not used past this wait.
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the grid scrolled to the tile")); !still)
    return std::unexpected(still.error());
  QWindow* handle = _window.windowHandle();
  const QPoint centre = grid.viewport()->mapTo(&_window, grid.tileRect(row).center());
  // Two moves, so that the one onto the centre is a real movement even if the pointer already lay
  // there.
  QTest::mouseMove(handle, centre - QPoint(12, 8));
  QTest::mouseMove(handle, centre);
  const auto told = waitUntil([] { return shownTip() != nullptr && shownTip()->text().startsWith(QStringLiteral("无法读取此文件")); },
                              kTooltipRest, QStringLiteral("the reason in a tooltip over the unreadable tile"));
  if (!told) return told;
  // Still there after the rest a photographer gives it, and drawn on screen where its window lies.
  const auto stays = waitUntil([] { return shownTip() == nullptr; }, kTooltipRest, QStringLiteral("the tooltip gone"));
  if (stays) return std::unexpected(QStringLiteral("the reason went away while the pointer rested on the tile"));
  // Fetched after the wait, whose last poll still found a tooltip; one taken earlier could have
  // been replaced meanwhile.
  QLabel& tip = *shownTip();
  const QImage shot = screenShotOf(_window);
  // From global coordinates to those of the shot, whose origin is the corner of the window's
  // frame: a tooltip at (500, 400) over a window at (100, 50) lies at (400, 350).
  const QRect onScreen = QRect(tip.mapToGlobal(QPoint(0, 0)) - _window.frameGeometry().topLeft(), tip.size());
  if (!shot.rect().contains(onScreen)) return std::unexpected(QStringLiteral("the tooltip lies outside the window"));
  const QColor drawn = meanColour(shot, onScreen);
  // The tooltip rendered by itself gives the colour to expect. If something covers it on screen,
  // or it was never painted there, the two means drift apart.
  const QColor own = meanColour(tip.grab().toImage(), tip.rect());
  // The three channel differences are added up, so 8 in each, 24 together, still passes and 9 in
  // each does not.
  if (std::abs(drawn.red() - own.red()) + std::abs(drawn.green() - own.green()) + std::abs(drawn.blue() - own.blue()) > 24)
    return std::unexpected(QStringLiteral("the screen shows %1 where the tooltip %2 lies").arg(drawn.name(), own.name()));
  _shoot(QStringLiteral("sp_page_unreadable_tip"), _window);
  return {};
}

std::expected<void, QString> SpRun::run(const QString& folder) {
  const auto photos = writeSpPhotos(QDir(folder).filePath(QStringLiteral("婚礼外景")));
  if (!photos) return std::unexpected(photos.error());
  const auto created = createProjectFromPaneDrop(_window, kSpPaneIndex, *photos, _safety, QStringLiteral("sp"), _shoot);
  if (!created) return created;
  // The file is cut between the import, which supplies its path, and the pick, which has to find
  // it unreadable. Resting on the tile comes last because it scrolls the grid, while the colour
  // checks read the cells where they lie.
  for (auto step : {&SpRun::importTheDrop, &SpRun::cutAPhotoShort, &SpRun::pickOnTheEngine, &SpRun::checkTheMarks}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  return restOnTheUnreadableTile();
}

}  // namespace

// The run finishes within this call, so the references SpRun keeps to the window and the callback
// stay valid throughout.
std::expected<void, QString> captureSpScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot) {
  SpRun run(window, safety, shoot);
  return run.run(folder);
}
