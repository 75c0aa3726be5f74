// The naming menu under its button and the wiring of the intro dialogs to the naming operations: the
// folder walk before a start, the warnings, a page that has gone, and the whole way from the menu to
// persons named after the file names of an avatar folder.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QLineEdit>

#include <stdexcept>

#include "face_cluster_naming_screens/fc_naming_screens_fixture.h"
#include "page/component/common/app_flyout_controller.h"
#include "face_cluster/page/component/fc_naming_intro_dialog.h"
#include "face_cluster/page/component/fc_naming_menu.h"

namespace fc_naming_screens_test {
namespace {

// Most tests give the menu and the folder starts a context whose actions only record, then check
// starts, assistOpenedOver and the bars in view. They go either through the menu and its dialogs
// or straight into the functions that walk a folder. The page is held by a QPointer, so a test can
// delete it and see how a context made earlier behaves. The last test replaces the recording
// starts with those of a real controller and follows one naming into the database.
struct NamingStart {
  QString kind;  // "ocr" or "reference"
  QStringList paths;
  bool namesByOcr = false;
  bool fastOcr = false;
  bool operator==(const NamingStart&) const = default;
};

// Returns the first entry with exactly this text, or null if there is none.
QAction* actionNamed(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

class NamingMenuTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_TRUE(folders.isValid());
    // The window owns the page and the page owns the button. Deleting the page in a test is
    // allowed: it leaves its parent, takes the button with it and turns the QPointer null.
    page = new QWidget(window.get());
    page->setGeometry(window->rect());
    button = new QPushButton(QStringLiteral("为人物命名"), page);
    // There is no layout, so the button gets a fixed place; the menu's expected position follows
    // from it.
    button->setGeometry(40, 60, 120, 32);
    page->show();
    settle();
  }

  // The actions capture the fixture, so a context must not be used after the test has ended.
  FcNamingMenuContext menuContext() {
    FcNamingMenuContext context;
    context.page = page;
    context.view = &view;
    // Always answers like a cancelled chooser. Tests that need a folder pass it directly or write
    // it into the field.
    context.pickDirectory = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    context.starts.startOcrAutoNaming = [this](QWidget* on, bool fastOcr) -> QCoro::Task<> {
      // The naming has to be started on the page from the context, not on the window or a dialog.
      EXPECT_EQ(on, page.data());
      starts.push_back({QStringLiteral("ocr"), {}, false, fastOcr});
      co_return;
    };
    context.starts.startReferenceBasedAutoNaming = [this](QWidget* on, QStringList paths, bool namesByOcr,
                                                          bool fastOcr) -> QCoro::Task<> {
      EXPECT_EQ(on, page.data());
      starts.push_back({QStringLiteral("reference"), paths, namesByOcr, fastOcr});
      co_return;
    };
    context.openAssistNaming = [this](QWidget* on) { assistOpenedOver.push_back(on); };
    return context;
  }

  QString touch(const QString& relativePath) {
    const QString path = folders.filePath(relativePath);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte that is no picture: the folder walk has to judge files by their names, since these
    // count as photos.
    file.write("x");
    return path;
  }

  QMenu* openMenu() {
    QMenu* menu = showFcNamingFlyout(flyouts, button, menuContext());
    settle();
    return menu;
  }
  // Opens the sub-menu "自动命名" and picks one of its entries.
  void pickAutoNaming(const QString& entry) {
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* automatic = actionNamed(*menu, QStringLiteral("自动命名"));
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(automatic->menu(), nullptr);
    // The sub-menu is not popped up here, so the signal Qt sends before showing a menu is emitted
    // by hand. Entries filled in on that signal are then present.
    Q_EMIT automatic->menu()->aboutToShow();
    QAction* picked = actionNamed(*automatic->menu(), entry);
    ASSERT_NE(picked, nullptr);
    picked->trigger();
    settle();
  }

  QTemporaryDir folders;
  QPointer<QWidget> page;
  QPushButton* button = nullptr;
  AppFlyoutController flyouts;
  std::vector<NamingStart> starts;
  std::vector<QWidget*> assistOpenedOver;
};

TEST_F(NamingMenuTest, MenuOpensUnderTheButtonWithTheThreeWaysOfNaming) {
  QMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // The menu starts 4 pixels below the button, at its left edge. With a height of 32 that is (0,
  // 36) in the button and (40, 96) on the page.
  EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height() + 4)));
  QStringList top;
  for (QAction* action : menu->actions()) top << action->text();
  EXPECT_EQ(top, (QStringList{QStringLiteral("自动命名"), QStringLiteral("协助命名")}));
  QMenu* automatic = actionNamed(*menu, QStringLiteral("自动命名"))->menu();
  ASSERT_NE(automatic, nullptr);
  Q_EMIT automatic->aboutToShow();
  QStringList sub;
  for (QAction* action : automatic->actions()) sub << action->text();
  EXPECT_EQ(sub, (QStringList{QStringLiteral("OCR 命名"), QStringLiteral("文件名命名")}));

  actionNamed(*menu, QStringLiteral("协助命名"))->trigger();
  settle();
  // The menu has to be closed once an entry was picked, and the assist dialog is opened over the
  // page itself.
  EXPECT_FALSE(flyouts.isOpen());
  EXPECT_EQ(assistOpenedOver, std::vector<QWidget*>{page.data()});
}

TEST_F(NamingMenuTest, EntriesCloseTheMenuAndOpenTheirIntroDialog) {
  pickAutoNaming(QStringLiteral("OCR 命名"));
  EXPECT_FALSE(flyouts.isOpen());
  AutoNameIntroDialog* ocr = openDialog<AutoNameIntroDialog>();
  ASSERT_NE(ocr, nullptr);
  // An alpha of 204 out of 255 dims the window behind the dialog by 80 percent.
  EXPECT_EQ(openRoute()->options().barrierColor, QColor(0, 0, 0, 204));
  // Closed before the second entry is picked, so that the next dialog found is the one that entry
  // opened.
  ocr->closeDialog();
  settle();

  pickAutoNaming(QStringLiteral("文件名命名"));
  EXPECT_FALSE(flyouts.isOpen());
  EXPECT_NE(openDialog<ReferenceAutoNameIntroDialog>(), nullptr);
}

TEST_F(NamingMenuTest, NoMenuWithoutALaidOutButtonOrOnceThePageHasGone) {
  // A hidden button gives the menu no place to open under; once it is shown again, the menu
  // appears.
  button->hide();
  EXPECT_EQ(openMenu(), nullptr);
  button->show();
  settle();
  EXPECT_NE(openMenu(), nullptr);
  flyouts.dismissIfOpen();
  // Made while the page still exists, so its page goes stale by the deletion below and is not
  // empty from the start.
  FcNamingMenuContext context = menuContext();
  delete page;
  // The button was a child of the page and died with it, so null is passed in place of the
  // dangling member.
  EXPECT_EQ(showFcNamingFlyout(flyouts, nullptr, context), nullptr);
  EXPECT_EQ(showAutoNameIntroDialog(context), nullptr);
}

TEST_F(NamingMenuTest, OcrDialogStartsOnTheProjectPhotosInTheChosenLane) {
  pickAutoNaming(QStringLiteral("OCR 命名"));
  AutoNameIntroDialog* dialog = openDialog<AutoNameIntroDialog>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->preciseButton(), Qt::LeftButton);
  settle();
  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
  settle();
  // The last flag is the lane, false after the click on the precise button. Exactly one start is
  // expected.
  EXPECT_EQ(starts, (std::vector<NamingStart>{{QStringLiteral("ocr"), {}, false, false}}));
}

TEST_F(NamingMenuTest, FolderStartsWalkTheFolderRecursivelyAndSkipHiddenAndSystemFiles) {
  // The upper-case ending checks that extensions are compared without regard to case.
  const QString nested = touch(QStringLiteral("photos/b/张三.JPG"));
  const QString deeper = touch(QStringLiteral("photos/a/deeper/李四.png"));
  touch(QStringLiteral("photos/.hidden/王五.jpg"));
  touch(QStringLiteral("photos/a/._李四.png"));
  touch(QStringLiteral("photos/notes.txt"));
  // The pictures below .cache and __MACOSX have supported endings, so they are left out because of
  // their folder and not because of their type.
  touch(QStringLiteral("empty/.cache/x.jpg"));
  touch(QStringLiteral("empty/Thumbs.db"));
  touch(QStringLiteral("empty/__MACOSX/y.jpeg"));
  const QString photos = folders.filePath(QStringLiteral("photos"));
  const QString empty = folders.filePath(QStringLiteral("empty"));

  struct Case {
    const char* name;
    bool byText;
    QString folder;
    std::vector<NamingStart> expected;
  };
  // The file in a/deeper is expected before the one in b although it was created second, so the
  // order follows the paths. An empty expected list stands for the warning; a missing folder gives
  // the same one as a folder without usable pictures.
  const Case cases[] = {
      {"file names, photos in subfolders", false, photos,
       {{QStringLiteral("reference"), {deeper, nested}, false, false}}},
      {"text on avatar photos", true, photos, {{QStringLiteral("reference"), {deeper, nested}, true, true}}},
      {"only hidden and system files", false, empty, {}},
      {"no such folder", true, folders.filePath(QStringLiteral("missing")), {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    starts.clear();
    view.bars.clear();
    // Only the text variant takes a lane, given here as fast. The file-name variant is expected to
    // report false for both flags.
    auto starting = test.byText ? startAvatarFolderOcrNaming(menuContext(), test.folder, true)
                                : startFileNameAutoNamingFromFolder(menuContext(), test.folder);
    await(std::move(starting));
    EXPECT_EQ(starts, test.expected);
    if (test.expected.empty()) {
      EXPECT_EQ(barTexts(), QStringList{QStringLiteral("提示/所选文件夹中没有支持的图片")});
    } else {
      EXPECT_TRUE(view.bars.empty());
    }
  }
}

TEST_F(NamingMenuTest, NothingStartsOnceThePageHasGone) {
  // The folder holds a usable photo, so a missing start is due to the deleted page and not to an
  // empty folder. No warning is shown either.
  touch(QStringLiteral("photos/张三.jpg"));
  FcNamingMenuContext context = menuContext();
  delete page;
  await(startFileNameAutoNamingFromFolder(context, folders.filePath(QStringLiteral("photos"))));
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(view.bars.empty());
}

TEST_F(NamingMenuTest, AFailingNamingThatNobodyAwaitsEndsQuietly) {
  touch(QStringLiteral("photos/张三.jpg"));
  FcNamingMenuContext context = menuContext();
  int attempts = 0;
  context.starts.startReferenceBasedAutoNaming = [&attempts](QWidget*, QStringList, bool, bool) -> QCoro::Task<> {
    ++attempts;
    throw std::runtime_error("引擎失败");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call directly and not be carried by the returned task.
    co_return;
  };
  // The exception has to be absorbed inside the start function, since awaiting it must not throw.
  // The counter then shows that the naming was really tried, and tried once.
  EXPECT_NO_THROW(await(startFileNameAutoNamingFromFolder(context, folders.filePath(QStringLiteral("photos")))));
  EXPECT_EQ(attempts, 1);
}

// From the menu through the file-name dialog to the controller's naming over the scripted engine.
TEST_F(NamingMenuTest, FileNameNamingFromTheMenuNamesTheMatchingPerson) {
  const std::int64_t person = addPerson();
  addPersonFace(person, {1, 0, 0, 0});
  const QString avatar = referencePhoto(QStringLiteral("张三.jpg"));
  // The avatar gets the same vector as the person's stored face, so the two match.
  facesOnPhoto[avatar.toStdString()] = {{0.9F, 100, {1, 0, 0, 0}}};
  auto controller = makeNamingController();

  FcNamingMenuContext context = menuContext();
  // Only the starts are replaced. The controller has to outlive every naming started through them,
  // which it does as a local of the test.
  context.starts = FcNamingStarts::of(controller.get());
  QMenu* menu = showFcNamingFlyout(flyouts, button, context);
  ASSERT_NE(menu, nullptr);
  QMenu* automatic = actionNamed(*menu, QStringLiteral("自动命名"))->menu();
  Q_EMIT automatic->aboutToShow();
  actionNamed(*automatic, QStringLiteral("文件名命名"))->trigger();
  settle();
  auto* dialog = openDialog<ReferenceAutoNameIntroDialog>();
  ASSERT_NE(dialog, nullptr);
  // Typed into the field because the context's chooser always cancels. The folder is the one that
  // contains the avatar.
  dialog->folderField()->field()->setText(QFileInfo(avatar).absolutePath());
  // Driving the returned task waits for the naming to finish, whereas a mouse click would return
  // before the result is certain.
  drive(dialog->startPressed());

  EXPECT_EQ(nameOf(person), QStringLiteral("张三"));
  // Naming by file names sets the project's flag to 1.
  EXPECT_EQ(fileNameFlag(), 1);
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("完成/文件名命名完成：1 个")});
}

}  // namespace
}  // namespace fc_naming_screens_test
