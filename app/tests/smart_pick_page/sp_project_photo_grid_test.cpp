// What an open project shows below its title bar, driven through its window: the add-photos box with its
// menu while the project is empty (each item importing through the system dialog's answer), "无匹配照片"
// when the filter matches none, the grid otherwise, and files and folders dropped on any of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "page/component/common/ogp_pick_image_button.h"
#include "page/component/common/decoded_image_cache.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"
#include "smart_pick/page/grid/sp_project_photo_grid.h"
#include "smart_pick_controller/sp_detail_fixture.h"

namespace {

// The view is built over the controller of the base fixture, so it is dropped before the base
// tears down. Tests that need stored photos import them before showView or through the view
// itself.
class SpProjectPhotoGridTest : public sp_test::SpDetailFixture {
 protected:
  void TearDown() override {
    view.reset();
    SpDetailFixture::TearDown();
  }
  void showView() {
    view = std::make_unique<SpProjectPhotoGrid>(*controller, cache, clock(), [](const QWidget*) { return true; });
    view->resize(1000, 700);
    view->show();
    // Mouse events are later sent to the native window, which has to be exposed first; the
    // assertion ends only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    settle();
  }
  // Writes a real, decodable PNG and creates the folders in between, so `drop/deeper/three.png`
  // works without preparation. Returns the full path.
  QString photo(const QString& relative) {
    const QString path = shots.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage image(QSize(60, 40), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  // The view is the top-level window here, so these coordinates fit the events sent to its window
  // handle.
  QPoint centreOf(QWidget* widget) const { return widget->mapTo(view.get(), widget->rect().center()); }
  void chooseFromAddMenu(const QString& item) {
    QWidget* box = view->addPhotosButton()->box();
    QTest::mouseMove(view->windowHandle(), centreOf(box));
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, centreOf(box));
    settle();
    QMenu* menu = view->addPhotosButton()->flyout().openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    // Both the items and their order are checked each time the menu is used.
    EXPECT_EQ(texts, (QStringList{"选择文件夹", "选择照片"}));
    for (QAction* action : menu->actions()) {
      if (action->text() != item) continue;
      ClockTicker ticker(clock(), 100);  // the import settles on the clock
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
      // Waits only for the first imported image; a caller that expects more has to wait for its
      // own number.
      ASSERT_TRUE(turnUntil([&] { return !controller->images().empty(); }));
      settle();
      // Leaves right after the click, as the menu's actions are not to be touched once it has been
      // used. The failure below is reached only if no item had the wanted text.
      return;
    }
    FAIL() << "no item " << item.toStdString();
  }
  void drop(const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QWidget* target = view->dropTarget();
    const QPoint at = target->rect().center();
    // A drop is played as its two events, enter and then release, both delivered synchronously.
    // That is why the mime data can live on the stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent release(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
  }
  QStringList storedNames() const {
    QStringList names;
    for (const SpImage& image : controller->images()) names << QFileInfo(image.path).fileName();
    // Sorted bare names make the comparison independent of the import order and of the temporary
    // folder.
    names.sort();
    return names;
  }

  DecodedImageCache cache;
  std::unique_ptr<SpProjectPhotoGrid> view;
};

TEST_F(SpProjectPhotoGridTest, TheEmptyProjectsMenuImportsThroughTheChosenDialog) {
  struct Case {
    const char* what;
    QString item;
    bool folder;
  };
  for (const Case& row : {
           Case{"photos", QStringLiteral("选择照片"), false},
           Case{"a folder", QStringLiteral("选择文件夹"), true},
       }) {
    SCOPED_TRACE(row.what);
    // The rows are deleted behind the controller's back, so it must be refreshed before its list
    // is empty again for this case.
    write([](SqliteConnection& db) {
      db.execute("DELETE FROM sp_images");
      return std::int64_t{0};
    });
    tick(controller->refreshProject());
    const QString first = photo(QStringLiteral("in/a.png"));
    const QString second = photo(QStringLiteral("in/b.png"));
    // Only the dialog that belongs to the item is given an answer; the other stays empty, so a
    // menu item wired to the wrong one would not bring in the two photos.
    pickedFiles = row.folder ? QStringList{} : QStringList{first, second};
    pickedFolder = row.folder ? QFileInfo(first).absolutePath() : QString();
    showView();
    EXPECT_EQ(view->shownView(), view->addPhotosButton());
    chooseFromAddMenu(row.item);
    // The ticker in chooseFromAddMenu ended with that call, so the clock needs another one while
    // the second image is awaited.
    ClockTicker ticker(clock(), 100);
    ASSERT_TRUE(turnUntil([&] { return controller->images().size() == 2; }));
    EXPECT_EQ(storedNames(), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(view->shownView(), view->gridView());
    // The view is closed before the next row deletes the images and refreshes the controller.
    view.reset();
  }
}

TEST_F(SpProjectPhotoGridTest, AFilterWithoutMatchesShowsItsTextAndStillTakesDrops) {
  tick(controller->importImages({photo(QStringLiteral("one.png"))}));
  // A mark of another kind keeps the filter choosable before any pick.
  tick(controller->refreshProject());
  ASSERT_EQ(controller->images().size(), 1u);
  // The only photo is marked as a duplicate, so the blur filter chosen below finds nothing
  // although the project is not empty.
  tick(controller->setManualFlagFromMenu(controller->images().front().id, SpPhotoFilterKind::duplicate, true));
  showView();
  EXPECT_EQ(view->shownView(), view->gridView());
  controller->setFilterKind(SpPhotoFilterKind::blur);
  settle();
  ASSERT_EQ(view->shownView(), view->noMatchLabel());
  EXPECT_TRUE(view->noMatchLabel()->isVisible());
  EXPECT_EQ(view->noMatchLabel()->text(), QStringLiteral("无匹配照片"));
  // A folder with a photo, a file of another kind and a sub-folder's photo, and a loose photo.
  const QString folder = QFileInfo(photo(QStringLiteral("drop/two.png"))).absolutePath();
  photo(QStringLiteral("drop/deeper/three.png"));
  QFile other(shots.filePath(QStringLiteral("drop/notes.txt")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  ClockTicker ticker(clock(), 100);
  drop({folder, photo(QStringLiteral("four.png"))});
  // Four is the one photo already there plus two.png, three.png from the sub-folder and the loose
  // four.png; notes.txt is not counted.
  ASSERT_TRUE(turnUntil([&] { return controller->images().size() == 4; }));
  EXPECT_EQ(storedNames(), (QStringList{"four.png", "one.png", "three.png", "two.png"}));
  EXPECT_EQ(view->shownView(), view->noMatchLabel()) << "the filter still matches none";
}

TEST_F(SpProjectPhotoGridTest, ADropWithoutImagesImportsNothing) {
  showView();
  QFile other(shots.filePath(QStringLiteral("readme.txt")));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  ClockTicker ticker(clock(), 100);
  drop({other.fileName()});
  // There is no change to wait for, so pending work is simply run off before checking that the
  // list stayed empty.
  settle();
  EXPECT_TRUE(controller->images().empty());
  EXPECT_EQ(view->shownView(), view->addPhotosButton());
}

}  // namespace
