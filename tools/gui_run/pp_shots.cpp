#include "pp_shots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/dock/pp_pick_confirm_dock.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "pick_photo/page/grid/pp_pick_photo_grid.h"
#include "pick_photo/page/marking/pp_photo_mark_overlay.h"
#include "pick_photo/page/pane/pp_create_project_dialog.h"
#include "pick_photo/page/pane/pp_home_pane.h"
#include "pick_photo/page/pane/pp_project_pane.h"
#include "pick_photo/page/pick_photo_page.h"
#include "pick_photo/page/remote/remote_pick_server_dialog.h"
#include "pick_photo/page/share/pp_share_link_dialog.h"
#include "screen_shot.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

using PpShoot = std::function<void(const QString& name, QWidget& window)>;

constexpr int kSettleMs = 400;
constexpr int kPhotoCount = 200;
// Landscape, portrait, square and a tall panorama, in turn: the masonry columns end at different heights.
constexpr QSize kShapes[] = {{900, 600}, {600, 900}, {800, 800}, {500, 1000}};

std::expected<QString, QString> writePhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  for (int i = 0; i < kPhotoCount; ++i) {
    QImage image(kShapes[static_cast<std::size_t>(i) % std::size(kShapes)], QImage::Format_RGB888);
    image.fill(QColor::fromHsv((i * 37) % 360, 90, 150));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i + 1));
    painter.end();
    const QString path = QDir(folder).filePath(QStringLiteral("客片_%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
    if (!image.save(path, "JPEG", 85)) return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  }
  return folder;
}

class PpRun {
 public:
  PpRun(QWidget& window, std::chrono::milliseconds safety, const PpShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  static PpProjectPane* pane() { return shownWidget<PpProjectPane>(); }
  static PickPhotoPage* page() { return shownWidget<PickPhotoPage>(); }
  static PpCreateProjectDialog* createDialog() {
    auto* dialog = shownWidget<PpCreateProjectDialog>();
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
  std::chrono::milliseconds _safety;
  const PpShoot& _shoot;
};

std::vector<PpPhotoMarkOverlay*> PpRun::tickButtonsInView() {
  std::vector<PpPhotoMarkOverlay*> shown;
  PickPhotoPage* shownPage = page();
  if (shownPage == nullptr || shownPage->grid() == nullptr) return shown;
  const QRect view = shownPage->grid()->viewport()->rect();
  for (PpPhotoMarkOverlay* overlay : shownPage->grid()->findChildren<PpPhotoMarkOverlay*>()) {
    if (!overlay->isVisible()) continue;
    const QPoint tick = overlay->mapTo(shownPage->grid()->viewport(), overlay->tickRect().center());
    if (view.contains(tick)) shown.push_back(overlay);
  }
  const auto placeOf = [](const PpPhotoMarkOverlay* overlay) { return overlay->mapToGlobal(QPoint(0, 0)); };
  std::ranges::sort(shown, [&](const PpPhotoMarkOverlay* a, const PpPhotoMarkOverlay* b) {
    const QPoint pa = placeOf(a);
    const QPoint pb = placeOf(b);
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return shown;
}

bool PpRun::pageShowsAllPhotos() {
  PickPhotoPage* shownPage = page();
  if (shownPage == nullptr || shownPage->controller() == nullptr || shownPage->grid() == nullptr) return false;
  const PickPhotoController& controller = *shownPage->controller();
  return !controller.isLoading() && std::ssize(controller.photos()) == kPhotoCount && shownPage->grid()->isVisible() &&
         !tickButtonsInView().empty() &&
         std::ranges::all_of(shownPage->grid()->findChildren<PickPhotoGridCell*>(),
                             [](const PickPhotoGridCell* cell) { return cell->thumbnailSettled(); });
}

std::expected<void, QString> PpRun::openPane() {
  auto* home = _window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  RailButton* rail = home->navPane()->paneButton(kPpPaneIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no pick pane button"));
  if (auto clicked = clickAsUserWhenFree(*rail, _safety); !clicked) return clicked;
  const auto listed = waitUntil([] { return pane() != nullptr && pane()->currentBody() != nullptr; }, _safety,
                                QStringLiteral("the pick pane with its list loaded"));
  if (!listed) return listed;
  QTest::qWait(kSettleMs);
  _shoot(QStringLiteral("pp_pane"), _window);
  return {};
}

std::expected<void, QString> PpRun::remotePickDialog() {
  if (auto clicked = clickAsUserWhenFree(*pane()->remoteButton(), _safety); !clicked) return clicked;
  const auto addressed = waitUntil(
      [] {
        const auto* body = shownWidget<RemotePickServerBody>();
        const auto* address = body != nullptr ? body->findChild<QLabel*>(QStringLiteral("ppRemoteAddress")) : nullptr;
        return address != nullptr && address->isVisible();
      },
      _safety, QStringLiteral("the remote pick switch dialog with the machine's address"));
  if (!addressed) return addressed;
  QPointer<RemotePickServerBody> body = shownWidget<RemotePickServerBody>();
  if (body->tab() != 0 || body->dialogWidth() != RemotePickServerBody::kDirectWidth)
    return std::unexpected(QStringLiteral("the dialog opens on tab %1, %2 wide").arg(body->tab()).arg(body->dialogWidth()));
  QTest::qWait(kSettleMs);
  _shoot(QStringLiteral("pp_remote_pick_dialog"), _window);
  auto* toggle = body->findChild<QPushButton*>(QStringLiteral("ppRemoteToggle"));
  if (toggle == nullptr || toggle->text() != QStringLiteral("立即开启"))
    return std::unexpected(QStringLiteral("the dialog offers no \"立即开启\""));
  if (auto clicked = clickAsUserWhenFree(*toggle, _safety); !clicked) return clicked;
  const auto enabled = waitUntil([&] { return !body || !body->isVisible(); }, _safety,
                                 QStringLiteral("the dialog closing once remote picking is on and reachable"),
                                 []() -> std::optional<QString> {
                                   for (const char* refused : {"开启失败：未检测到公网 IPv6", "开启失败：IPv6外网不可达"}) {
                                     if (shownInfoBar(QString::fromUtf8(refused)) != nullptr) return QString::fromUtf8(refused);
                                   }
                                   return std::nullopt;
                                 });
  if (!enabled) return enabled;
  const auto told = waitUntil([] { return shownInfoBar(QStringLiteral("远程选片已开启，外网可访问")) != nullptr; }, _safety,
                              QStringLiteral("the info bar that remote picking is on"));
  if (!told) return told;
  QTest::qWait(kSettleMs);
  _shoot(QStringLiteral("pp_remote_pick_on"), _window);
  return {};
}

std::expected<void, QString> PpRun::createProject(const QString& photos) {
  if (!dropFolderOn(*pane()->dropTarget(), photos)) return std::unexpected(QStringLiteral("the pane refused %1").arg(photos));
  const auto asked = waitUntil([] { return createDialog() != nullptr; }, _safety,
                               QStringLiteral("the create dialog after the drop"));
  if (!asked) return asked;
  QPointer<PpCreateProjectDialog> dialog = createDialog();
  const QString folderName = QFileInfo(QDir::cleanPath(photos)).fileName();
  if (dialog->enteredName() != folderName)
    return std::unexpected(QStringLiteral("the dialog names the project %1, not %2").arg(dialog->enteredName(), folderName));
  QTest::qWait(kSettleMs);
  _shoot(QStringLiteral("pp_create_dialog"), _window);
  if (auto confirmed = clickAsUserWhenFree(*dialog->createButton(), _safety); !confirmed) return confirmed;
  const auto opened = waitUntil([] { return pageShowsAllPhotos(); }, _safety,
                                QStringLiteral("the pick page showing the %1 photos").arg(kPhotoCount));
  if (!opened) return opened;
  if (page()->dock()->isVisible()) return std::unexpected(QStringLiteral("the dock shows before anything is marked"));
  QTest::qWait(kSettleMs);
  _shoot(QStringLiteral("pp_page_star_mode"), _window);
  return {};
}

std::expected<void, QString> PpRun::scrollToEnd() {
  QScrollBar* bar = page()->grid()->verticalScrollBar();
  if (bar->maximum() <= 0) return std::unexpected(QStringLiteral("the grid of %1 photos does not scroll").arg(kPhotoCount));
  for (int notch = 0; notch < 2000 && bar->value() < bar->maximum(); ++notch) {
    if (auto turned = wheelAsUser(*page()->grid(), -120); !turned) return turned;
  }
  if (bar->value() != bar->maximum()) return std::unexpected(QStringLiteral("the wheel stopped short of the grid's end"));
  const auto built = waitUntil([] { return page()->grid()->builtCellCount() > 0; }, _safety, QStringLiteral("the last rows' cells"));
  if (!built) return built;
  QTest::qWait(4 * kSettleMs);  // their thumbnails decoded and faded in
  _shoot(QStringLiteral("pp_page_scrolled_end"), _window);
  return {};
}

std::expected<QPointer<PpShareLinkDialogBody>, QString> PpRun::openShareDialog(const QString& entry) {
  auto* share = page()->titleBar()->findChild<QToolButton*>(QStringLiteral("ppPickShare"));
  if (share == nullptr || !share->isVisible()) return std::unexpected(QStringLiteral("the title bar shows no share button"));
  if (auto clicked = clickAsUserWhenFree(*share, _safety); !clicked) return std::unexpected(clicked.error());
  QMenu* menu = nullptr;
  const auto opened = waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                                _safety, QStringLiteral("the share menu"));
  if (!opened) return std::unexpected(opened.error());
  QAction* chosen = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == entry) chosen = action;
  }
  if (chosen == nullptr) return std::unexpected(QStringLiteral("the share menu has no %1").arg(entry));
  if (auto clicked = clickAsUser(*menu, menu->actionGeometry(chosen).center()); !clicked)
    return std::unexpected(clicked.error());
  const auto loaded = waitUntil(
      [] {
        const auto* body = shownWidget<PpShareLinkDialogBody>();
        return body != nullptr && body->loaded() && body->url().startsWith(QStringLiteral("http"));
      },
      _safety, QStringLiteral("the %1 dialog with its link").arg(entry));
  if (!loaded) return std::unexpected(loaded.error());
  QTest::qWait(kSettleMs);
  return QPointer<PpShareLinkDialogBody>(shownWidget<PpShareLinkDialogBody>());
}

std::expected<void, QString> PpRun::closeShareDialog(QPointer<PpShareLinkDialogBody> body) {
  if (body) pressKeyAsUser(*body, Qt::Key_Escape);
  return waitUntil([&] { return !body || !body->isVisible(); }, _safety, QStringLiteral("the link dialog closed by Escape"));
}

std::expected<void, QString> PpRun::shareDialog(const QString& entry, const QString& shot) {
  const auto body = openShareDialog(entry);
  if (!body) return std::unexpected(body.error());
  _shoot(shot, _window);
  return closeShareDialog(*body);
}

std::expected<void, QString> PpRun::run(const QString& folder) {
  const auto photos = writePhotos(QDir(folder).filePath(QStringLiteral("客片二百张")));
  if (!photos) return std::unexpected(photos.error());
  for (auto step : {&PpRun::openPane, &PpRun::remotePickDialog}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  if (auto created = createProject(*photos); !created) return created;
  for (auto step : {&PpRun::scrollToEnd, &PpRun::pickShareDialog, &PpRun::deliveryShareDialog}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  return {};
}

}  // namespace

std::expected<void, QString> capturePpScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot) {
  PpRun run(window, safety, shoot);
  return run.run(folder);
}
