// The EXIF viewer driven through its window: a photo chosen from the add box, its table and the copied text,
// a PNG without EXIF and a broken file with their banners, a cancelled second choice, the ring of "重选图片"
// while a reading runs, the cells' selectable text, and the Chinese choices of a real photo tagged by exiftool.
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <gtest/gtest.h>

#include <algorithm>

#include "photo_tools/data/pt_exif_text.h"
#include "photo_tools/page/exif_viewer_dialog.h"
#include "photo_tools/page/pt_exif_table_view.h"
#include "pt_busy_seen.h"
#include "pt_dialog_fixture.h"
#include "pump_until.h"
#include "python_run.h"
#include "vexilo_test_paths.h"

namespace test_support {
namespace {

// Opens the dialog with a reading function that either runs the real worker or hands out a future
// the test finishes itself, so the state during a reading can be looked at for as long as needed.
class ExifViewerDialogTest : public PtDialogTest {
 protected:
  void open() {
    // The flag is looked up at each reading, not when the dialog opens, so a test can load one
    // photo for real and hold the next.
    PtExifReading reading = [this](const QString& path) {
      if (!holdReading) return ptExifReadingOnWorker()(path);
      // A promise serves one reading, so each held reading gets a new one. The future then stays
      // unfinished, and the dialog loading, until the test calls finish() on `held`.
      held.emplace();
      held->start();
      return held->future();
    };
    dialog = openDialog<ExifViewerDialog>(showExifViewerDialog(&window, viewUtil, env().pickers, std::move(reading)));
    ASSERT_NE(dialog, nullptr);
  }

  // Chooses `path` through the add box (or "重选图片" once a photo is shown) and waits for the reading.
  void choose(std::optional<QString> path) {
    pickedOpenFile = std::move(path);
    // The dialog has a path once a photo was chosen, and that decides which control is clicked;
    // the cast gives both branches one pointer type.
    ptClickOn(dialog->path() ? static_cast<QWidget*>(dialog->repickButton()) : dialog->addBox());
    // Waits for the end of the reading, so a held reading has to be started by a direct click
    // instead: nobody could finish it from in here.
    ASSERT_TRUE(pumpUntil([this] { return !dialog->loading(); }));
  }

  // Writes the tagged test photo into the test's folder. The thumbnail size the script prints is
  // not needed here.
  QString cameraJpeg() {
    const QString path = folder.filePath("camera.jpg");
    const QString script = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")) +
                           QStringLiteral("/tools/fixtures/make_exif_jpeg.py");
    runPython3({script, path});
    return path;
  }

  // The cells are built some time after the model is filled, so a test that touches cells has to
  // wait for the first built rows, not just for the end of the reading.
  PtExifTableView* shownTable() {
    PtExifTableView* table = dialog->table();
    EXPECT_TRUE(pumpUntil([table] { return table->builtRows() > 0; }));
    return table;
  }

  // Turns null when the dialog is destroyed, which is how the tests tell a closed dialog from a
  // hidden one.
  QPointer<ExifViewerDialog> dialog;
  bool holdReading = false;
  std::optional<QPromise<std::expected<PtExifTags, QString>>> held;
};

TEST_F(ExifViewerDialogTest, ChosenPhotoShowsItsTagsAndCopiesThem) {
  open();
  EXPECT_FALSE(dialog->repickButton()->isVisible());
  choose(cameraJpeg());
  // The file types the chooser was asked to offer, in this order.
  EXPECT_EQ(pickedGroup->extensions,
            (QStringList{"jpg", "jpeg", "png", "tif", "tiff", "webp", "heic", "heif"}));
  ASSERT_TRUE(dialog->table()->isVisible());
  EXPECT_FALSE(dialog->banner()->isVisible());
  QAbstractItemModel* model = dialog->table()->model();
  const int rows = model->rowCount();
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("%1 项").arg(rows));
  // Stays -1 when no row has the key, which the assertion below catches before the row is used.
  int makeRow = -1;
  for (int row = 0; row < rows; ++row)
    if (model->index(row, 0).data().toString() == QStringLiteral("Image Make")) makeRow = row;
  ASSERT_GE(makeRow, 0);
  EXPECT_EQ(model->index(makeRow, 1).data().toString(), QStringLiteral("厂商/品牌"));
  EXPECT_EQ(model->index(makeRow, 2).data().toString(), QStringLiteral("VexiloCam"));
  // The rows follow the key order of the map, where EXIF sorts before GPS and Image.
  EXPECT_EQ(model->index(0, 0).data().toString().left(4), QStringLiteral("EXIF"));
  ASSERT_TRUE(dialog->copyButton()->isEnabled());
  ptClickOn(dialog->copyButton());
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(QStringLiteral("Image Make\t厂商/品牌\tVexiloCam\n"))) << copied.toStdString();
  // Each tag is one line ending in a line break, the last one too, so the breaks add up to the
  // number of rows. This also shows that no value of this photo brings in a break of its own.
  EXPECT_EQ(copied.count(QLatin1Char('\n')), rows);
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("已复制 EXIF"));
  EXPECT_EQ(viewUtil.bars.at(0).severity, InfoBarSeverity::Success);

  // Kept for comparison: after the cancelled choice the path and the rows must be the same as now.
  const std::optional<QString> shown = dialog->path();
  choose(std::nullopt);  // a cancelled chooser keeps the photo
  EXPECT_EQ(dialog->path(), shown);
  EXPECT_EQ(dialog->table()->model()->rowCount(), rows);
}

TEST_F(ExifViewerDialogTest, PngWithoutExifAndBrokenFileShowTheirBanners) {
  open();
  const QString png = folder.filePath("plain.png");
  QImage image(8, 8, QImage::Format_RGB888);
  image.fill(Qt::gray);
  // No format is given, so Qt picks PNG from the file's suffix.
  ASSERT_TRUE(image.save(png));
  choose(png);
  ASSERT_TRUE(dialog->banner()->isVisible());
  // An empty reading is no failure: the banner says that no tags were found, the table shows its
  // empty text and there is nothing to copy.
  EXPECT_EQ(dialog->banner()->text(), QStringLiteral("未解析到 EXIF 标签（可能无 EXIF 或格式不受支持）"));
  EXPECT_TRUE(dialog->emptyTableText()->isVisible());
  EXPECT_FALSE(dialog->copyButton()->isEnabled());
  // This goes through the repick button, since the PNG counts as the chosen photo although it had
  // no tags.
  choose(touch("broken.jpg", "no picture here"));
  EXPECT_TRUE(dialog->banner()->text().startsWith(QStringLiteral("读取失败："))) << dialog->banner()->text().toStdString();
  // The prefix "读取失败：" is five characters long, so a longer banner proves that the reader's own
  // text follows it.
  EXPECT_GT(dialog->banner()->text().size(), 5);
  // The failed file becomes the current path; the dialog does not go back to the PNG.
  EXPECT_EQ(dialog->path(), folder.filePath("broken.jpg"));
  EXPECT_FALSE(dialog->copyButton()->isEnabled());
  ptClickOn(dialog->closeButton());
  waitClosed();
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(ExifViewerDialogTest, RepickShowsOnlyItsRingWhileReading) {
  open();
  choose(cameraJpeg());
  PtBusyButton& repick = *dialog->repickButton();
  ptExpectIdleLook(repick, QStringLiteral("重选图片"));
  EXPECT_FALSE(repick.icon().isNull());
  // Set after the first photo, whose reading had to run to its end so that the repick button is
  // there to be looked at.
  holdReading = true;
  pickedOpenFile = folder.filePath("camera.jpg");
  // Clicked directly because choose() would wait for a reading that ends further down in this
  // test.
  ptClickOn(&repick);
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialog->loading());
  ASSERT_TRUE(held.has_value());
  ptExpectBusyLook(repick, QString());
  EXPECT_TRUE(repick.icon().isNull()) << "the ring in place of label and icon";
  // The single tag differs from the photo's many, so the one row at the end can come only from
  // this result. finish() has to follow, as the result alone does not complete the future.
  held->addResult(PtExifTags{{"Image Make", "VexiloCam"}});
  held->finish();
  ASSERT_TRUE(pumpUntil([this] { return !dialog->loading(); }));
  ptExpectIdleLook(repick, QStringLiteral("重选图片"));
  EXPECT_TRUE(repick.isEnabled());
  EXPECT_FALSE(repick.icon().isNull());
  EXPECT_EQ(dialog->table()->model()->rowCount(), 1);
}

// The rows in view carry their texts; a selection dragged over a cell is copied by Ctrl+C and by the cell's
// own menu, and Escape from a cell still closes the dialog.
TEST_F(ExifViewerDialogTest, CellsAreSelectableTextBuiltAsTheyScrollIn) {
  open();
  choose(cameraJpeg());
  PtExifTableView* table = shownTable();
  QAbstractItemModel* model = table->model();
  const int rows = model->rowCount();
  // A precondition for the rest: if all rows fitted into the view, the scrolling below would prove
  // nothing.
  ASSERT_LT(table->builtRows(), rows) << "a list longer than the view builds only the rows in view";
  ASSERT_NE(table->cellText(0, 0), nullptr);
  for (int column = 0; column < 3; ++column)
    EXPECT_EQ(table->cellText(0, column)->text(), model->index(0, column).data().toString()) << column;
  EXPECT_TRUE(table->cellText(0, 0)->font().bold());
  EXPECT_FALSE(table->cellText(0, 1)->font().bold());
  // A row that is out of view has no cell, so callers of cellText() must expect null.
  EXPECT_EQ(table->cellText(rows - 1, 0), nullptr);

  // The distance grows with the number of rows so that the last one is reached. Its cells may be
  // built after the wheel event, hence the wait.
  ptWheelOn(table->viewport(), table->viewport()->rect().center(), -3 * rows);
  ASSERT_TRUE(pumpUntil([table, rows] { return table->cellText(rows - 1, 1) != nullptr; }));
  EXPECT_EQ(table->cellText(0, 0), nullptr) << "rows scrolled out drop their texts";

  // Fetched after the scrolling, since cells are dropped and built as rows leave and enter the
  // view.
  QLineEdit* cell = table->cellText(rows - 1, 1);
  const QString text = model->index(rows - 1, 1).data().toString();
  ASSERT_FALSE(text.isEmpty());
  // The drag runs from just inside the left edge to just inside the right one at half height, so
  // it covers the whole text.
  ptDragOn(cell, {1, cell->height() / 2}, {cell->width() - 1, cell->height() / 2});
  EXPECT_EQ(cell->selectedText(), text);
  // Emptied so that text left from before cannot pass for the copy.
  QGuiApplication::clipboard()->clear();
  // Sent to the window rather than to the cell, so the key takes the usual way through the focus
  // and any shortcuts of the window.
  QTest::keyClick(window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

  // The menu should copy the same text as Ctrl+C did, so without this the check below would pass
  // even if the menu did nothing.
  QGuiApplication::clipboard()->clear();
  ptClickOn(cell, {}, Qt::RightButton);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr) << "a right click opens the cell's menu";
  // The standard entries name their shortcuts.
  const auto shortcut = [](QKeySequence::StandardKey key) {
    // Entries are recognised by the shortcut at the end of their text, because their labels change
    // with the language.
    return QKeySequence(key).toString(QKeySequence::NativeText);
  };
  QStringList offered;
  QAction* copy = nullptr;
  for (QAction* action : menu->actions()) {
    // The texts are kept as copies because they are searched again after the click has closed the
    // menu.
    offered.append(action->text());
    if (action->text().endsWith(shortcut(QKeySequence::Copy))) copy = action;
  }
  ASSERT_NE(copy, nullptr) << offered.join(',').toStdString();
  EXPECT_TRUE(copy->isEnabled());
  // A popup menu is a window of its own, so the click goes to its handle, and actionGeometry() is
  // already in the menu's coordinates.
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(copy).center());
  EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [&](const QString& entry) {
    return entry.endsWith(shortcut(QKeySequence::SelectAll));
  })) << offered.join(',').toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  waitClosed();
  EXPECT_TRUE(dialog.isNull());
}

// A copy of Debian's rocket photo with choice-type tags written by exiftool, read through the window: every
// value that stands for a choice reads in Chinese (the flash from its bits), the shown tags have their Chinese
// descriptions, and the cells show plain text on the row's own ground, none of it selected.
TEST_F(ExifViewerDialogTest, ChoicesOfARealPhotoReadInChineseOnPlainCells) {
  const QString path = folder.filePath("rocket.jpg");
  // exiftool changes the file in place, so it works on a copy and the installed picture stays as
  // it is.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/rocket.jpg"), path))
      << "python3-skimage";
  QProcess tagging;
  // The # after a tag name makes exiftool take the number as the stored code instead of a printed
  // text. Flash 16 is 0x10: bits 3-4 hold 2 (forced off) and bit 0 is clear, which gives
  // "强制关闭，未闪光" below.
  tagging.start(QStringLiteral("/usr/bin/exiftool"),
                {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Orientation#=3"),
                 QStringLiteral("-ResolutionUnit#=2"), QStringLiteral("-EXIF:Flash#=16"),
                 QStringLiteral("-SceneCaptureType#=3"), QStringLiteral("-Contrast#=0"),
                 QStringLiteral("-ExposureProgram#=3"), QStringLiteral("-MeteringMode#=5"),
                 QStringLiteral("-WhiteBalance#=1"), QStringLiteral("-ExposureMode#=0"),
                 QStringLiteral("-LightSource#=21"), QStringLiteral("-ColorSpace#=1"),
                 QStringLiteral("-GPSLatitude=31.2304"), QStringLiteral("-GPSLatitudeRef=N"),
                 QStringLiteral("-GPSLongitude=121.4737"), QStringLiteral("-GPSLongitudeRef=E"),
                 QStringLiteral("-GPSAltitude=12"), QStringLiteral("-GPSAltitudeRef#=0"),
                 QStringLiteral("-GPSDateStamp=2026:05:01"), QStringLiteral("-LensInfo=55 55 1.8 1.8"),
                 QStringLiteral("-DateTimeOriginal=2024:05:01 12:00:00"), QStringLiteral("-InteropIndex=R98"), path});
  // -1 waits without a time limit, and a program that could not be started gives false. The exit
  // code has a meaning only after this.
  ASSERT_TRUE(tagging.waitForFinished(-1)) << tagging.errorString().toStdString();
  ASSERT_EQ(tagging.exitCode(), 0) << tagging.readAllStandardError().toStdString();

  open();
  choose(path);
  PtExifTableView* table = shownTable();
  QAbstractItemModel* model = table->model();
  const auto rowOf = [model](const QString& key) {
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 0).data().toString() == key) return row;
    return -1;
  };
  // Some names differ from those given to exiftool: GPSDateStamp shows as GPSDate and LensInfo as
  // LensSpecification. The latitude 31.2304 becomes 31°, then 0.2304 × 60 = 13.824 gives 13' and
  // 0.824 × 60 = 49.44 gives 49".
  const struct {
    const char* key;
    QString description;
    QString value;
  } expected[] = {
      {"Image Orientation", QStringLiteral("方向（旋转）"), QStringLiteral("旋转 180°")},
      {"EXIF Flash", QStringLiteral("闪光灯"), QStringLiteral("强制关闭，未闪光")},
      {"EXIF SceneCaptureType", QStringLiteral("场景拍摄类型"), QStringLiteral("夜景")},
      {"EXIF Contrast", QStringLiteral("对比度"), QStringLiteral("标准")},
      {"EXIF ExposureProgram", QStringLiteral("曝光程序/模式"), QStringLiteral("光圈优先")},
      {"EXIF MeteringMode", QStringLiteral("测光模式"), QStringLiteral("多区测光（评价测光）")},
      {"EXIF WhiteBalance", QStringLiteral("白平衡"), QStringLiteral("手动")},
      {"EXIF ExposureMode", QStringLiteral("曝光模式"), QStringLiteral("自动曝光")},
      {"EXIF LightSource", QStringLiteral("光源类型"), QStringLiteral("D65")},
      {"EXIF ColorSpace", QStringLiteral("色彩空间"), QStringLiteral("sRGB")},
      {"GPS GPSLatitudeRef", QStringLiteral("纬度参考（南/北）"), QStringLiteral("北纬")},
      {"GPS GPSLongitudeRef", QStringLiteral("经度参考（东/西）"), QStringLiteral("东经")},
      {"GPS GPSAltitudeRef", QStringLiteral("海拔参考（海平面上/下）"), QStringLiteral("海平面以上")},
      {"GPS GPSDate", QStringLiteral("GPS 日期（UTC）"), QStringLiteral("2026-05-01")},
      {"EXIF DateTimeOriginal", QStringLiteral("拍摄时间（原始）"), QStringLiteral("2024-05-01 12:00:00")},
      {"EXIF LensSpecification", QStringLiteral("镜头规格（焦距与光圈范围）"), QStringLiteral("55 mm f/1.8")},
      {"Image ResolutionUnit", QStringLiteral("分辨率单位"), QStringLiteral("英寸")},
      {"GPS GPSLatitude", QStringLiteral("纬度"), QStringLiteral("31° 13' 49\"")},
  };
  for (const auto& row : expected) {
    const int at = rowOf(QString::fromLatin1(row.key));
    EXPECT_GE(at, 0) << row.key;
    // A missing row is reported and skipped, so the remaining rows are still checked and no index
    // of -1 is used.
    if (at < 0) continue;
    EXPECT_EQ(model->index(at, 1).data().toString().toStdString(), row.description.toStdString()) << row.key;
    EXPECT_EQ(model->index(at, 2).data().toString().toStdString(), row.value.toStdString()) << row.key;
  }

  // The longest tag name and description show whole in their cells.
  for (const char* key : {"Interoperability InteroperabilityIndex", "EXIF LensSpecification"}) {
    const int at = rowOf(QString::fromLatin1(key));
    ASSERT_GE(at, 0) << key;
    // The cells exist only for rows in view, so the row is brought there first and the events are
    // run to let it be built.
    table->scrollTo(model->index(at, 0));
    QCoreApplication::processEvents();
    for (int column = 0; column < 2; ++column) {
      QLineEdit* cell = table->cellText(at, column);
      ASSERT_NE(cell, nullptr) << key;
      // A line edit scrolls a text that is too long instead of wrapping it, so its width is
      // compared with the room left between the margins, less four pixels.
      const int needed = cell->fontMetrics().horizontalAdvance(cell->text());
      EXPECT_LE(needed, cell->contentsRect().width() - cell->textMargins().left() - cell->textMargins().right() - 4)
          << key << " column " << column << ": " << cell->text().toStdString();
    }
  }
  table->scrollToTop();
  QCoreApplication::processEvents();

  // Each row in view shows its texts unselected, drawn on the row's ground rather than the selection colour.
  ASSERT_GT(table->builtRows(), 0);
  // What is really painted is examined, as a cell could look selected without holding a selection;
  // the loop at the end checks the opposite case.
  const QImage shot = table->viewport()->grab().toImage();
  const QColor selection = table->palette().color(QPalette::Inactive, QPalette::Highlight);
  int selectionPixels = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixelColor(x, y) == selection) ++selectionPixels;
  // Up to one pixel in a hundred may match by chance: a view of 600 × 400 has 240000 pixels and
  // must stay below 2400.
  EXPECT_LT(selectionPixels, shot.width() * shot.height() / 100)
      << selectionPixels << " of " << shot.width() * shot.height() << " pixels in the selection colour";
  for (int row = 0; row < model->rowCount(); ++row)
    for (int column = 0; column < 3; ++column)
      if (QLineEdit* cell = table->cellText(row, column)) {
        EXPECT_FALSE(cell->hasSelectedText()) << row << "," << column << " " << cell->text().toStdString();
      }
}

// The clipboard takes far more of a value than the default cut of 1200: 100000 characters stay
// whole, and 150000 are cut to 100000 with the note. The note stands before the line break, so the
// next tag still starts its own line. "Odd" has no group and gets the dash as its description.
TEST(ExifClipboardText, KeepsValuesWholeUpToTheLimitAndCutsLongerOnes) {
  const QString whole(100000, QLatin1Char('w'));
  const QString longer(150000, QLatin1Char('l'));
  const QString text = ptExifClipboardText({{"EXIF MakerNote", longer}, {"Image Make", whole}, {"Odd", "v"}});
  EXPECT_EQ(text, QStringLiteral("EXIF MakerNote\t厂商私有数据块\t") + QString(100000, QLatin1Char('l')) +
                      QStringLiteral("…（共 150000 字符）\nImage Make\t厂商/品牌\t") + whole +
                      QStringLiteral("\nOdd\t—\tv\n"));
}

}  // namespace
}  // namespace test_support
