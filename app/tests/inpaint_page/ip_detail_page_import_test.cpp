// Importing into the editor in a real window: the import box's menu ("选择文件夹" and "选择照片", chosen with
// the mouse), the chosen folder walked for JPEG and PNG files or answered with a message, and photos and
// folders dropped on the page's body, empty or not.
#include <QDeadlineTimer>

#include "ip_detail_page_fixture.h"
#include "run_until_done.h"
#include "support/project_pane_probe.h"

namespace {

// Opens the editor page and brings photos in by the import menu, by a chosen folder and by drops,
// then reads back what arrived. A test first sets what the choosers will answer, opens the page,
// and acts on it with pointer or drop events. The outcome is read from importedNames() and, where
// a message is due, from recordedBars. Menu choices are checked directly after
// chooseFromImportMenu(), while a successful drop needs settleUntilImported() first, because its
// files are read on workers.
class IpDetailPageImportTest : public ip_test::IpDetailPageFixture {
 protected:
  // A drop's import runs on the target's own task, outside the page state's, and reads the files on workers:
  // settle until it shows, however long a loaded machine keeps the workers (within the safety time).
  void settleUntilImported(qsizetype count) {
    // Running out of time does not fail here; the caller's comparison of the names reports what
    // did not arrive.
    const QDeadlineTimer deadline(test_support::kSafetyTimeout);
    while (importedNames().size() < count && !deadline.hasExpired()) {
      settlePage();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    // The count may be reached while the page still has work to do for the last photo, so it
    // settles once more before the caller looks.
    settlePage();
  }
};

TEST_F(IpDetailPageImportTest, TheImportBoxOpensTheMenuAtThePointerAndChoosesPhotos) {
  pickedFiles = {photo("one.jpg"), photo("two.png")};
  ASSERT_NO_FATAL_FAILURE(openPage());
  QPushButton* box = importBox();
  ASSERT_NE(box, nullptr);
  // The point lies away from the box's corner, so a menu anchored at that corner would be told
  // apart from one at the pointer.
  test_support::ptClickOn(box, QPoint(30, 40));
  QMenu* menu = page->uploadFlyout().openMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"选择文件夹", "选择照片"}));
  EXPECT_EQ(menu->pos(), box->mapToGlobal(QPoint(30, 40))) << "anchored where the box was tapped";
  EXPECT_TRUE(page->state().images().empty()) << "nothing imported by the tap itself";
  const QByteArray shots = qgetenv("VEXILO_IP_SCREENSHOTS");
  if (!shots.isEmpty()) menu->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath("ip_import_menu.png"));
  page->uploadFlyout().dismissIfOpen();

  ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
  EXPECT_FALSE(page->uploadFlyout().isOpen()) << "the menu closed";
  EXPECT_EQ(importedNames(), (QStringList{"one.jpg", "two.png"}));
  EXPECT_TRUE(page->photoList()->isVisible());
}

TEST_F(IpDetailPageImportTest, AChosenFolderIsWalkedForJpegAndPngFilesOrAnswered) {
  struct Case {
    const char* name;
    QStringList files;  // made below the folder
    bool folderExists;
    bool cancelled;
    QStringList imported;
    QString barTitle;
    QString barContent;  // "<folder>": the folder's path
  };
  // In the first case five files give three imports: notes.txt has no image extension, and d.jpg,
  // though a real JPEG, lies in a hidden folder.
  const Case cases[] = {
      {"images in walk order, upper-case extensions too",
       {"a.jpg", "notes.txt", "sub/b.PNG", "sub/c.jpeg", ".hidden/d.jpg"},
       true, false, {"a.jpg", "b.PNG", "c.jpeg"}, {}, "成功导入3张照片"},
      {"no image files", {"notes.txt", "raw.cr2"}, true, false, {}, {}, "未找到任何图片文件"},
      {"a folder that is gone", {}, false, false, {}, "目录不存在：", "<folder>"},
      {"the chooser cancelled", {"a.jpg"}, true, true, {}, {}, {}},
  };
  int run = 0;
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    const QString folder = photos.filePath(QStringLiteral("chosen%1").arg(run++));
    if (entry.folderExists) QDir().mkpath(folder);
    for (const QString& file : entry.files) {
      const QString path = QDir(folder).filePath(file);
      QDir().mkpath(QFileInfo(path).absolutePath());
      if (file.endsWith(QLatin1String(".txt")) || file.endsWith(QLatin1String(".cr2"))) {
        QFile text(path);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("x");
      } else {
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::gray);
        // The comparison is case-sensitive, so b.PNG is written as PNG and the other images here
        // as JPEG.
        ASSERT_TRUE(image.save(path, file.endsWith(QLatin1String("PNG")) ? "PNG" : "JPG"));
      }
    }
    // An empty path is the chooser's answer for cancelled; the folder still holds a.jpg, so an
    // import by mistake would show.
    pickedFolder = entry.cancelled ? QString() : folder;
    recordedBars.bars.clear();
    // A project for each case keeps the photos of earlier cases out of importedNames().
    projectId = await(projects->createProject(QString::fromUtf8(entry.name)));
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择文件夹")));
    EXPECT_EQ(importedNames(), entry.imported);
    if (entry.barContent.isEmpty()) {
      EXPECT_TRUE(recordedBars.bars.empty());
    } else {
      ASSERT_EQ(recordedBars.bars.size(), 1u);
      EXPECT_EQ(recordedBars.bars[0].title, entry.barTitle);
      EXPECT_EQ(recordedBars.bars[0].content, entry.barContent == "<folder>" ? folder : entry.barContent);
    }
    page.reset();
  }
}

TEST_F(IpDetailPageImportTest, PhotosAndFoldersDroppedOnTheBodyAreImported) {
  const QString first = photo("dropped.jpg");
  const QString folder = photos.filePath(QStringLiteral("more"));
  photo(QStringLiteral("more/x.png"));
  photo(QStringLiteral("more/y.jpg"));
  ASSERT_NO_FATAL_FAILURE(openPage());
  ASSERT_NO_FATAL_FAILURE(test_support::dropPathsOn(page->dropTarget(), {first}));
  settleUntilImported(1);
  EXPECT_EQ(importedNames(), (QStringList{"dropped.jpg"})) << "onto the empty state";
  ASSERT_TRUE(page->photoList()->isVisible());

  ASSERT_NO_FATAL_FAILURE(test_support::dropPathsOn(page->dropTarget(), {folder}));
  // The count is the total in the list: one photo from the first drop and two from the folder.
  settleUntilImported(3);
  EXPECT_EQ(importedNames(), (QStringList{"dropped.jpg", "x.png", "y.jpg"})) << "onto the list layout";
}

TEST_F(IpDetailPageImportTest, ADropBeforeTheModelIsReadyIsRefused) {
  engine.missing.insert(QStringLiteral("https://host/lama/lama_fourier_fp32.onnx"), QStringLiteral("/models/lama"));
  ASSERT_NO_FATAL_FAILURE(openPage());
  ASSERT_NO_FATAL_FAILURE(test_support::dropPathsOn(page->dropTarget(), {photo("early.jpg")}));
  // Bounded, so a message that does not come fails the size check below instead of hanging the
  // test.
  for (int round = 0; round < 10 && recordedBars.bars.empty(); ++round) settlePage();
  EXPECT_TRUE(page->state().images().empty());
  ASSERT_EQ(recordedBars.bars.size(), 1u);
  EXPECT_EQ(recordedBars.bars[0].content, QStringLiteral("请先下载模型后再导入照片"));
}

}  // namespace
