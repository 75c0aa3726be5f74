// The pick project pane over a real project list and database, driven through its window: the header and
// its remote pick state, the minute probe, drops of folders and photos, the create dialog's folder, checks
// and wait for the list, renaming, and the cards' covers, phase badge and menu.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "page/component/common/container_with_more.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/create_project_card.h"
#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/page/pane/pp_create_project_dialog.h"
#include "pick_photo/page/pane/pp_home_pane.h"
#include "pick_photo/page/pane/pp_project_card.h"
#include "pick_photo/page/pane/pp_project_pane.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "routes/service_registry.h"
#include "server/server.h"
#include "support/database_hold.h"
#include "support/faded_render.h"
#include "support/home_pane_probe.h"
#include "support/project_pane_probe.h"
#include "utils/app_key_value_store.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"

namespace pp_pane_test {
namespace {

// One call of the openProject hook as a test saw it. The fixture and the home pane test both
// collect these, so a test can check the project handed over and which photos go with it.
struct OpenedProject {
  PpProject project;
  // Set when single photos of one folder were dropped: dropping 1.jpg and 3.jpg of a folder that
  // also holds 2.jpg gives those two paths. None when a whole folder was dropped or chosen, or
  // when a card was clicked.
  std::optional<QStringList> onlyPaths;
};

// Owns what the pane borrows by pointer or reference: controller, server, events, window and
// recorded info bars. SetUp stops short of loading the list and building the pane, so a test first
// writes its rows, presets and picked folder and then calls showPane(). Input goes through the
// window's handle, so what lies on top at a point receives it, as it would for a user.
class PpProjectPaneTest : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    ASSERT_TRUE(files.isValid());
    store = await(AppKeyValueStore::open(files.path(), QStringLiteral("pp_pane_test")));
    // The server gets a function that looks up the store, not the store itself, so `store` has to
    // outlive it. TearDown resets the server while the store is still a live member.
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, nullptr);
    ServerNetworkSeams seams;
    seams.addressOverride = [] { return std::optional<QString>(QStringLiteral("2001:db8::5")); };
    // Answers each ping with a reachable verdict and counts it. The probe test reads the count,
    // and the header's tooltip shows the verdict. No network is touched.
    seams.pingIpv6 = [this](QString) -> QCoro::Task<Result<Ipv6PingData>> {
      ++pings;
      Result<Ipv6PingData> answer;
      answer.code = QStringLiteral("0000");
      answer.data = Ipv6PingData{true, std::nullopt, std::nullopt};
      co_return answer;
    };
    server->setNetworkSeams(seams);
    controller = std::make_unique<PpProjectController>(
        PpProjectControllerDeps{.database = database(), .events = events, .clock = clock(), .debugLog = {}});
    window = std::make_unique<QWidget>();
    window->resize(1400, 800);
    // Shown before any pane exists because windowHandle() is null until the native window has been
    // created, and the mouse and key helpers send their events to that handle.
    window->show();
  }
  // The order matters: the pane holds raw pointers to the controller, the server and the database,
  // so it goes first. The controller works on the database and is gone before the base fixture
  // tears down.
  void TearDown() override {
    pane.reset();
    window.reset();
    // Objects passed to deleteLater() normally wait for the event loop. They are flushed here,
    // while the controller they may still refer to is alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The controller is null when an assertion stopped SetUp early, since TearDown runs even then.
    // Otherwise its pending work has to finish before it is destroyed.
    if (controller) await(controller->idle());
    controller.reset();
    server.reset();
    ViewUtilLoading::releaseAll();
    PpDataFixture::TearDown();
  }

  // Loads the list to the end before building the pane, so rows written earlier are there from the
  // first look. Rows written later need loadProjects() or an event. To call it a second time,
  // reset `pane` first, as the tests with loops do. Its assertion ends this helper alone, not the
  // calling test.
  void showPane() {
    controller->onInit();
    await(controller->idle());
    // The pane has two owners: the unique_ptr and the window as its parent. It must be deleted
    // through the unique_ptr first, which takes it out of the window's children; deleting the
    // window first would delete the pane twice.
    pane = std::make_unique<PpProjectPane>(
        PpProjectPaneDeps{
            .controller = controller.get(),
            .database = &database(),
            .events = &events,
            .clock = clock(),
            .server = server.get(),
            .view = bars,
            // Copies: co_return moves from what it names.
            .retouchPresets = [this]() -> QCoro::Task<std::vector<PpRetouchPresetChoice>> {
              std::vector<PpRetouchPresetChoice> listed = retouch;
              co_return listed;
            },
            .pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
              std::optional<QString> picked = pickedFolder;
              co_return picked;
            },
            .isTopmost = {},
            .debugLog = [this](const QString& line) { logs << line; },
            .hooks =
                {
                    .openProject =
                        [this](const PpProject& project, std::optional<QStringList> only) {
                          opened.push_back({project, std::move(only)});
                        },
                    .openSettings = [this](QWidget*, std::int64_t id) { settingsOpened.push_back(id); },
                    .openRemotePick = {},
                    .openPresetManager = [this](QWidget*) { headerOpened << QStringLiteral("presets"); },
                    .openTemplateManager = [this](QWidget*) { headerOpened << QStringLiteral("templates"); },
                    .openHelpDocument = [this](QWidget*, const QString& id) { helpDocs << id; },
                },
        },
        window.get());
    // No layout ties the pane to the window, so its geometry is set by hand. A test that resizes
    // the window has to do the same again.
    pane->setGeometry(window->rect());
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  static void settle() { test_support::settlePosted(); }
  static bool settleUntil(const std::function<bool()>& done) { return test_support::settleUntil(done); }
  // Null when no dialog is open and also when the open one is of another kind, such as the rename
  // dialog. Tests call it afresh after each step instead of keeping the pointer, so null doubles
  // as the check that the dialog has closed.
  PpCreateProjectDialog* createDialog() const {
    DialogRoute* route = test_support::openDialogOf(window.get());
    return route ? qobject_cast<PpCreateProjectDialog*>(route->content()) : nullptr;
  }
  ProjectNameDialog* nameDialog() const { return test_support::nameDialogOf(window.get()); }
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }
  // Starts at 1 because the create card holds index 0 once there are projects. An index without a
  // project card gives null and is passed over. Look the card up again after a reload, as the list
  // may have put a new widget in its place.
  ProjectCard* cardNamed(const QString& name) const {
    for (int i = 1; i < pane->grid()->itemCount(); ++i) {
      if (card(i) && card(i)->data().name() == name) return card(i);
    }
    return nullptr;
  }

  // A left click where the user sees `target`, delivered to the window.
  void clickInWindow(QWidget* target) const {
    // An assertion in a helper returns from the helper and not from the test, so the test runs on
    // with a failure recorded. Later steps therefore still need their own null checks.
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isVisible());
    // The point is mapped to window coordinates and the click goes to the native window, so Qt
    // picks the receiver. If a dialog lies over the target, the dialog gets the click.
    const QPoint at = target->mapTo(window.get(), target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
  }
  // Replaces the field's content: click for focus, select all, erase, then type. With an empty
  // text the field ends up blank, which the tests of blank names rely on.
  void typeInto(QLineEdit* field, const QString& text) const {
    ASSERT_NE(field, nullptr);
    clickInWindow(field);
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
    // Characters such as 婚 have no key code of their own, so each is sent as the text of an
    // unknown key.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::KeyAction::Click, window->windowHandle(), Qt::Key_unknown, c, {});
    settle();
  }
  void pressKey(Qt::Key key) const {
    QTest::keyClick(window->windowHandle(), key);
    settle();
  }
  // The card's menu opened with a right click through the window; the texts it lists.
  QStringList openCardMenu(ProjectCard* target) const {
    // A missing card or a menu that did not open gives an empty list, so a comparison with the
    // expected texts fails instead of crashing. The menu stays open for chooseMenuItem(); a caller
    // that chooses nothing has to close it.
    if (!target) return {};
    const QPoint at = target->mapTo(window.get(), target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    settle();
    QMenu* menu = target->container()->flyout().openMenu();
    if (!menu) return {};
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot be used
    // in a function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }
  // Clicks the menu's item where it is drawn.
  void chooseMenuItem(ProjectCard* target, const QString& item) const {
    // Needs the menu already open from openCardMenu(), and matches an item by its exact text.
    QMenu* menu = target->container()->flyout().openMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() == item) {
        // The menu is a top-level window of its own, so the click goes to its handle, in the
        // menu's coordinates and not those of the main window.
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        settle();
        // Leaves at once, because choosing an item closes the menu and the loop should not go on
        // over its actions.
        return;
      }
    }
    FAIL() << "no menu item " << item.toStdString();
  }
  void clickDialogButton(const QString& text) const {
    clickInWindow(test_support::dialogButtonOf(window.get(), text));
  }
  QString photoFile(const QString& relative) const {
    // Creates the missing folders on the way, so a path like 客户A/1.jpg also makes the folder that
    // a test then drops.
    QDir().mkpath(QFileInfo(files.path() + u'/' + relative).path());
    return test_support::writeImageFile(files.path() + u'/' + relative, QSize(40, 30), "JPG");
  }
  // The card as the window draws it.
  QImage seenCard(const ProjectCard* shown) const {
    // Grabs the window and not the card alone, so the picture holds whatever is painted behind and
    // over the card. It has the same pixel format as directLook(), which makes the two comparable
    // pixel by pixel.
    return window->grab(QRect(shown->mapTo(window.get(), QPoint(0, 0)), shown->size()))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
  }
  // The card's background and cover painted directly, layer over layer on the page's ground: the cover a
  // second mosaic of the same photos that draws itself, within the card's rounded cover.
  QImage directLook(const ProjectCard* shown, bool hovered) const {
    // Gives the reference for the card's kept look. It paints bottom to top: the page's ground,
    // the container's background for the asked hover state, then the cover. Texts and buttons are
    // left out, and lookDifference() skips the areas they cover.
    QImage drawn(shown->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(*shown->metrics().ground);
    QPainter painter(&drawn);
    paintContainerBackground(painter, QRectF(shown->rect()), hovered);
    const auto& data = static_cast<const PpProjectCardData&>(shown->data());
    const std::unique_ptr<QWidget> cover = data.buildCover(QSizeF(shown->cover()->size()));
    auto* mosaic = qobject_cast<ProjectMosaicCover*>(cover.get());
    EXPECT_NE(mosaic, nullptr);
    if (mosaic) {
      // The second cover is new and starts without a picture, so its decode has to arrive and its
      // fade has to end before it is grabbed. The fade runs in real time, not on the fixture's
      // clock, hence qWait with 100 ms to spare.
      EXPECT_TRUE(settleUntil([mosaic] { return !mosaic->tileAwaitsDecode(0); }));
      QTest::qWait(FadeInImageWidget::kFadeInMs + 100);
    }
    // The rounded corners come from the mask on the cover's parent. The mask is in the parent's
    // coordinates and is moved to the card's before it clips the painting.
    const QWidget* host = shown->cover()->parentWidget();
    const QPoint at = host->mapTo(shown, QPoint(0, 0));
    painter.setClipRegion(host->mask().translated(at));
    painter.drawImage(at, cover->grab().toImage());
    painter.end();
    return drawn.convertToFormat(QImage::Format_ARGB32);
  }
  // The largest difference of a colour channel between two pictures of the card, outside the texts and
  // buttons over it.
  static int lookDifference(const ProjectCard* shown, const QImage& seen, const QImage& direct) {
    // 256 is one more than the largest possible channel difference of 255, so pictures of
    // different sizes exceed every upper limit the tests set.
    if (seen.size() != direct.size()) return 256;
    const QWidget* cover = shown->cover();
    // The widgets that make up the background and the cover. They have to be exempt from the
    // masking below: the container and the cover are children too, and masking their rectangles
    // would leave hardly anything to compare.
    const std::vector<const QWidget*> layers{shown->container(), cover, cover->parentWidget(),
                                             cover->parentWidget()->parentWidget(),
                                             shown->nameLabel()->parentWidget()};
    // Collects the rectangles of the other visible children at any depth, such as labels, badge
    // and buttons. Pixels inside them are not compared, because directLook() does not paint them.
    QRegion over;
    for (const QWidget* child : shown->findChildren<QWidget*>()) {
      if (child->isVisible() && std::find(layers.begin(), layers.end(), child) == layers.end()) {
        over += QRect(child->mapTo(shown, QPoint(0, 0)), child->size());
      }
    }
    int worst = 0;
    for (int y = 0; y < seen.height(); ++y) {
      for (int x = 0; x < seen.width(); ++x) {
        if (over.contains(QPoint(x, y))) continue;
        const QRgb a = seen.pixel(x, y);
        const QRgb b = direct.pixel(x, y);
        // Keeps the worst single channel and not a sum: colours (40, 120, 220) and (41, 117, 220)
        // differ by 3.
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    }
    return worst;
  }
  void hoverCard(ProjectCard* shown, bool over) const {
    // The point (2, 2) is in the corner of the window, away from the cards, and serves as the
    // place where nothing is hovered.
    const QPoint at = over ? shown->mapTo(window.get(), shown->cover()->geometry().center()) : QPoint(2, 2);
    QTest::mouseMove(window->windowHandle(), at);
    // Waits for the container to report the new state, since a grab taken straight after the move
    // could still show the old one.
    EXPECT_TRUE(settleUntil([shown, over] { return shown->container()->isHovered() == over; }));
  }
  // A project whose single photo is filled with `fill`, a file of its own.
  std::int64_t addCoveredProject(const QString& name, QColor fill) {
    // The order counts: setCoverPhoto() updates existing image rows, so the image has to be added
    // first. The id in the file name keeps projects apart.
    const std::int64_t id = addProject(name, 1);
    addImage(id, QStringLiteral("cover_%1.jpg").arg(id));
    setCoverPhoto(id, fill);
    // image_count is a column of its own next to the image rows. Tests that write rows directly
    // set it themselves so that the two agree.
    exec(QStringLiteral("UPDATE pp_projects SET image_count = 1 WHERE id = %1").arg(id));
    return id;
  }
  void setCoverPhoto(std::int64_t id, QColor fill) {
    // The colour becomes part of the file name: QColor(220, 30, 30) is named #dc1e1e, and without
    // its first character that gives cover_7_dc1e1e.jpg for project 7. A second colour therefore
    // makes a second file and a new path, and the first file stays as it was.
    const QString photo = appDataDir() + QStringLiteral("/cover_%1_%2.jpg").arg(id).arg(fill.name().mid(1));
    QImage filled(1200, 800, QImage::Format_RGB32);
    filled.fill(fill);
    ASSERT_TRUE(filled.save(photo, "JPEG", 95));
    // Changes the path of all the project's images, which is exact here because a covered project
    // has a single one. The pane hears nothing of it until the covers are loaded again.
    exec(QStringLiteral("UPDATE pp_images SET path = '%1' WHERE project_id = %2").arg(photo).arg(id));
  }
  // The card of `name` once its cover shows its photo in full.
  ProjectCard* restingCard(const QString& name) const {
    // Looked up again on every poll, because a reload may replace the card while this waits. When
    // the wait runs out the result may be null, so callers assert on it.
    ProjectCard* shown = nullptr;
    EXPECT_TRUE(settleUntil([&] {
      shown = cardNamed(name);
      auto* mosaic = shown ? qobject_cast<ProjectMosaicCover*>(shown->cover()) : nullptr;
      return mosaic && !mosaic->tileImage(0).isNull();
    }));
    // The tile has its picture before the fade starts, so a further real-time wait is needed until
    // the photo is drawn at full strength.
    QTest::qWait(FadeInImageWidget::kFadeInMs + 100);
    return shown;
  }
  QString folderOf(const QString& name) const {
    const QString path = files.path() + u'/' + name;
    QDir().mkpath(path);
    return path;
  }
  QString projectName(std::int64_t id) {
    // A project that no longer exists gives an empty string, the same as an empty name.
    return queryText(QStringLiteral("SELECT name FROM pp_projects WHERE id = %1").arg(id)).value_or(QString());
  }
  QStringList barTexts() const {
    QStringList texts;
    for (const InfoBarOptions& bar : bars->bars) texts << bar.content;
    return texts;
  }

  QTemporaryDir files;
  EventBus events;
  std::unique_ptr<AppKeyValueStore> store;
  std::unique_ptr<Server> server;
  // Counts answered pings over the whole test; a test with several cases sets it back to 0 itself.
  int pings = 0;
  std::unique_ptr<PpProjectController> controller;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<PpProjectPane> pane;
  // Stands in for the real info bars and records them. It collects across cases, so loops clear
  // `bars->bars` before they expect an exact number of messages.
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  // Read when the dialog asks for the retouch presets, not when the pane is built. Empty unless a
  // test fills it.
  std::vector<PpRetouchPresetChoice> retouch;
  // What the folder picker returns next; none is a picker closed without a choice. Tests change it
  // between dialogs without building the pane again.
  std::optional<QString> pickedFolder;
  std::vector<OpenedProject> opened;
  std::vector<std::int64_t> settingsOpened;
  QStringList headerOpened;  // the preset and template managers the header opened
  QStringList helpDocs;
  QStringList logs;
};

// Needs no fixture, as the look depends on the two arguments alone. With the switch off the last
// verdict is ignored, so the first two rows agree. With it on the label is the same three times,
// and the tooltip tells unknown, reachable and unreachable apart.
TEST(PpRemoteButtonLookTest, LabelAndTooltipFollowTheSwitchAndTheLastVerdict) {
  struct Case {
    bool on;
    std::optional<bool> reachable;
    const char* label;
    const char* tooltip;
  };
  const Case cases[] = {
      {false, std::nullopt, "远程选片", "开启或关闭远程选片服务"},
      {false, true, "远程选片", "开启或关闭远程选片服务"},
      {true, std::nullopt, "远程选片 · 已开启", "远程选片已开启，点击查看或关闭"},
      {true, true, "远程选片 · 已开启", "远程选片已开启（IPv6 外网可达），点击查看或关闭"},
      {true, false, "远程选片 · 已开启", "远程选片已开启（IPv6 外网不可达），点击查看或关闭"},
  };
  for (const Case& c : cases) {
    const PpRemoteButtonLook look = ppRemoteButtonLook(c.on, c.reachable);
    EXPECT_EQ(look.label, QString::fromUtf8(c.label));
    EXPECT_EQ(look.tooltip, QString::fromUtf8(c.tooltip));
  }
}

TEST_F(PpProjectPaneTest, TheHeaderNamesTheToolAndItsButtonsShowTheirTooltipsAtOnce) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("选片交付"));
  EXPECT_EQ(pane->subtitleLabel()->text(), QStringLiteral("对照片进行勾选或星标评级，支持导出已选照片及同名Raw文件"));
  struct Case {
    QPushButton* button;
    const char* text;
    const char* tooltip;
  };
  const Case cases[] = {
      {pane->tutorialButton(), "使用教程", "查看教程"},
      {pane->remoteButton(), "远程选片", "开启或关闭远程选片服务"},
      {pane->presetButton(), "选片预设", "选片预设"},
      {pane->templateButton(), "套餐模板", "管理全局二销套餐模板"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.button->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(c.button->height(), pane->tutorialButton()->height());
    // Only posted events are settled after the move, with no waiting time. A tooltip that came
    // after Qt's usual hover delay would not be visible yet, and the check below would fail.
    QTest::mouseMove(window->windowHandle(), c.button->mapTo(window.get(), c.button->rect().center()));
    settle();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.tooltip));
  }
  clickInWindow(pane->tutorialButton());
  EXPECT_EQ(helpDocs, QStringList{QStringLiteral("0005")});
  clickInWindow(pane->presetButton());
  clickInWindow(pane->templateButton());
  // Compares the whole list, so it covers the order and also that neither click opened a second
  // manager.
  EXPECT_EQ(headerOpened, (QStringList{QStringLiteral("presets"), QStringLiteral("templates")}));
}

TEST_F(PpProjectPaneTest, TheMinuteProbeRunsOnlyWhileRemotePickingIsOnAndTheButtonFollowsTheServer) {
  struct Case {
    bool on;
    // With remote picking on the count runs 1, 2, 3: one probe at start and one at the end of each
    // of the two periods. With it off it stays at 0.
    int pingsAfterStart;
    int pingsAfterTwoMinutes;
    const char* tooltipAfter;
  };
  const Case cases[] = {
      {false, 0, 0, "开启或关闭远程选片服务"},
      {true, 1, 3, "远程选片已开启（IPv6 外网可达），点击查看或关闭"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    // The old pane goes before the count is cleared and the switch is written, so its timer cannot
    // add pings to the next case.
    pane.reset();
    pings = 0;
    store->write(QString::fromLatin1(kRemoteServerEnabledKey), c.on);
    showPane();
    EXPECT_EQ(pings, c.pingsAfterStart) << "the start-up probe";
    // Stops 1 ms short of the period to show that the first repeat does not come early; the step
    // of 1 ms below then completes it.
    clock()->advanceBy(PpProjectPane::kProbePeriodMs - 1);
    settle();
    EXPECT_EQ(pings, c.pingsAfterStart) << "not before the minute";
    clock()->advanceBy(1);
    settle();
    // The second period is advanced separately, after settling, so the first repeated probe can
    // finish before the next is due.
    clock()->advanceBy(PpProjectPane::kProbePeriodMs);
    settle();
    EXPECT_EQ(pings, c.pingsAfterTwoMinutes);
    EXPECT_EQ(pane->remoteButton()->toolTip(), QString::fromUtf8(c.tooltipAfter));
  }
  pane.reset();
  pings = 0;
  clock()->advanceBy(PpProjectPane::kProbePeriodMs);
  EXPECT_EQ(pings, 0) << "the timer went with the pane";
}

TEST_F(PpProjectPaneTest, RemotePickingOnWithoutAVerdictYetSaysSoInTheTooltip) {
  store->write(QString::fromLatin1(kRemoteServerEnabledKey), true);
  ServerNetworkSeams silent;  // no ping answer: no verdict
  silent.addressOverride = [] { return std::optional<QString>(QStringLiteral("2001:db8::5")); };
  // Replaces the seams from SetUp as a whole, which leaves the ping unset. This has to happen
  // before showPane(), since the probe at start would otherwise bring back a verdict.
  server->setNetworkSeams(silent);
  showPane();
  EXPECT_EQ(pane->remoteButton()->text(), QStringLiteral("远程选片 · 已开启"));
  EXPECT_EQ(pane->remoteButton()->toolTip(), QStringLiteral("远程选片已开启，点击查看或关闭"));
}

TEST_F(PpProjectPaneTest, WithoutProjectsOnlyTheDashedSquareInvitesTheFirstAndWithThemTheCreateCardLeads) {
  showPane();
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
  QStringList texts;
  for (QLabel* label : pane->emptyState()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("点击创建项目"))) << texts.join(u',').toStdString();
  // The dashed square exists only in the empty state. Once there are projects, the create card at
  // index 0 of the grid opens the dialog.
  clickInWindow(pane->emptyState()->findChild<DashedCreateSquare*>());
  ASSERT_TRUE(settleUntil([this] { return createDialog() != nullptr; }));
  EXPECT_EQ(createDialog()->title(), QStringLiteral("创建选片项目"));
  EXPECT_EQ(createDialog()->nameField()->text(), QString());
  EXPECT_EQ(createDialog()->folderLabel()->text(), QStringLiteral("请选择文件夹"));
  pressKey(Qt::Key_Escape);
  EXPECT_EQ(createDialog(), nullptr);

  addProject(QStringLiteral("甲"), 1);
  // The row was written past the controller, so it has to load the list itself before the pane can
  // change from the empty state to the grid.
  await(controller->loadProjects());
  settle();
  EXPECT_EQ(pane->currentBody(), pane->grid());
  // One project and the create card in front of it.
  ASSERT_EQ(pane->grid()->itemCount(), 2);
  EXPECT_NE(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), nullptr);
}

TEST_F(PpProjectPaneTest, TwoQuickPressesOnTheDashedSquareOpenOneDialog) {
  showPane();
  QWidget* square = pane->emptyState()->findChild<DashedCreateSquare*>();
  {
    test_support::DatabaseHold hold(database());  // the presets are still loading at the second press
    clickInWindow(square);
    clickInWindow(square);
    hold.release();
  }
  ASSERT_TRUE(settleUntil([this] { return createDialog() != nullptr; }));
  // Lets all pending work finish before counting. A dialog from the second press would come up
  // late, and counting earlier could miss it.
  await(controller->idle());
  settle();
  int open = 0;
  // Closed dialogs may remain children of the window for a while, so only unfinished routes are
  // counted; each adds 1 through the negated flag.
  for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) open += !route->isFinished();
  EXPECT_EQ(open, 1);
  pressKey(Qt::Key_Escape);
  // Opening again shows that whatever ignored the second press is lifted once the dialog has
  // closed.
  clickInWindow(square);
  EXPECT_TRUE(settleUntil([this] { return createDialog() != nullptr; })) << "opens again once closed";
}

TEST_F(PpProjectPaneTest, DropsOpenTheCreateDialogWithTheFolderOrWarn) {
  const QString whole = folderOf(QStringLiteral("客户A"));
  const QStringList wholePhotos{photoFile(QStringLiteral("客户A/1.jpg")), photoFile(QStringLiteral("客户A/2.jpg"))};
  const QString some1 = photoFile(QStringLiteral("客户B/1.jpg"));
  // Lies in the same folder but is not dropped. It makes the case meaningful: the hook must
  // receive 1.jpg and 3.jpg and not the whole folder.
  photoFile(QStringLiteral("客户B/2.jpg"));
  const QString some3 = photoFile(QStringLiteral("客户B/3.jpg"));
  const QString other = photoFile(QStringLiteral("客户C/1.jpg"));
  const QString empty = folderOf(QStringLiteral("空"));
  struct Case {
    const char* name;
    QStringList dropped;
    QString dialogName;  // empty: no dialog
    QString dialogFolder;
    std::optional<QStringList> onlyPaths;
    QString warning;
  };
  const std::vector<Case> cases{
      {"a whole folder", {whole}, QStringLiteral("客户A"), whole, std::nullopt, {}},
      {"photos of one folder", {some1, some3}, QStringLiteral("客户B"), files.path() + QStringLiteral("/客户B"),
       QStringList{some1, some3}, {}},
      {"photos of two folders", {some1, other}, {}, {}, std::nullopt,
       QStringLiteral("选片项目请拖入同一文件夹内的 JPG/PNG 或整个文件夹")},
      {"a folder without photos", {empty}, {}, {}, std::nullopt, QStringLiteral("未识别到可导入的 JPG/PNG")},
  };
  showPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bars->bars.clear();
    opened.clear();
    test_support::dropPathsOn(pane->dropTarget(), c.dropped);
    // Waits for either outcome, dialog or warning, so that a wrong one fails the checks below at
    // once with its case name instead of running into the time limit.
    ASSERT_TRUE(settleUntil([&] { return createDialog() != nullptr || !bars->bars.empty(); }));
    if (c.dialogName.isEmpty()) {
      EXPECT_EQ(createDialog(), nullptr);
      EXPECT_EQ(barTexts(), QStringList{c.warning});
      continue;
    }
    EXPECT_EQ(createDialog()->nameField()->text(), c.dialogName);
    // For single photos the project's folder is the one they share, and the project is named after
    // it.
    EXPECT_EQ(createDialog()->folder(), c.dialogFolder);
    EXPECT_EQ(createDialog()->folderLabel()->toolTip(), c.dialogFolder);
    clickInWindow(createDialog()->createButton());
    ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
    EXPECT_EQ(createDialog(), nullptr) << "closed once created";
    EXPECT_EQ(opened[0].project.name, c.dialogName);
    EXPECT_EQ(opened[0].project.path, c.dialogFolder);
    EXPECT_EQ(opened[0].onlyPaths, c.onlyPaths) << "none: the page imports the whole folder";
    EXPECT_EQ(controller->projects().front().id, opened[0].project.id) << "listed first";
  }
}

TEST_F(PpProjectPaneTest, AChosenFolderNamesOnlyAProjectWhoseNameIsStillBlank) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {{"", "婚礼"}, {"   ", "婚礼"}, {"已有名字", "已有名字"}};
  // Two levels deep, so the expected name shows that only the last part of the path is used: 婚礼
  // and not 2026/婚礼.
  pickedFolder = folderOf(QStringLiteral("2026/婚礼"));
  showPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    clickInWindow(pane->emptyState()->findChild<DashedCreateSquare*>());
    ASSERT_TRUE(settleUntil([this] { return createDialog() != nullptr; }));
    // Typed before the folder is chosen, because the choice is what fills a blank name. Three
    // spaces count as blank and are replaced, while 已有名字 stays.
    typeInto(createDialog()->nameField(), QString::fromUtf8(c.typed));
    clickInWindow(createDialog()->chooseButton());
    ASSERT_TRUE(settleUntil([this] { return createDialog()->folder().has_value(); }));
    EXPECT_EQ(createDialog()->nameField()->text(), QString::fromUtf8(c.expected));
    EXPECT_EQ(createDialog()->folderLabel()->toolTip(), *pickedFolder);
    pressKey(Qt::Key_Escape);
    // The loop needs the dialog closed: an open one would take the next click meant for the
    // square.
    ASSERT_EQ(createDialog(), nullptr);
  }
  EXPECT_EQ(count(QStringLiteral("pp_projects")), 0) << "Esc creates nothing";
}

TEST_F(PpProjectPaneTest, CreatingRefusesMissingInputWithItsMessageAndKeepsTheDialogOpen) {
  const QString folder = folderOf(QStringLiteral("有"));
  struct Case {
    const char* name;
    QString folder;  // empty: none chosen
    bool dropPresets;
    const char* message;
    InfoBarSeverity severity;
  };
  // Each row breaks one requirement and meets those checked before it, so its message points to a
  // single check. The row without presets has to stay last, because its deletion holds for the
  // rest of the test.
  const std::vector<Case> cases{
      {"  ", folder, false, "请输入项目名称", InfoBarSeverity::Warning},
      {"甲", {}, false, "请选择照片文件夹", InfoBarSeverity::Warning},
      {"甲", files.path() + QStringLiteral("/已删除"), false, "文件夹不存在", InfoBarSeverity::Warning},
      {"甲", folder, true, "无选片预设，无法创建项目", InfoBarSeverity::Error},
  };
  showPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    bars->bars.clear();
    if (c.dropPresets) exec(QStringLiteral("DELETE FROM pp_pick_presets"));
    pickedFolder = c.folder.isEmpty() ? std::nullopt : std::optional<QString>(c.folder);
    clickInWindow(pane->emptyState()->findChild<DashedCreateSquare*>());
    ASSERT_TRUE(settleUntil([this] { return createDialog() != nullptr; }));
    EXPECT_EQ(createDialog()->pickPresetBox() != nullptr, !c.dropPresets) << "the preset box only with presets";
    if (pickedFolder) {
      clickInWindow(createDialog()->chooseButton());
      ASSERT_TRUE(settleUntil([this] { return createDialog()->folder().has_value(); }));
    }
    // Typed after the folder was chosen. The other way round the choice would replace the blank
    // name with the folder's, and the first case would no longer be refused.
    typeInto(createDialog()->nameField(), QString::fromUtf8(c.name));
    pressKey(Qt::Key_Return);
    ASSERT_EQ(bars->bars.size(), 1u);
    EXPECT_EQ(bars->bars[0].content, QString::fromUtf8(c.message));
    EXPECT_EQ(bars->bars[0].severity, c.severity);
    ASSERT_NE(createDialog(), nullptr) << "still open";
    // A refusal must leave the dialog usable: not busy, so the user can correct the input and
    // press again.
    EXPECT_FALSE(createDialog()->isBusy());
    pressKey(Qt::Key_Escape);
  }
  EXPECT_EQ(count(QStringLiteral("pp_projects")), 0);
}

TEST_F(PpProjectPaneTest, TheChosenPresetsBecomeTheNewProjectsSettingsAndPreRetouch) {
  addPreset(QStringLiteral("默认"), 1);
  const std::int64_t second = addPreset(QStringLiteral("第二"));
  retouch = {{.id = 41, .name = QStringLiteral("柔肤")}, {.id = 42, .name = QStringLiteral("清透")}};
  pickedFolder = folderOf(QStringLiteral("选"));
  showPane();
  clickInWindow(pane->emptyState()->findChild<DashedCreateSquare*>());
  ASSERT_TRUE(settleUntil([this] { return createDialog() != nullptr; }));
  PpCreateProjectDialog* dialog = createDialog();
  ASSERT_NE(dialog->retouchPresetBox(), nullptr);
  EXPECT_EQ(dialog->retouchPresetBox()->currentText(), QStringLiteral("不使用预设"));
  // Two presets from the list plus the leading entry for none. Index 2 below is therefore the
  // second preset, 清透, with id 42.
  EXPECT_EQ(dialog->retouchPresetBox()->count(), 3);
  EXPECT_EQ(dialog->pickPresetBox()->currentText(), QStringLiteral("默认")) << "the default preset first";
  dialog->pickPresetBox()->setCurrentIndex(dialog->pickPresetBox()->findText(QStringLiteral("第二")));
  dialog->retouchPresetBox()->setCurrentIndex(2);
  clickInWindow(dialog->chooseButton());
  ASSERT_TRUE(settleUntil([this] { return createDialog()->folder().has_value(); }));
  clickInWindow(createDialog()->createButton());
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.presetId, 42);
  // Exactly one settings row belongs to the new project.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_project_settings WHERE project_id = %1")
                         .arg(opened[0].project.id)),
            1);
  // The hook's project was checked above; this reads the stored row, so the object handed on and
  // the database have to agree.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT preset_id FROM pp_projects WHERE id = %1").arg(opened[0].project.id)), 42);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM pp_pick_presets WHERE id = %1").arg(second)),
            QStringLiteral("第二"));
}

TEST_F(PpProjectPaneTest, CreatingWhileTheListLoadsWaitsAndEscMeanwhileStopsIt) {
  struct Case {
    bool escWhileWaiting;
    std::int64_t projectsAfter;
  };
  // Both cases end at 2 for different reasons. The first starts with the old project and adds one;
  // the second starts with those 2, and Esc keeps it from adding a third.
  const Case cases[] = {{false, 2}, {true, 2}};
  addProject(QStringLiteral("旧"), 1);
  pickedFolder = folderOf(QStringLiteral("新"));
  showPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escWhileWaiting);
    opened.clear();
    clickInWindow(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)));
    ASSERT_TRUE(settleUntil([this] { return createDialog() != nullptr; }));
    clickInWindow(createDialog()->chooseButton());
    ASSERT_TRUE(settleUntil([this] { return createDialog()->folder().has_value(); }));
    const std::int64_t before = count(QStringLiteral("pp_projects"));
    // Keeps the database from answering, so the load started next stays pending and isLoading()
    // remains true while the buttons are pressed.
    test_support::DatabaseHold hold(database());
    auto loading = controller->loadProjects();
    ASSERT_TRUE(controller->isLoading());
    clickInWindow(createDialog()->createButton());
    EXPECT_TRUE(createDialog()->isBusy());
    EXPECT_FALSE(createDialog()->nameField()->isEnabled());
    EXPECT_TRUE(createDialog()->busyRing()->isVisible());
    clickInWindow(createDialog()->createButton());  // a second press while busy does nothing
    // Time passes while the list is still loading: the dialog has to keep waiting and must not
    // create the project yet.
    clock()->advanceBy(50);
    settle();
    if (c.escWhileWaiting) pressKey(Qt::Key_Escape);
    // Has to come before the await below, which would otherwise wait for a load that cannot
    // finish.
    hold.release();
    await(std::move(loading));
    EXPECT_EQ(count(QStringLiteral("pp_projects")), before) << "nothing written while the list loaded";
    // The waiting dialog needs the clock to move on after the load has ended. Only then does the
    // first case create its project, and only then could a wait not stopped by Esc show itself as
    // a third row.
    clock()->advanceBy(50);
    settle();
    await(controller->idle());
    settle();
    if (!c.escWhileWaiting) {
      ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
      EXPECT_EQ(controller->projects().front().name, QStringLiteral("新"));
    }
    EXPECT_EQ(count(QStringLiteral("pp_projects")), c.projectsAfter);
    EXPECT_EQ(opened.size(), c.escWhileWaiting ? 0u : 1u);
    EXPECT_EQ(createDialog(), nullptr);
  }
}

TEST_F(PpProjectPaneTest, RenamingStoresOnlyAChangedNonBlankName) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The same name and a name of spaces leave the stored one alone; a changed name is trimmed
  // before it is stored.
  const Case cases[] = {{"原名", "原名"}, {"   ", "原名"}, {"  新名  ", "新名"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from a single project with the original name and a new pane, so a rename in
    // one case cannot affect the next.
    exec(QStringLiteral("DELETE FROM pp_projects"));
    const std::int64_t id = addProject(QStringLiteral("原名"), 1);
    pane.reset();
    showPane();
    ProjectCard* shown = cardNamed(QStringLiteral("原名"));
    ASSERT_NE(openCardMenu(shown).size(), 0);
    chooseMenuItem(shown, QStringLiteral("重命名"));
    ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
    EXPECT_EQ(nameDialog()->title(), QStringLiteral("重命名项目"));
    typeInto(nameDialog()->nameField(), QString::fromUtf8(c.typed));
    clickInWindow(nameDialog()->confirmButton());
    // The dialog closes in all three cases, including the blank name, so the stored name is what
    // tells them apart.
    ASSERT_TRUE(settleUntil([this] { return nameDialog() == nullptr; }));
    await(controller->idle());
    EXPECT_EQ(projectName(id), QString::fromUtf8(c.stored));
  }
}

TEST_F(PpProjectPaneTest, CardCoversShowPlaceholdersMosaicsAndTheCountBeyondThree) {
  struct Case {
    const char* name;
    int photos;
    int cells;
    QString veil;
    std::vector<int> designWidths;  // of the cells on the 220 × 222 card
  };
  // Neighbouring cells are 1 apart and fill the 220: 109 + 1 + 110 for two photos, 141 + 1 + 78
  // for three, where the two cells of 78 share the right side one above the other. Four photos
  // still give three cells, with the total written on the veil.
  const std::vector<Case> cases{{"空", 0, 0, {}, {}},
                                {"一张", 1, 1, {}, {220}},
                                {"两张", 2, 2, {}, {109, 110}},
                                {"三张", 3, 3, {}, {220 - 1 - 78, 78, 78}},
                                {"四张", 4, 3, QStringLiteral("共4张"), {141, 78, 78}}};
  for (const Case& c : cases) {
    const std::int64_t id = addProject(QString::fromUtf8(c.name), 1);
    for (int i = 0; i < c.photos; ++i) addImage(id, QStringLiteral("%1_%2.jpg").arg(id).arg(i));
    exec(QStringLiteral("UPDATE pp_projects SET image_count = %1 WHERE id = %2").arg(c.photos).arg(id));
  }
  showPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectCard* shown = cardNamed(QString::fromUtf8(c.name));
    ASSERT_NE(shown, nullptr);
    // The cards on screen take their size from the window, so they are checked by proportion, with
    // 1 pixel allowed for rounding.
    EXPECT_NEAR(shown->height(), shown->width() * 222.0 / 220.0, 1.0) << "the card keeps its design's proportions";
    EXPECT_NEAR(shown->cover()->height(), shown->height() * (222.0 - 65) / 222.0, 1.0);
    auto* mosaic = qobject_cast<ProjectMosaicCover*>(shown->cover());
    // With no photos the cover is not a mosaic and the cast gives null, which counts as 0 cells.
    ASSERT_EQ(mosaic ? mosaic->tileCount() : 0, c.cells);
    if (c.cells == 0) {
      EXPECT_EQ(shown->cover()->objectName(), QStringLiteral("placeholderCover"));
    }
    EXPECT_EQ(mosaic ? mosaic->veilText() : QString(), c.veil);
    auto* created = shown->findChild<QLabel*>(QStringLiteral("createdAt"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->toolTip().startsWith(QStringLiteral("创建于 ")));

    const ProjectCardMetrics design = ppProjectCardMetrics(QSizeF(220, 222));
    EXPECT_DOUBLE_EQ(design.infoHeight, 65);
    const auto& data = static_cast<const PpProjectCardData&>(shown->data());
    // A second cover at the design size of 220 × 157, which is 222 less the 65 of the info strip.
    // The exact widths can be checked on it whatever size the live card has.
    const std::unique_ptr<QWidget> cover = data.buildCover(QSizeF(220, 222 - 65));
    std::vector<int> widths;
    if (auto* tiles = qobject_cast<ProjectMosaicCover*>(cover.get())) {
      for (int i = 0; i < tiles->tileCount(); ++i) widths.push_back(tiles->tileRect(i).width());
    }
    EXPECT_EQ(widths, c.designWidths);
  }
}

TEST_F(PpProjectPaneTest, TheCreationLineIsDrawnAtHalfOpacityBesideTheFullName) {
  addProject(QStringLiteral("半透明"), 0);
  showPane();
  ProjectCard* shown = cardNamed(QStringLiteral("半透明"));
  ASSERT_NE(shown, nullptr);
  auto* faded = shown->findChild<QLabel*>(QStringLiteral("createdAt"));
  ASSERT_NE(faded, nullptr);
  const auto& data = static_cast<const PpProjectCardData&>(shown->data());
  // Builds the same line without the fade, at the same scale and width, as the measure for the
  // faded label.
  const std::unique_ptr<QWidget> full = data.buildDetails(shown->metrics().scale, faded->width());
  full->setPalette(faded->parentWidget()->palette());  // the colours the line is faded from
  full->resize(faded->size());
  const QColor background = faded_render::kBackground;
  const QImage seen = faded_render::over(*faded, faded->size(), background);
  const QImage whole = faded_render::over(*full, faded->size(), background);
  // Guards the comparison below, which allows a deviation of 3: two nearly invisible renderings
  // would pass it without proving anything.
  ASSERT_GT(faded_render::strongest(whole, background), 100) << "the line drawn in full stands out";
  // The strongest pixel should differ from the background by half as much: 200 in full allows 97
  // to 103 when faded.
  EXPECT_NEAR(faded_render::strongest(seen, background), faded_render::strongest(whole, background) / 2.0, 3);
  // The whole amount of ink may lie between 0.44 and 0.62 of the full line.
  EXPECT_NEAR(faded_render::ink(seen, background) / faded_render::ink(whole, background), 0.53, 0.09)
      << "about half the ink (the edges of text drawn with a translucent pen come out a little heavier)";
  const QImage name = faded_render::over(*shown->nameLabel(), shown->nameLabel()->size(), background);
  EXPECT_GT(faded_render::strongest(name, background), 100) << "the name is not faded";
}

TEST_F(PpProjectPaneTest, CoversDecodeAwayFromTheUiThreadThenShowThePhoto) {
  const std::int64_t id = addProject(QStringLiteral("封面"), 1);
  addImage(id, QStringLiteral("cover.jpg"));
  const QString photo = appDataDir() + QStringLiteral("/cover.jpg");
  QImage red(1200, 800, QImage::Format_RGB32);
  red.fill(QColor(220, 30, 30));
  ASSERT_TRUE(red.save(photo, "JPEG", 95));
  exec(QStringLiteral("UPDATE pp_images SET path = '%1' WHERE project_id = %2").arg(photo).arg(id));
  exec(QStringLiteral("UPDATE pp_projects SET image_count = 1 WHERE id = %1").arg(id));
  showPane();

  // A card built anew over a cache shows nothing until the decode has come back.
  auto* built = pane->grid()->card(1);
  ASSERT_NE(built, nullptr);
  const QSizeF cell = built->size();
  QList<QSize> decodeSizes;
  // A cache of the test's own, so that the sizes asked for can be recorded. It is declared before
  // the card that uses it and so is destroyed after it.
  DecodedImageCache covers(
      [&decodeSizes](const QString& path, QSize size) {
        decodeSizes << size;
        return DecodedImageCache::decodeOffThread(path, size);
      },
      DecodedImageCacheLimits{.decodeWidth = 660, .capacityKiB = 64 * 1024, .maxEntries = 10});
  auto fresh = buildPpProjectCard(*controller, 0, cell,
                                  PpProjectCardHooks{.card = {.open = {}, .rename = {}, .remove = {}, .now = [this] { return clock()->now(); }, .leadingMenu = {}, .coverImages = &covers},
                                                     .settings = {},
                                                     .markDone = {}});
  auto* waiting = qobject_cast<ProjectMosaicCover*>(fresh->cover());
  ASSERT_NE(waiting, nullptr);
  ASSERT_EQ(waiting->tileCount(), 1);
  // Checked before the event loop runs again, so a picture present here could only have been
  // decoded while the card was being built.
  EXPECT_TRUE(waiting->tileAwaitsDecode(0));
  EXPECT_TRUE(waiting->tileImage(0).isNull()) << "nothing decoded while the card was built";
  EXPECT_TRUE(settleUntil([waiting] { return !waiting->tileImage(0).isNull(); }));
  // The list has exactly one entry, so the photo was also decoded just once.
  EXPECT_EQ(decodeSizes, QList<QSize>{QSize(660, 0)}) << "decoded 660 wide";
  EXPECT_EQ(waiting->tileImage(0).size(), waiting->tileRect(0).size()) << "and cut to its tile";
  EXPECT_FALSE(waiting->tileAwaitsDecode(0));

  // The pane's own card shows the photo once it has faded in.
  ProjectCard* shown = cardNamed(QStringLiteral("封面"));
  ASSERT_NE(shown, nullptr);
  auto* tile = qobject_cast<ProjectMosaicCover*>(shown->cover());
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(settleUntil([tile] { return !tile->tileImage(0).isNull(); }));
  QTest::qWait(FadeInImageWidget::kFadeInMs + 100);
  // Grabbed before the two counters are read, so that any drawing the grab causes is not counted
  // against the repaint below.
  const QImage seen = seenCard(shown).copy(QRect(shown->cover()->mapTo(shown, QPoint(0, 0)), shown->cover()->size()));
  const int drawn = tile->framesDrawn();
  const int composed = shown->looksComposed();
  // repaint() draws before it returns, unlike update(), so the counters can be compared right
  // after it.
  shown->repaint();
  EXPECT_EQ(tile->framesDrawn(), drawn) << "a cover at rest is copied, not drawn again";
  EXPECT_EQ(shown->looksComposed(), composed) << "nor is the card's look";
  const QColor centre = seen.pixelColor(seen.width() / 2, seen.height() / 2);
  // Limits and not the exact (220, 30, 30), because JPEG and scaling shift the colours a little.
  EXPECT_GT(centre.red(), 180);
  EXPECT_LT(centre.green(), 80);
}

TEST_F(PpProjectPaneTest, TheCardsKeptLookMatchesItsLookPaintedDirectlyHoveredOrNotAndAfterAResize) {
  struct Case {
    const char* name;
    int windowWidth;
    bool hovered;
  };
  // The order gives a single resize, before the third case. Both hover states are checked at each
  // width, so a look kept from the other state or the old size shows up.
  const std::vector<Case> cases{{"at rest", 1400, false}, {"hovered", 1400, true}, {"narrower", 1000, false},
                                {"narrower, hovered", 1000, true}};
  addCoveredProject(QStringLiteral("原样"), QColor(40, 120, 220));
  showPane();
  QSize lastSize;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (window->width() != c.windowWidth) {
      window->resize(c.windowWidth, window->height());
      pane->setGeometry(window->rect());
      // Waits until the card's size differs from the one in the previous case. The first case does
      // not get here, as the window already is 1400 wide.
      ASSERT_TRUE(settleUntil([&] {
        const ProjectCard* resized = cardNamed(QStringLiteral("原样"));
        return resized && resized->size() != lastSize;
      })) << "the resize gives the card another size";
    }
    ProjectCard* shown = restingCard(QStringLiteral("原样"));
    ASSERT_NE(shown, nullptr);
    lastSize = shown->size();
    hoverCard(shown, c.hovered);
    const QImage seen = seenCard(shown);
    // The two limits go together: at most 2 from the look of the right state, for rounding, and at
    // least 3 from the other. One picture cannot pass as both.
    EXPECT_LE(lookDifference(shown, seen, directLook(shown, c.hovered)), 2);
    EXPECT_GE(lookDifference(shown, seen, directLook(shown, !c.hovered)), 3) << "the hover state shows";
    // Without this the comparison could also pass if the photo were absent from both pictures.
    EXPECT_GT(seen.pixelColor(seen.width() / 2, shown->cover()->height() / 2).blue(), 180) << "the photo shows";
  }
}

TEST_F(PpProjectPaneTest, ANewCoverPhotoAndTheEndOfAHoverReplaceTheCardsKeptLook) {
  const std::int64_t id = addCoveredProject(QStringLiteral("换封面"), QColor(220, 30, 30));
  showPane();
  ProjectCard* shown = restingCard(QStringLiteral("换封面"));
  ASSERT_NE(shown, nullptr);
  const QImage before = seenCard(shown);
  const QPoint middle(before.width() / 2, shown->cover()->height() / 2);
  const QPoint stripEdge(2, shown->height() - 3);  // beside the texts, on the card's own background
  EXPECT_GT(before.pixelColor(middle).red(), 180);

  hoverCard(shown, true);
  const QImage hovered = seenCard(shown);
  EXPECT_GT(hovered.pixelColor(stripEdge).lightness(), before.pixelColor(stripEdge).lightness());
  hoverCard(shown, false);
  const QImage left = seenCard(shown);
  EXPECT_EQ(left.pixelColor(stripEdge), before.pixelColor(stripEdge)) << "no hovered look left behind";
  // No tolerance here: after the hover the card must look the same pixel for pixel, since both
  // pictures come from the window.
  EXPECT_LE(lookDifference(shown, left, before), 0);

  setCoverPhoto(id, QColor(30, 200, 40));
  // The new path was written straight to the database, so the event is what makes the covers load
  // again.
  events.emit(QStringLiteral("pp_images_imported"), QVariant::fromValue(id));
  await(controller->idle());
  ASSERT_TRUE(settleUntil([&] {
    ProjectCard* now = cardNamed(QStringLiteral("换封面"));
    auto* mosaic = now ? qobject_cast<ProjectMosaicCover*>(now->cover()) : nullptr;
    // Green tells the photos apart: about 30 in the old red one and about 200 in the new one. A
    // tile that merely has a picture could still be the old one.
    return mosaic && !mosaic->tileImage(0).isNull() && mosaic->tileImage(0).pixelColor(10, 10).green() > 150;
  }));
  shown = restingCard(QStringLiteral("换封面"));
  ASSERT_NE(shown, nullptr);
  const QImage after = seenCard(shown);
  EXPECT_GT(after.pixelColor(middle).green(), 150) << "the new photo, not the kept picture of the old one";
  EXPECT_LT(after.pixelColor(middle).red(), 80);
  EXPECT_LE(lookDifference(shown, after, directLook(shown, false)), 2);
}

TEST_F(PpProjectPaneTest, CoversNotLoadedYetShowThePlaceholderUntilTheyArrive) {
  const std::int64_t id = addProject(QStringLiteral("待载"), 1);
  addImage(id, QStringLiteral("a.jpg"));
  exec(QStringLiteral("UPDATE pp_projects SET image_count = 1 WHERE id = %1").arg(id));
  // Filled in by hand because the controller has not loaded its list yet. The count says there is
  // a photo while its file is still unknown, which is the state under test.
  PpProject project;
  project.id = id;
  project.name = QStringLiteral("待载");
  project.imageCount = 1;
  const PpProjectCardData data(project, controller.get(), clock()->now());
  EXPECT_EQ(data.buildCover(QSizeF(220, 157))->objectName(), QStringLiteral("placeholderCover")) << "not loaded";
  controller->onInit();
  await(controller->idle());
  // The same data object gives the other cover, since buildCover() asks the controller again on
  // each call.
  EXPECT_EQ(data.buildCover(QSizeF(220, 157))->objectName(), QStringLiteral("photoCover")) << "arrived";
}

TEST(PpCoverFilesTest, ARetouchedFileStandsInForItsPhoto) {
  PpImage plain;
  plain.path = QStringLiteral("/p/a.jpg");
  PpImage retouched;
  retouched.path = QStringLiteral("/p/b.jpg");
  retouched.retouchedPath = QStringLiteral("/p/.retouch/b.jpg");
  PpImage blankRetouch;
  blankRetouch.path = QStringLiteral("/p/c.jpg");
  // A retouched path that is set but empty counts as no retouch, so the photo's own path is used.
  blankRetouch.retouchedPath = QString();
  EXPECT_EQ(ppCoverFiles({plain, retouched, blankRetouch}),
            (QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/.retouch/b.jpg"), QStringLiteral("/p/c.jpg")}));
}

TEST_F(PpProjectPaneTest, TheMenuOffersMarkAsDoneOnlyOncePickedAndThenTheBadgeShowsDone) {
  struct Case {
    std::int64_t phase;
    const char* badge;
    bool offersDone;
  };
  // One project per phase. The extra menu item appears in phase 2 alone: before that the picking
  // is not finished, and in phase 3 the project already is done.
  const Case cases[] = {{0, "待选片", false}, {1, "选片中", false}, {2, "已选片", true}, {3, "已完成", false}};
  for (const Case& c : cases) {
    const std::int64_t id = addProject(QStringLiteral("阶段%1").arg(c.phase), c.phase + 1);
    exec(QStringLiteral("UPDATE pp_projects SET pick_phase = %1 WHERE id = %2").arg(c.phase).arg(id));
  }
  showPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    ProjectCard* shown = cardNamed(QStringLiteral("阶段%1").arg(c.phase));
    ASSERT_NE(shown, nullptr);
    auto* badge = shown->findChild<QLabel*>(QStringLiteral("phaseBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QString::fromUtf8(c.badge));
    QStringList expected{QStringLiteral("项目设置")};
    if (c.offersDone) expected << QStringLiteral("标记为已完成");
    expected << QStringLiteral("重命名") << QStringLiteral("删除");
    EXPECT_EQ(openCardMenu(shown), expected);
    // This loop chooses nothing, so it closes each menu itself; one left open would take the input
    // meant for the next card.
    if (QMenu* menu = shown->container()->flyout().openMenu()) {
      QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
      settle();
    }
  }
  ProjectCard* picked = cardNamed(QStringLiteral("阶段2"));
  openCardMenu(picked);
  chooseMenuItem(picked, QStringLiteral("标记为已完成"));
  // The card is found anew on each poll, because the change of phase may rebuild it and a pointer
  // taken earlier could be dangling.
  ASSERT_TRUE(settleUntil([&] {
    ProjectCard* now = cardNamed(QStringLiteral("阶段2"));
    auto* badge = now ? now->findChild<QLabel*>(QStringLiteral("phaseBadge")) : nullptr;
    return badge && badge->text() == QStringLiteral("已完成");
  }));
  // Shows that the phase was stored and not just changed on the badge.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT pick_phase FROM pp_projects WHERE name = '阶段2'")), 3);
  picked = cardNamed(QStringLiteral("阶段2"));
  EXPECT_FALSE(openCardMenu(picked).contains(QStringLiteral("标记为已完成")));
}

TEST_F(PpProjectPaneTest, OpeningAndSettingsGoToTheirHooksWithTheProject) {
  const std::int64_t id = addProject(QStringLiteral("开"), 1);
  showPane();
  ProjectCard* shown = cardNamed(QStringLiteral("开"));
  clickInWindow(shown);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].project.id, id);
  // A project opened from its card brings no list of photos to import.
  EXPECT_EQ(opened[0].onlyPaths, std::nullopt);
  openCardMenu(shown);
  chooseMenuItem(shown, QStringLiteral("项目设置"));
  EXPECT_EQ(settingsOpened, std::vector<std::int64_t>{id});
}

TEST_F(PpProjectPaneTest, DeletingAsksFirstAndOnlyTheConfirmationDeletes) {
  struct Case {
    const char* answer;
    std::int64_t left;
  };
  // Both answers are given for the same project: the refusal has to leave it in place for the
  // confirmation to delete.
  const Case cases[] = {{"再想想", 1}, {"确定", 0}};
  const std::int64_t id = addProject(QStringLiteral("删"), 1);
  showPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ProjectCard* shown = cardNamed(QStringLiteral("删"));
    ASSERT_NE(shown, nullptr);
    openCardMenu(shown);
    chooseMenuItem(shown, QStringLiteral("删除"));
    ASSERT_TRUE(settleUntil([this] { return test_support::openDialogOf(window.get()) != nullptr; }));
    EXPECT_TRUE(test_support::dialogOfShowsText(window.get(), QStringLiteral("确定要删除项目\"删\"吗？")));
    const auto projectsLeft = [&] { return queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_projects WHERE id = %1").arg(id)); };
    clickDialogButton(QString::fromUtf8(c.answer));
    // The answer resumes the card after the click, and the deletion it starts runs on the database's thread.
    EXPECT_TRUE(settleUntil([&] { return projectsLeft() == c.left; }));
    // Matters most for the refusal, where the wait above succeeds at once because the row is still
    // there. Letting the controller finish and counting again would reveal a deletion that comes
    // late.
    await(controller->idle());
    settle();
    EXPECT_EQ(projectsLeft(), c.left);
  }
}

// Uses the fixture's database, events, clock, server and window but not its controller or pane.
// The builder works through the registry, and the controller found there is the one behind the
// pane shown.
TEST_F(PpProjectPaneTest, TheHomePaneBuilderShowsThePaneOverTheOneRegisteredControllerAndOpensItsProjects) {
  const std::int64_t id = addProject(QStringLiteral("首页"), 1);
  ServiceRegistry registry;
  std::vector<OpenedProject> openedFromHome;
  PpProjectPaneHooks hooks;
  // Captures the list by reference, which holds because the list is declared before the widget
  // that keeps the hook and so outlives it.
  hooks.openProject = [&openedFromHome](const PpProject& project, std::optional<QStringList> only) {
    openedFromHome.push_back({project, std::move(only)});
  };
  const HomePaneBuilder build =
      ppHomePane(PpHomePaneDeps{.services = test_support::homePaneServicesOver(registry, database(), events, clock()),
                                .server = server.get(),
                                .retouchPresets = {},
                                .hooks = std::move(hooks)});
  std::unique_ptr<QWidget> shown = test_support::shownHomePane<PpProjectPane, PpProjectController>(build, registry, window.get());
  ASSERT_NE(shown, nullptr);
  PpProjectController* registered = registry.find<PpProjectController>();
  await(registered->idle());
  settle();
  // Index 1 is the first project, behind the create card.
  clickInWindow(qobject_cast<ProjectCard*>(static_cast<PpProjectPane*>(shown.get())->grid()->card(1)));
  ASSERT_EQ(openedFromHome.size(), 1u);
  EXPECT_EQ(openedFromHome[0].project.id, id);
  EXPECT_EQ(openedFromHome[0].onlyPaths, std::nullopt);
  // The same order as in TearDown: first the pane, then the objects waiting for deletion, then the
  // rest of the controller's work, all while the registry and the database still exist.
  shown.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  await(registered->idle());
}

}  // namespace
}  // namespace pp_pane_test
