/*
 * Plays one pick project from start to end in the running app: it writes numbered photos, drops
 * their folder on the pane, and follows the project through sharing, settings, ticking and a
 * client's pick in a browser. PpRun holds the sequence, and its steps depend on their order, since
 * each starts on the screen the one before it left, either the pane or the pick page. Widgets are
 * mostly looked up when needed, because moving between screens replaces them; the project id is
 * what finds the card again. The first failing step ends the run with its message.
 */
#include "pp_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "page/component/project_card/project_card.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/dock/pp_pick_confirm_dock.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "pick_photo/page/grid/pp_pick_photo_grid.h"
#include "pick_photo/page/marking/pp_photo_mark_overlay.h"
#include "pick_photo/page/package/pp_pick_package_chooser.h"
#include "pick_photo/page/pane/pp_create_project_dialog.h"
#include "pick_photo/page/pane/pp_home_pane.h"
#include "pick_photo/page/pane/pp_project_card.h"
#include "pick_photo/page/pane/pp_project_pane.h"
#include "pick_photo/page/pick_photo_page.h"
#include "pick_photo/page/project/pp_pick_phase_badge.h"
#include "pick_photo/page/remote/remote_pick_server_dialog.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/share/pp_share_link_dialog.h"
#include "pick_link_browser.h"
#include "pp_settings_shots.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// pageShowsAllPhotos waits for exactly this count, and scrollToEnd needs enough photos to overflow
// the grid. A count above 999 would outgrow the three digits in the file names.
constexpr int kPhotoCount = 200;
// tickNext picks its targets by their place in the view, so at least this many ticks have to be
// visible at once without scrolling.
constexpr int kTicked = 3;
// Landscape, portrait, square and a tall panorama, in turn: the masonry columns end at different heights.
constexpr QSize kShapes[] = {{900, 600}, {600, 900}, {800, 800}, {500, 1000}};
// Quoted in the failure message of tickPhotos. The test there uses limits for red and green, not
// this exact colour.
const QColor kTickGreen(0x00, 0xE6, 0x4B);
const QString kWatermarkText = QStringLiteral("SAMPLE 样片");

// Returns the folder it was given once the photos are written. A failed write stops at that photo
// and leaves the earlier ones in place.
std::expected<QString, QString> writePhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  for (int i = 0; i < kPhotoCount; ++i) {
    QImage image(kShapes[static_cast<std::size_t>(i) % std::size(kShapes)], QImage::Format_RGB888);
    // The hue has to stay within 0 to 359. As 37 and 360 share no factor, it repeats only after
    // 360 photos: indexes 0, 1 and 10 get hues 0, 37 and 10, and neighbours are easy to tell
    // apart.
    image.fill(QColor::fromHsv((i * 37) % 360, 90, 150));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i + 1));
    // Ends the painting before the image is saved, so the number is complete in the file.
    painter.end();
    // Numbers are padded to three digits, as in 客片_007.jpg, so sorting by name gives the same
    // order as sorting by number.
    const QString path = QDir(folder).filePath(QStringLiteral("客片_%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
    if (!image.save(path, "JPEG", 85)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  }
  return folder;
}

// One run over one window. Apart from the project id it carries no state between steps; what a
// step needs from an earlier one is read from the screen or from the app's own objects.
class PpRun {
 public:
  PpRun(QWidget& window, QString browserShots, std::chrono::milliseconds safety, const PpShoot& shoot)
      : _window(window), _browserShots(std::move(browserShots)), _safety(safety), _shoot(shoot) {}

  // Returns after the last step or at the first failure, and leaves the app on whatever screen
  // that was.
  std::expected<void, QString> run(const QString& folder);

 private:
  // This and page() search afresh on every call and give null while their widget is not shown, so
  // a null page() also serves as the sign that the pick page was left.
  static PpProjectPane* pane() { return shownWidget<PpProjectPane>(); }
  static PickPhotoPage* page() { return shownWidget<PickPhotoPage>(); }
  static PpCreateProjectDialog* createDialog() {
    auto* dialog = shownWidget<PpCreateProjectDialog>();
    // A dialog that is shown but does not report itself open counts as absent, so the steps do not
    // act on it.
    return dialog != nullptr && dialog->isOpen() ? dialog : nullptr;
  }
  // The marking controls of the cells in view, top to bottom, left to right.
  static std::vector<PpPhotoMarkOverlay*> tickButtonsInView();
  // The page's photos loaded, its grid laid out and the cells in view showing their thumbnails.
  static bool pageShowsAllPhotos();

  std::expected<void, QString> openPane();
  std::expected<void, QString> remotePickDialog();
  std::expected<void, QString> createProject(const QString& photos);
  std::expected<void, QString> scrollToEnd();
  // The page's close button, and the pane back with the project's card, shot as `shot` once its badge shows
  // (reading `phase` when one is given).
  std::expected<void, QString> backToPane(const std::optional<QString>& phase, const QString& shot);
  // The project's card as the pane shows it; null when it is not shown.
  ProjectCard* projectCard() const;
  std::expected<void, QString> openProjectFromCard();
  std::expected<void, QString> chooseTickMode();
  // Dereferences the pane unchecked, so the pane has to be on screen; chooseTickMode leaves it
  // there.
  std::expected<void, QString> presetManager() { return shootPresetManager(*pane(), _window, _safety, _shoot); }
  std::expected<void, QString> tickPhotos();
  // Ticks the photo of the tick button `ticked` in view, once the earlier ticks show.
  std::expected<void, QString> tickNext(int ticked);
  // The dock's "优惠套餐" opens the package chooser with the project's package, closed by its ✕.
  std::expected<void, QString> packageChooser();
  // The pick link opened in Chromium by a client who ticks a photo there and confirms the pick, which the
  // grid, the dock and the card show; then "失效链接" in the link dialog turns the client's page to the
  // invalid-link view.
  std::expected<void, QString> browserPick();
  std::expected<void, QString> browserTickAndConfirm(PickLinkBrowser& browser);
  // The project's settings from its card: the watermark switched on with a text.
  std::expected<void, QString> watermarkOn();
  std::expected<void, QString> invalidateLink(PickLinkBrowser& browser);
  // The title bar's share menu entry `entry` opens its link dialog, shown once the link is loaded.
  std::expected<QPointer<PpShareLinkDialogBody>, QString> openShareDialog(const QString& entry);
  std::expected<void, QString> closeShareDialog(QPointer<PpShareLinkDialogBody> body);
  // The same, shot as `shot` and closed.
  std::expected<void, QString> shareDialog(const QString& entry, const QString& shot);
  std::expected<void, QString> pickShareDialog() { return shareDialog(QStringLiteral("选片分享"), QStringLiteral("pp_pick_share_dialog")); }
  std::expected<void, QString> deliveryShareDialog() {
    return shareDialog(QStringLiteral("交付分享"), QStringLiteral("pp_delivery_share_dialog"));
  }

  QWidget& _window;
  QString _browserShots;
  std::chrono::milliseconds _safety;
  // A reference, so the callback passed in has to outlive the run. capturePpScreens keeps its
  // PpRun local for the length of the call.
  const PpShoot& _shoot;
  // Set by createProject as soon as the page shows the photos. Steps that go through projectCard
  // must come after that, since the card is matched by this id.
  std::int64_t _projectId = 0;
};

std::vector<PpPhotoMarkOverlay*> PpRun::tickButtonsInView() {
  std::vector<PpPhotoMarkOverlay*> shown;
  PickPhotoPage* shownPage = page();
  // Without a page or a grid the list is empty, which pageShowsAllPhotos reads as not ready yet.
  if (shownPage == nullptr || shownPage->grid() == nullptr) return shown;
  const QRect view = shownPage->grid()->viewport()->rect();
  for (PpPhotoMarkOverlay* overlay : shownPage->grid()->findChildren<PpPhotoMarkOverlay*>()) {
    if (!overlay->isVisible()) continue;
    // The centre of the tick decides, not the cell: a cell that is half scrolled out still counts
    // if its tick can be clicked, and is left out if the tick lies beyond the edge.
    const QPoint tick = overlay->mapTo(shownPage->grid()->viewport(), overlay->tickRect().center());
    if (view.contains(tick)) shown.push_back(overlay);
  }
  const auto placeOf = [](const PpPhotoMarkOverlay* overlay) { return overlay->mapToGlobal(QPoint(0, 0)); };
  // findChildren gives the order of the object tree, which says nothing about places on screen.
  // Cells at (300,100), (10,400) and (10,100) come out as (10,100), (300,100), (10,400).
  std::ranges::sort(shown, [&](const PpPhotoMarkOverlay* a, const PpPhotoMarkOverlay* b) {
    const QPoint pa = placeOf(a);
    const QPoint pb = placeOf(b);
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return shown;
}

// Every built cell of the grid shows its thumbnail in full, none still decoding or fading in.
bool ppThumbnailsSettled(const PpPickPhotoGrid& grid) {
  // True for a grid with no cells at all, so both callers also ask for cells: pageShowsAllPhotos
  // for ticks in view, scrollToEnd for a built cell count above zero.
  return std::ranges::all_of(grid.findChildren<PickPhotoGridCell*>(),
                             [](const PickPhotoGridCell* cell) { return cell->thumbnailSettled(); });
}

bool PpRun::pageShowsAllPhotos() {
  PickPhotoPage* shownPage = page();
  if (shownPage == nullptr || shownPage->controller() == nullptr || shownPage->grid() == nullptr) return false;
  const PickPhotoController& controller = *shownPage->controller();
  // The loading flag and the count are tested before the widgets, so the search through the cells
  // runs only once the controller has its photos. One photo too many fails as well as one too few.
  return !controller.isLoading() && std::ssize(controller.photos()) == kPhotoCount && shownPage->grid()->isVisible() &&
         !tickButtonsInView().empty() &&
         ppThumbnailsSettled(*shownPage->grid());
}

std::expected<void, QString> PpRun::openPane() {
  // Starts from the home frame; with another screen in the window the run stops here.
  auto* home = _window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  RailButton* rail = home->navPane()->paneButton(kPpPaneIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no pick pane button"));
  if (auto clicked = clickAsUserWhenFree(*rail, _safety); !clicked) return clicked;
  // The pane can be on screen before it has a body, so both are awaited before the shot.
  const auto listed = waitUntil([] { return pane() != nullptr && pane()->currentBody() != nullptr; }, _safety,
                                QStringLiteral("the pick pane with its list loaded"));
  if (!listed) return listed;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_pane")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_pane"), _window);
  return {};
}

std::expected<void, QString> PpRun::remotePickDialog() {
  if (auto clicked = clickAsUserWhenFree(*pane()->remoteButton(), _safety); !clicked) return clicked;
  // The address label appears some time after the dialog, so the wait is for the label and not for
  // the dialog alone.
  const auto addressed = waitUntil(
      [] {
        const auto* body = shownWidget<RemotePickServerBody>();
        const auto* address = body != nullptr ? body->findChild<QLabel*>(QStringLiteral("ppRemoteAddress")) : nullptr;
        return address != nullptr && address->isVisible();
      },
      _safety, QStringLiteral("the remote pick switch dialog with the machine's address"));
  if (!addressed) return addressed;
  QPointer<RemotePickServerBody> body = shownWidget<RemotePickServerBody>();
  // Checked before anything in the dialog is clicked, so this is the state it opens in: the first
  // tab at its own width.
  if (body->tab() != 0 || body->dialogWidth() != RemotePickServerBody::kDirectWidth)
    return std::unexpected(QStringLiteral("the dialog opens on tab %1, %2 wide").arg(body->tab()).arg(body->dialogWidth()));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_remote_pick_dialog")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_remote_pick_dialog"), _window);
  // The dialog may build its switch again once the address is known: the one shown is clicked.
  QPushButton* toggle = nullptr;
  const auto offered = waitUntil(
      [&] {
        // Cleared on each poll, because a button found earlier may have been deleted since. With
        // the dialog gone the list is empty and the wait goes on.
        toggle = nullptr;
        for (QPushButton* shown : body ? body->findChildren<QPushButton*>(QStringLiteral("ppRemoteToggle")) : QList<QPushButton*>())
          if (shown->isVisible() && shown->text() == QStringLiteral("立即开启")) toggle = shown;
        return toggle != nullptr;
      },
      _safety, QStringLiteral("the dialog offering \"立即开启\""));
  if (!offered) return offered;
  // The step passes only on a machine with a reachable public IPv6 address, since switching on is
  // refused otherwise.
  if (auto clicked = clickAsUserWhenFree(*toggle, _safety); !clicked) return clicked;
  // The closed dialog is the sign of success. The function passed last looks for the two refusal
  // bars and hands the wait the text of the one shown, so a refusal is reported by its reason.
  const auto enabled = waitUntil([&] { return !body || !body->isVisible(); }, _safety,
                                 QStringLiteral("the dialog closing once remote picking is on and reachable"),
                                 []() -> std::optional<QString> {
                                   for (const char* refused : {"开启失败：未检测到公网 IPv6", "开启失败：IPv6外网不可达"}) {
                                     if (shownInfoBar(QString::fromUtf8(refused)) != nullptr) return QString::fromUtf8(refused);
                                   }
                                   return std::nullopt;
                                 });
  if (!enabled) return enabled;
  // The dialog closing does not yet show that the user was told, so the info bar is awaited on its
  // own.
  const auto told = waitUntil([] { return shownInfoBar(QStringLiteral("远程选片已开启，外网可访问")) != nullptr; }, _safety,
                              QStringLiteral("the info bar that remote picking is on"));
  if (!told) return told;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_remote_pick_on")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_remote_pick_on"), _window);
  return {};
}

std::expected<void, QString> PpRun::createProject(const QString& photos) {
  // The folder is dropped on the pane's drop target, and a refusal is reported at once instead of
  // as a timeout on the dialog.
  if (!dropFolderOn(*pane()->dropTarget(), photos)) return std::unexpected(QStringLiteral("the pane refused %1").arg(photos));
  const auto asked = waitUntil([] { return createDialog() != nullptr; }, _safety,
                               QStringLiteral("the create dialog after the drop"));
  if (!asked) return asked;
  QPointer<PpCreateProjectDialog> dialog = createDialog();
  // cleanPath removes a trailing slash, after which fileName would be empty: both a/客片二百张 and
  // a/客片二百张/ give 客片二百张.
  const QString folderName = QFileInfo(QDir::cleanPath(photos)).fileName();
  if (dialog->enteredName() != folderName)
    return std::unexpected(QStringLiteral("the dialog names the project %1, not %2").arg(dialog->enteredName(), folderName));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_create_dialog")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_create_dialog"), _window);
  if (auto confirmed = clickAsUserWhenFree(*dialog->createButton(), _safety); !confirmed) return confirmed;
  const auto opened = waitUntil([] { return pageShowsAllPhotos(); }, _safety,
                                QStringLiteral("the pick page showing the %1 photos").arg(kPhotoCount));
  if (!opened) return opened;
  // Makes the dock's later appearance meaningful: tickPhotos takes a visible dock as a result of
  // the ticks.
  if (page()->dock()->isVisible()) return std::unexpected(QStringLiteral("the dock shows before anything is marked"));
  // Read while the page is open, as the page's controller is where the id comes from.
  _projectId = page()->controller()->project().id;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_page_star_mode")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_page_star_mode"), _window);
  return {};
}

std::expected<void, QString> PpRun::scrollToEnd() {
  QScrollBar* bar = page()->grid()->verticalScrollBar();
  // With nothing to scroll, the loop below would end at once and the shot would pass for the
  // grid's end.
  if (bar->maximum() <= 0) return std::unexpected(QStringLiteral("the grid of %1 photos does not scroll").arg(kPhotoCount));
  // A delta of -120 is one wheel notch downwards. The maximum is read again on each turn in case
  // the grid grows while it scrolls, and the limit of 2000 notches ends the loop if the wheel
  // moves nothing.
  for (int notch = 0; notch < 2000 && bar->value() < bar->maximum(); ++notch) {
    if (auto turned = wheelAsUser(*page()->grid(), -120); !turned) return turned;
  }
  if (bar->value() != bar->maximum()) return std::unexpected(QStringLiteral("the wheel stopped short of the grid's end"));
  // The cells at the end may be built only when scrolled to, so their thumbnails are awaited again
  // although the page was settled at the top.
  const auto built = waitUntil([] { return page()->grid()->builtCellCount() > 0 && ppThumbnailsSettled(*page()->grid()); },
                               _safety, QStringLiteral("the last rows' cells with their thumbnails shown"));
  if (!built) return built;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_page_scrolled_end")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_page_scrolled_end"), _window);
  return {};
}

std::expected<QPointer<PpShareLinkDialogBody>, QString> PpRun::openShareDialog(const QString& entry) {
  auto* share = page()->titleBar()->findChild<QToolButton*>(QStringLiteral("ppPickShare"));
  if (share == nullptr || !share->isVisible()) return std::unexpected(QStringLiteral("the title bar shows no share button"));
  if (auto clicked = clickAsUserWhenFree(*share, _safety); !clicked) return std::unexpected(clicked.error());
  // The menu needs no wait of its own here, since choosePopupEntry waits for it.
  if (auto chosen = choosePopupEntry(entry, _safety); !chosen) return std::unexpected(chosen.error());
  const auto loaded = waitUntil(
      [] {
        const auto* body = shownWidget<PpShareLinkDialogBody>();
        // The prefix accepts http and https links alike, and keeps an empty or unfinished link
        // from being shot or passed to the browser.
        return body != nullptr && body->loaded() && body->url().startsWith(QStringLiteral("http"));
      },
      _safety, QStringLiteral("the %1 dialog with its link").arg(entry));
  if (!loaded) return std::unexpected(loaded.error());
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the share link dialog")); !still)
    return std::unexpected(still.error());
  return QPointer<PpShareLinkDialogBody>(shownWidget<PpShareLinkDialogBody>());
}

std::expected<void, QString> PpRun::closeShareDialog(QPointer<PpShareLinkDialogBody> body) {
  // A body that is already gone gets no key, and the wait below then succeeds at once.
  if (body) pressKeyAsUser(*body, Qt::Key_Escape);
  return waitUntil([&] { return !body || !body->isVisible(); }, _safety, QStringLiteral("the link dialog closed by Escape"));
}

// Leaves the pick page as it was, so several share dialogs can follow one another.
std::expected<void, QString> PpRun::shareDialog(const QString& entry, const QString& shot) {
  const auto body = openShareDialog(entry);
  if (!body) return std::unexpected(body.error());
  _shoot(shot, _window);
  return closeShareDialog(*body);
}

ProjectCard* PpRun::projectCard() const {
  PpProjectPane* shownPane = pane();
  if (shownPane == nullptr) return nullptr;
  for (ProjectCard* candidate : shownPane->findChildren<ProjectCard*>()) {
    // The data of another kind of card gives null in the cast and the card is passed over.
    const auto* data = dynamic_cast<const PpProjectCardData*>(&candidate->data());
    // Matched by id and not by name, since another project made from a folder of the same name
    // would look alike.
    if (candidate->isVisible() && data != nullptr && data->project().id == _projectId) return candidate;
  }
  return nullptr;
}

std::expected<void, QString> PpRun::backToPane(const std::optional<QString>& phase, const QString& shot) {
  auto* close = page()->titleBar()->findChild<QToolButton*>(QStringLiteral("ppPickClose"));
  if (close == nullptr) return std::unexpected(QStringLiteral("the title bar has no close button"));
  if (auto clicked = clickAsUserWhenFree(*close, _safety); !clicked) return clicked;
  // Three things have to hold together: the pick page gone, the card there, and its badge visible.
  // Without a phase any badge text will do; with 已选片 the wait lasts until the badge reads exactly
  // that.
  const auto back = waitUntil(
      [&] {
        ProjectCard* card = projectCard();
        const auto* badge = card != nullptr ? card->findChild<PpPickPhaseBadge*>() : nullptr;
        return page() == nullptr && badge != nullptr && badge->isVisible() && (!phase || badge->text() == *phase);
      },
      _safety, QStringLiteral("the pane with the project's card reading %1").arg(phase.value_or(QStringLiteral("its phase"))));
  if (!back) return back;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the project pane")); !still)
    return std::unexpected(still.error());
  _shoot(shot, _window);
  return {};
}

// Needs the pane on screen. It returns only when the photos are loaded and ticks are in view, so
// the caller can use page() and its grid straight away.
std::expected<void, QString> PpRun::openProjectFromCard() {
  ProjectCard* card = projectCard();
  if (card == nullptr) return std::unexpected(QStringLiteral("the pane shows no card of the project"));
  if (auto clicked = clickAsUserWhenFree(*card, _safety); !clicked) return clicked;
  return waitUntil([] { return pageShowsAllPhotos(); }, _safety, QStringLiteral("the pick page opened from its card"));
}

std::expected<void, QString> PpRun::chooseTickMode() {
  if (auto back = backToPane(std::nullopt, QStringLiteral("pp_pane_project")); !back) return back;
  // The card can be dereferenced because backToPane has just waited for the badge on it.
  const auto dialog = openProjectSettings(*projectCard(), _safety);
  if (!dialog) return std::unexpected(dialog.error());
  if (auto chosen = chooseTickModeAndShootTabs(**dialog, _window, _safety, _shoot); !chosen) return chosen;
  // Closing the settings leaves the run on the pane, where presetManager starts and where
  // tickPhotos finds the card to open.
  return closeSettings(*dialog, _safety);
}

// With ticked at 2, it waits for the dock to count 2, needs at least 3 ticks in view, clicks the
// one at index 2 and waits for the controller to count 3. Before the first tick there is no dock
// to wait for.
std::expected<void, QString> PpRun::tickNext(int ticked) {
  // What the last tick changed settles first, as the user sees it: the dock counting it and the screen still.
  if (ticked > 0) {
    const auto docked = waitUntil([&] { return page()->dock()->isVisible() && page()->dock()->view().picked == ticked; },
                                  _safety, QStringLiteral("the confirm dock counting %1 photos").arg(ticked));
    if (!docked) return docked;
  }
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the grid before tick %1").arg(ticked + 1)); !still)
    return std::unexpected(still.error());
  // Collected again for each tick, since the dock's appearance or a rebuilt cell can change what
  // is in view. The index only leads to a new photo while the grid keeps its scroll position.
  std::vector<PpPhotoMarkOverlay*> buttons = tickButtonsInView();
  if (std::ssize(buttons) <= ticked)
    return std::unexpected(QStringLiteral("only %1 tick buttons in view").arg(buttons.size()));
  const QPointer<PpPhotoMarkOverlay> button = buttons[static_cast<std::size_t>(ticked)];
  // Remembered before the click, because the overlay may be gone by the time the failure message
  // asks what lies at this point.
  const QPoint at = button->mapToGlobal(button->tickRect().center());
  if (auto clicked = clickAsUserWhenFree(*button, _safety, button->tickRect().center()); !clicked) return clicked;
  // A click that reached the tick counts at once; one that did not would leave the count as it was.
  const auto counted = [&] { return page() != nullptr && page()->controller()->getSelectedCount() == ticked + 1; };
  // Gives the wait a reason to report when the page has left the screen, a case in which the count
  // can no longer be reached.
  const auto missed = [&]() -> std::optional<QString> {
    if (page() == nullptr) return QStringLiteral("the pick page went from the screen (%1 shows)").arg(describeWidget(QApplication::activeWindow()));
    return std::nullopt;
  };
  const auto stored = waitUntil(counted, _safety, QStringLiteral("tick %1 counted").arg(ticked + 1), missed);
  if (stored) return stored;
  // Adds to the timeout what is needed to tell a missed click from a lost one: the count, the
  // widget at the clicked point and whether the overlay still exists. A count of -1 means the page
  // was gone.
  return std::unexpected(QStringLiteral("%1: %2 photos counted, %3 under the pointer, the tick's controls %4")
                             .arg(stored.error())
                             .arg(page() != nullptr ? page()->controller()->getSelectedCount() : -1)
                             .arg(describeWidget(QApplication::widgetAt(at)), button ? QStringLiteral("still shown") : QStringLiteral("gone")));
}

std::expected<void, QString> PpRun::tickPhotos() {
  if (auto opened = openProjectFromCard(); !opened) return opened;
  // The page must have picked up the mode stored in the settings; 0 is 勾选模式, and the ticks below
  // mean nothing in another mode.
  if (page()->controller()->pickMode() != 0)
    return std::unexpected(QStringLiteral("the page picks in mode %1 after 勾选模式").arg(page()->controller()->pickMode()));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_page_tick_mode")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_page_tick_mode"), _window);
  for (int i = 0; i < kTicked; ++i) {
    if (auto ticked = tickNext(i); !ticked) return ticked;
  }
  // tickNext checks the dock only for the ticks before its own, so the last one is awaited here.
  const auto docked = waitUntil([] { return page()->dock()->isVisible() && page()->dock()->view().picked == kTicked; },
                                _safety, QStringLiteral("the confirm dock counting %1 photos").arg(kTicked));
  if (!docked) return docked;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the confirm dock")); !still)
    return std::unexpected(still.error());
  const QImage shot = screenShotOf(_window);
  // The list has the same order as in tickNext, so its front is the overlay that was clicked
  // first.
  PpPhotoMarkOverlay* first = tickButtonsInView().front();
  // Six pixels are cut from each side to keep the tick's edge and the photo around it out of the
  // mean.
  QRect tick = first->tickRect().adjusted(6, 6, -6, -6);
  // Moves the rectangle from the overlay's coordinates to those of the shot: an overlay at
  // (100,50) with the trimmed tick at (16,16) is measured from (116,66).
  tick.moveTopLeft(frameInShot(_window, *first).topLeft() + tick.topLeft());
  const QColor seen = meanColour(shot, tick);
  // The full green has red 0 and green 230. If a fifth of the area were white, the mean would be
  // red 51 and green 235, which still passes, while a white or grey area fails on its red or its
  // green.
  if (seen.green() < 150 || seen.red() > 100)
    return std::unexpected(QStringLiteral("the first ticked cell's tick shows %1, not %2").arg(seen.name(), kTickGreen.name()));
  _shoot(QStringLiteral("pp_page_ticked_dock"), _window);
  return {};
}

std::expected<void, QString> PpRun::packageChooser() {
  auto* offers = page()->dock()->findChild<QPushButton*>(QStringLiteral("ppPickDockOffers"));
  // The button is expected because chooseTickModeAndShootTabs gave the project an upsell package;
  // without that step there would be no package to offer.
  if (offers == nullptr || !offers->isVisible()) return std::unexpected(QStringLiteral("the dock offers no 优惠套餐"));
  if (auto clicked = clickAsUserWhenFree(*offers, _safety); !clicked) return clicked;
  QPointer<PpPickPackageChooser> chooser;
  const auto listed = waitUntil(
      [&] {
        // The chooser can appear before its list, so both are looked for on each poll.
        chooser = shownWidget<PpPickPackageChooser>();
        return chooser && chooser->list() != nullptr && chooser->list()->isVisible();
      },
      _safety, QStringLiteral("the package chooser with the project's package"));
  if (!listed) return listed;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_package_chooser")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_package_chooser"), _window);
  auto* close = chooser->findChild<QToolButton*>(QStringLiteral("ppPickPackageChooserClose"));
  if (close == nullptr) return std::unexpected(QStringLiteral("the chooser has no close button"));
  if (auto clicked = clickAsUserWhenFree(*close, _safety); !clicked) return clicked;
  return waitUntil([&] { return !chooser || !chooser->isVisible(); }, _safety, QStringLiteral("the chooser closed"));
}

std::expected<void, QString> PpRun::browserTickAndConfirm(PickLinkBrowser& browser) {
  // The baseline for the browser's tick, read before the first wait of this function. After the
  // desktop's 3 ticks the count has to become 4.
  const int desktopTicks = page()->controller()->getSelectedCount();
  if (auto ticked = browser.awaitLine(QStringLiteral("ticked ")); !ticked) return std::unexpected(ticked.error());
  // The browser's line tells that the tick was made there; it reaches the desktop on its own way,
  // so the controller and the dock are awaited separately.
  const auto arrived = waitUntil(
      [&] {
        return page()->controller()->getSelectedCount() == desktopTicks + 1 && page()->dock()->view().picked == desktopTicks + 1;
      },
      _safety, QStringLiteral("the browser's tick in the grid and the dock"));
  if (!arrived) return arrived;
  if (auto confirmed = browser.awaitLine(QStringLiteral("confirmed")); !confirmed) return std::unexpected(confirmed.error());
  // The stored phase, the dock's state and the visible 撤销 button have to agree, so a dock that
  // lags behind the project is not shot.
  const auto docked = waitUntil(
      [] {
        return page()->controller()->project().pickPhase == pp_pick_phase::kPicked && page()->dock()->view().confirmed() &&
               shownButton(QStringLiteral("撤销")) != nullptr;
      },
      _safety, QStringLiteral("the client's confirmation in the dock (已确认 with 撤销)"));
  if (!docked) return docked;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_page_browser_confirmed")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_page_browser_confirmed"), _window);
  // Ends on the pane, from where watermarkOn opens the settings by the card.
  return backToPane(QStringLiteral("已选片"), QStringLiteral("pp_pane_picked"));
}

// Runs while the client's page is still open in the browser, so that the page can be seen to
// change to watermarked thumbnails.
std::expected<void, QString> PpRun::watermarkOn() {
  const auto dialog = openProjectSettings(*projectCard(), _safety);
  if (!dialog) return std::unexpected(dialog.error());
  if (auto on = switchWatermarkOn(**dialog, kWatermarkText, _safety); !on) return on;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("pp_settings_watermark_on")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("pp_settings_watermark_on"), _window);
  return closeSettings(*dialog, _safety);
}

std::expected<void, QString> PpRun::invalidateLink(PickLinkBrowser& browser) {
  // watermarkOn ends on the pane, while the share menu is in the title bar of the pick page, so
  // the project is opened again first.
  if (auto opened = openProjectFromCard(); !opened) return opened;
  const auto reopened = openShareDialog(QStringLiteral("选片分享"));
  if (!reopened) return std::unexpected(reopened.error());
  QAbstractButton* invalidate = shownButton(QStringLiteral("失效链接"));
  if (invalidate == nullptr) return std::unexpected(QStringLiteral("the pick link dialog offers no \"失效链接\""));
  if (auto clicked = clickAsUserWhenFree(*invalidate, _safety); !clicked) return clicked;
  const QPointer<PpShareLinkDialogBody> body = *reopened;
  // Both signs are needed: the dialog could close for another reason, and the info bar alone would
  // leave the dialog in the shot.
  const auto revoked = waitUntil(
      [&] { return (!body || !body->isVisible()) && shownInfoBar(QStringLiteral("链接已失效")) != nullptr; }, _safety,
      QStringLiteral("the link dialog closed with \"链接已失效\""));
  if (!revoked) return revoked;
  _shoot(QStringLiteral("pp_pick_link_invalidated"), _window);
  // Told only after the desktop has reported the link invalid, so the browser does not look at the
  // page while the link still works.
  browser.tell("invalidated");
  if (auto shown = browser.awaitLine(QStringLiteral("invalid link shown")); !shown) return std::unexpected(shown.error());
  // The browser's own ending is the result of the whole run, so a failure it reports at the end
  // still counts.
  return browser.finished();
}

std::expected<void, QString> PpRun::browserPick() {
  const auto opened = openShareDialog(QStringLiteral("选片分享"));
  if (!opened) return std::unexpected(opened.error());
  // Copied out before the dialog closes, since the body that holds the link may be destroyed with
  // it.
  const QString link = (*opened)->url();
  if (auto closed = closeShareDialog(*opened); !closed) return closed;
  // Lives until the end of this function, so one browser session sees the tick, the watermark and
  // the invalid link. The lines exchanged with it have a fixed order, and a tell must come before
  // the line awaited in answer.
  PickLinkBrowser browser(link, _browserShots, _safety);
  if (auto confirmed = browserTickAndConfirm(browser); !confirmed) return confirmed;
  if (auto marked = watermarkOn(); !marked) return marked;
  browser.tell("watermarked");
  const auto watermarked = browser.awaitLine(QStringLiteral("watermarked thumbnails shown"));
  if (!watermarked) return std::unexpected(watermarked.error());
  return invalidateLink(browser);
}

std::expected<void, QString> PpRun::run(const QString& folder) {
  // The folder's name is also the project's name: createProject expects the dialog to suggest it.
  const auto photos = writePhotos(QDir(folder).filePath(QStringLiteral("客片二百张")));
  if (!photos) return std::unexpected(photos.error());
  // Steps without parameters can be listed as member pointers of one type. createProject takes the
  // photo folder, so it is called by itself between the two lists.
  for (auto step : {&PpRun::openPane, &PpRun::remotePickDialog}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  if (auto created = createProject(*photos); !created) return created;
  // The order carries the screens along: the first three work on the pick page, chooseTickMode
  // goes back to the pane, presetManager stays there, and tickPhotos opens the page again.
  // packageChooser needs the dock that the ticks bring up, and browserPick starts on the same
  // page.
  for (auto step : {&PpRun::scrollToEnd, &PpRun::pickShareDialog, &PpRun::deliveryShareDialog, &PpRun::chooseTickMode,
                    &PpRun::presetManager, &PpRun::tickPhotos, &PpRun::packageChooser}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  return browserPick();
}

}  // namespace

std::expected<void, QString> capturePpScreens(QWidget& window, const QString& folder, const QString& browserShots,
                                              std::chrono::milliseconds safety, const PpShoot& shoot) {
  // The run keeps references to the window and the callback, both of which outlive it because it
  // ends with this call.
  PpRun run(window, browserShots, safety, shoot);
  return run.run(folder);
}
