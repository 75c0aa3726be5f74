// The pick page's export dialogs opened from the title bar in a window over the real controller: the photo
// copies of tick mode (count, photo type, RAW files, the chooser, the closing bar, telemetry and a failed
// copy) and the star exports' own condition panel, workbook (read back with openpyxl) and text file.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocumentFragment>

#include "page/component/common/my_drop_down_button.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/export/export_photos_dialog.h"
#include "pick_photo/page/export/star_export_file_dialogs.h"
#include "pick_photo/page/marking/pp_star_flag_buttons.h"
#include "pp_pick_title_page_fixture.h"
#include "support/pump_until.h"
#include "support/python_run.h"

namespace {

using pp_test::PickSettings;
using pp_test::ShotRow;
using test_support::ptClickOn;
using test_support::pumpUntil;

// Drives the export dialogs with real mouse clicks and checks what comes out: files on disk, info
// bars, telemetry and the loading overlay's count. A test builds a project, opens the page and
// then a dialog from its title bar button. It queues the chooser answers (folderAnswers or
// saveAnswer) before the click that asks for them. The export ends asynchronously, so the test
// pumps events until a bar appears and only then reads the results. The static helpers find
// widgets by object name among the visible ones.
class PpExportDialogsTest : public pp_test::PpPickTitlePageFixture {
 protected:
  // Clicks the title bar button and waits for a visible dialog of the type. The EXPECT does not
  // stop the test on a timeout and the result is then null, so callers assert on the pointer
  // before using it.
  template <class Dialog>
  Dialog* openDialog(const char* button) {
    ptClickOn(shown(button));
    EXPECT_TRUE(pumpUntil([&] { return shownDialog<Dialog>() != nullptr; }));
    return shownDialog<Dialog>();
  }
  template <class Dialog>
  Dialog* shownDialog() const {
    // Visibility decides, because a closed dialog can stay a child of the page until it is
    // deleted. That is also how the tests prove a dialog has closed: the result is null.
    for (Dialog* dialog : page->findChildren<Dialog*>())
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }
  // The visible one of that name in the dialog; "" for any name.
  template <class T = QWidget>
  static T* inside(QWidget* dialog, const char* objectName) {
    // Looks at visible widgets only, so a hidden one with the same name is passed over. Null
    // therefore means absent or hidden, which the tests use to check that a row is not offered.
    for (T* found : dialog->findChildren<T*>(QString::fromLatin1(objectName)))
      if (found->isVisible()) return found;
    return nullptr;
  }
  static QString plain(QWidget* dialog, const char* objectName) {
    auto* label = inside<QLabel>(dialog, objectName);
    // Goes through the HTML parser so that markup in the label does not matter to the comparison.
    // A missing label gives an empty string, which fails the text check instead of crashing.
    return label == nullptr ? QString() : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
  }
  static bool exportEnabled(QWidget* dialog) {
    // False for a missing button as well as for a disabled one.
    auto* button = inside<QPushButton>(dialog, "ppExportConfirm");
    return button != nullptr && button->isEnabled();
  }
  // Check boxes and radio buttons take a click on their indicator or text.
  static void tick(QAbstractButton* button) { ptClickOn(button, QPoint(8, button->height() / 2)); }
  // Stars count from 1. The ASSERT leaves only this helper, so the calling test goes on after a
  // failure. Pending events run before the return, so the caller can read the new condition and
  // count at once.
  static void clickStar(QWidget* dialog, int n) {
    auto* stars = inside<PpStarFlagButtons>(dialog, "ppStarExportStars");
    ASSERT_NE(stars, nullptr);
    ptClickOn(stars, stars->starRect(n).center());
    QCoreApplication::processEvents();
  }
  // Index 0 is the choice for photos with no flag set, index 1 is the ✓ flag. Clicking the chosen
  // one again takes the flag condition away.
  static void clickFlag(QWidget* dialog, int index) {
    auto* flags = inside<PpStarFlagButtons>(dialog, "ppStarExportFlags");
    ASSERT_NE(flags, nullptr);
    ptClickOn(flags, flags->flagRect(index).center());
    QCoreApplication::processEvents();
  }
  // Picks a comparison by its position in the drop-down's menu, so mode must be a valid index
  // there. Position 0 is "at least", the state a new dialog starts in, and position 1 is "at
  // most".
  static void chooseCompare(QWidget* dialog, int mode) {
    auto* dropDown = inside<MyDropDownButton>(dialog, "");  // the current panel's, not one rebuilt away
    ASSERT_NE(dropDown, nullptr);
    ptClickOn(dropDown->face());
    QMenu* menu = dropDown->flyout().openMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is a widget of its own, so the click goes to it, at the middle of the action's
    // rectangle in menu coordinates.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[mode]).center());
    // Waits for the flyout to close, as an open popup would take the next click meant for the
    // dialog.
    ASSERT_TRUE(pumpUntil([&] { return !dropDown->flyout().isOpen(); }));
    QCoreApplication::processEvents();
  }
  QString rawFolder() {
    const QString folder = QFileInfo(appDataDir()).path() + QStringLiteral("/raws");
    makeFolder(folder);
    return folder;
  }
  // Width and height of each image in the folder as Pillow reads them, by name.
  static QString pillowSizes(const QString& folder) {
    // Prints entries such as "a.jpg:20x15 b.jpg:40x30", sorted so that the directory order does
    // not matter. Each entry in the folder has to be an image: any other file makes Image.open
    // raise, and the output no longer matches.
    return test_support::runPython3Snippet(
        QStringLiteral("import sys, os\nfrom PIL import Image\n"
                       "print(' '.join('%s:%dx%d' % ((n,) + Image.open(os.path.join(sys.argv[1], n)).size) "
                       "for n in sorted(os.listdir(sys.argv[1]))))"),
        {folder});
  }
};

TEST_F(PpExportDialogsTest, TheCopyDialogCountsTheSelectionFollowsItAndIsDisabledWithNone) {
  // The number after the name is the tick: a.jpg is selected, b.jpg is not, so the count starts at
  // 1.
  openPage(projectWith({{"a.jpg", 1}, {"b.jpg"}}, {.pickMode = 0}, 2));
  auto* dialog = openDialog<ExportPhotosDialog>("ppExportPhotos");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(plain(dialog, "ppExportSelectedCount"), QStringLiteral("当前已选 1 张照片"));
  EXPECT_TRUE(exportEnabled(dialog));
  EXPECT_EQ(inside(dialog, "ppExportRetouched"), nullptr) << "no photo type without a pre-retouch preset";
  EXPECT_EQ(inside(dialog, "ppExportRawFolder"), nullptr);

  // Checking a ticked photo unticks it. The dialog stays open meanwhile and the same pointer is
  // read again, so the count has to follow the page live and not just on opening.
  await(pageController().check(pagePhoto(QStringLiteral("a.jpg"))));
  settlePage();
  EXPECT_EQ(plain(dialog, "ppExportSelectedCount"), QStringLiteral("当前已选 0 张照片"));
  EXPECT_FALSE(exportEnabled(dialog));
}

TEST_F(PpExportDialogsTest, ACancelledFolderChooserKeepsTheDialogOpenAndCopiesNothing) {
  openPage(projectWith({{"a.jpg", 1}}, {.pickMode = 0}, 2));
  auto* dialog = openDialog<ExportPhotosDialog>("ppExportPhotos");
  ASSERT_NE(dialog, nullptr);
  // An empty optional is the chooser's answer for a cancel.
  folderAnswers = {std::nullopt};
  ptClickOn(inside(dialog, "ppExportConfirm"));
  ASSERT_TRUE(pumpUntil([&] { return folderChoosers == 1; }));
  // Gives a wrongly closing dialog or a stray bar the chance to show up before the checks that
  // nothing happened.
  QCoreApplication::processEvents();
  EXPECT_EQ(shownDialog<ExportPhotosDialog>(), dialog);
  EXPECT_TRUE(bars.bars.isEmpty());
  EXPECT_TRUE(telemetry.named(QStringLiteral("pick_photo_export_finish")).isEmpty());
}

TEST_F(PpExportDialogsTest, TheRawFilesOfTheSameNameComeAlongInListOrderOfExtensionsAndTheBarCountsThem) {
  openPage(projectWith({{"IMG_1.jpg", 1}, {"IMG_2.jpg", 1}, {"IMG_3.jpg"}}, {.pickMode = 0}, 2));
  const QString raws = rawFolder();
  // IMG_1 has two RAW candidates and only the .cr2 may be copied. IMG_2.NEF shows that an
  // upper-case extension matches and keeps its case. IMG_3 is not selected, so its RAW file must
  // stay behind.
  for (const char* name : {"IMG_1.cr2", "IMG_1.dng", "IMG_2.NEF", "IMG_3.cr2"})
    writeFile(raws + u'/' + QString::fromLatin1(name), QByteArray("raw ") + name);
  auto* dialog = openDialog<ExportPhotosDialog>("ppExportPhotos");
  ASSERT_NE(dialog, nullptr);
  tick(inside<QCheckBox>(dialog, "ppExportRaw"));
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialog->exportRaw());
  auto* folder = inside<QLabel>(dialog, "ppExportRawFolder");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->toolTip(), pageController().project().path) << "the project's folder at first";
  // Answers are taken in order: the first goes to the RAW folder chooser, the second to the target
  // chooser that opens on confirm.
  folderAnswers = {raws, exportFolder()};
  ptClickOn(inside(dialog, "ppExportChooseRaw"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->rawFolder() == raws; }));
  ptClickOn(inside(dialog, "ppExportConfirm"));
  ASSERT_TRUE(pumpUntil([&] { return !bars.bars.isEmpty(); }));
  EXPECT_EQ(shownDialog<ExportPhotosDialog>(), nullptr) << "closed before the copies";
  EXPECT_EQ(bars.texts(), QStringList{QStringLiteral("已导出 2 张照片，2 个 Raw 文件")});
  EXPECT_EQ(bars.bars[0].severity, InfoBarSeverity::Success);
  EXPECT_EQ(QDir(exportFolder()).entryList(QDir::Files, QDir::Name),
            (QStringList{"IMG_1.cr2", "IMG_1.jpg", "IMG_2.NEF", "IMG_2.jpg"}));
  // The content holds the source's name, so this proves the bytes came from the .cr2 file.
  EXPECT_EQ(readFile(exportFolder() + QStringLiteral("/IMG_1.cr2")), QByteArray("raw IMG_1.cr2"));
  const auto events = telemetry.named(QStringLiteral("pick_photo_export_finish"));
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].moduleCode, QStringLiteral("pick_photo"));
  EXPECT_EQ(events[0].fields.result, 1);
  ASSERT_TRUE(events[0].fields.eventProps.has_value());
  // Two photos and two RAW files were written, yet the count is 2 and not 4: telemetry counts
  // photos only.
  EXPECT_EQ(events[0].fields.eventProps->value("export_count").toInt(), 2);
  EXPECT_EQ(events[0].fields.eventProps->value("export_format").toString(), QStringLiteral("check_mode"));
  // Back at zero, so each reference the export took on the loading overlay was given back. The
  // failing export is held to the same rule.
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
}

TEST_F(PpExportDialogsTest, RetouchedCopiesGoUnderTheOriginalNameAndAPhotoWithoutOneGivesItsOriginal) {
  const std::int64_t presetId = 41;
  retouch.knownPresets.insert(presetId);
  // Retouching b.jpg fails, so it has no retouched copy and the export must fall back to its
  // original.
  retouch.failing.insert(shots() + QStringLiteral("/b.jpg"));
  openPage(projectWith({{"a.jpg", 1}, {"b.jpg", 1}}, {.pickMode = 0}, 2, presetId));
  // Opening the page starts the pre-retouch. Exporting before it ends could find no retouched
  // a.jpg and copy the original instead.
  ASSERT_TRUE(pumpUntil([&] { return !pageController().isPreRetouchRunning(); }));
  settlePage();
  struct Case {
    const char* choice;
    QString sizes;
  };
  // File names are the same for both choices, so the size tells the source: 20x15 is the retouched
  // image, 40x30 the original. With "retouched" chosen, b.jpg still comes out at 40x30.
  for (const Case& c : {Case{"ppExportRetouched", QStringLiteral("a.jpg:20x15 b.jpg:40x30")},
                        Case{"ppExportOriginal", QStringLiteral("a.jpg:40x30 b.jpg:40x30")}}) {
    SCOPED_TRACE(c.choice);
    // Each choice gets its own folder, so copies of the first round cannot pass for those of the
    // second.
    const QString target = exportFolder() + u'/' + QString::fromLatin1(c.choice);
    makeFolder(target);
    // The wait below ends on any bar, so one left from the previous round would end it too early.
    bars.bars.clear();
    auto* dialog = openDialog<ExportPhotosDialog>("ppExportPhotos");
    ASSERT_NE(dialog, nullptr);
    auto* choice = inside<QRadioButton>(dialog, c.choice);
    ASSERT_NE(choice, nullptr) << "the photo type row of a pre-retouch project";
    tick(choice);
    ASSERT_TRUE(choice->isChecked());
    // Comparing through string_view compares the characters; two const char pointers would compare
    // addresses.
    auto* other = inside<QRadioButton>(dialog, c.choice == std::string_view("ppExportRetouched") ? "ppExportOriginal"
                                                                                                  : "ppExportRetouched");
    EXPECT_GT(greenPixels(choice), 20) << "the chosen type's mark in green";
    EXPECT_EQ(greenPixels(other), 0);
    folderAnswers = {target};
    ptClickOn(inside(dialog, "ppExportConfirm"));
    ASSERT_TRUE(pumpUntil([&] { return !bars.bars.isEmpty(); }));
    EXPECT_EQ(bars.texts(), QStringList{QStringLiteral("已导出 2 张照片")});
    EXPECT_EQ(pillowSizes(target), c.sizes);
  }
}

TEST_F(PpExportDialogsTest, ACopyThatFailsEndsTheExportWithTheErrorAndItsTelemetry) {
  openPage(projectWith({{"a.jpg", 1}}, {.pickMode = 0}, 2));
  auto* dialog = openDialog<ExportPhotosDialog>("ppExportPhotos");
  ASSERT_NE(dialog, nullptr);
  // The folder does not exist, nor does its parent, so the copy itself fails after the chooser has
  // answered normally.
  folderAnswers = {exportFolder() + QStringLiteral("/not/there")};
  ptClickOn(inside(dialog, "ppExportConfirm"));
  ASSERT_TRUE(pumpUntil([&] { return !bars.bars.isEmpty(); }));
  ASSERT_EQ(bars.bars.size(), 1);
  EXPECT_EQ(bars.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_TRUE(bars.texts()[0].startsWith(QStringLiteral("导出失败: "))) << bars.texts()[0].toStdString();
  // Longer than the bare prefix, so a reason follows it.
  EXPECT_GT(bars.texts()[0].size(), QStringLiteral("导出失败: ").size());
  const auto events = telemetry.named(QStringLiteral("pick_photo_export_finish"));
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].fields.result, 0);
  ASSERT_TRUE(events[0].fields.errorMsg.has_value());
  EXPECT_FALSE(events[0].fields.errorMsg->isEmpty());
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
}

TEST_F(PpExportDialogsTest, TheStarConditionStartsAtOneStarAndFollowsTheStarsCompareAndFlags) {
  // After the tick come stars and flag: a has 0 stars, b 1 star and flag ✓, c 2 stars, d 4 stars
  // and flag ✗. The counts below follow from these four rows.
  openPage(projectWith({{"a.jpg", 0, 0}, {"b.jpg", 0, 1, 1}, {"c.jpg", 0, 2}, {"d.jpg", 0, 4, 2}}, {.pickMode = 1}, 2));
  auto* dialog = openDialog<StarExportExcelDialog>("ppExportExcel");
  ASSERT_NE(dialog, nullptr);
  const auto count = [&] { return plain(dialog, "ppStarExportCount"); };
  auto* compare = qobject_cast<QLabel*>(inside<MyDropDownButton>(dialog, "")->face());
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(compare->text(), QStringLiteral("大于等于"));
  EXPECT_EQ(count(), QStringLiteral("符合条件：3 张")) << "photos with at least one star";

  clickStar(dialog, 1);  // the filled first star clears the star condition
  EXPECT_EQ(dialog->condition().starValue, 0);
  EXPECT_EQ(count(), QStringLiteral("符合条件：4 张"));

  // At most two stars takes a, b and c, while d with four falls out.
  clickStar(dialog, 2);
  chooseCompare(dialog, 1);
  EXPECT_EQ(dialog->condition().starCompare, 1);
  EXPECT_EQ(count(), QStringLiteral("符合条件：3 张")) << "at most two stars lets the unstarred photo through";

  // Star and flag conditions must both hold: of a, b and c only b carries the ✓ flag.
  clickFlag(dialog, 1);  // flag ✓
  EXPECT_EQ(dialog->condition().flagFilter, 1);
  EXPECT_EQ(count(), QStringLiteral("符合条件：1 张"));
  clickFlag(dialog, 1);
  EXPECT_EQ(dialog->condition().flagFilter, 0) << "the same flag twice: no flag condition";
  EXPECT_EQ(pageController().starFilter(), 0) << "the page's own filter is left alone";

  // Only a and c have no flag and neither has five stars, so nothing matches and the confirm
  // button must go off.
  clickFlag(dialog, 0);  // no flag set
  chooseCompare(dialog, 2);
  clickStar(dialog, 5);
  EXPECT_EQ(count(), QStringLiteral("符合条件：0 张"));
  EXPECT_FALSE(exportEnabled(dialog));
}

TEST_F(PpExportDialogsTest, TheStarWorkbookListsStarsFlagsTagsAndRemarksAsText) {
  const std::int64_t projectId =
      projectWith({{"a.jpg", 0, 3, 2}, {"b.jpg", 0, 1, 1}, {"c.jpg"}}, {.pickMode = 1}, 2);
  // Tags and remarks are written straight into the database, before openPage, so that the page
  // loads them with the photos.
  exec(QStringLiteral("UPDATE pp_images SET tags = '构图' WHERE name = 'a.jpg' AND project_id = %1").arg(projectId));
  exec(QStringLiteral("UPDATE pp_images SET remark = '调亮' WHERE name = 'b.jpg' AND project_id = %1").arg(projectId));
  openPage(projectId);
  auto* dialog = openDialog<StarExportExcelDialog>("ppExportExcel");
  ASSERT_NE(dialog, nullptr);
  const QString path = exportFolder() + QStringLiteral("/stars.xlsx");
  saveAnswer = path;
  // Read before the click, because the suggested name carries the clock's milliseconds and the
  // loop below moves that clock on.
  const qint64 clickedAt = clock()->now().toMSecsSinceEpoch();
  ptClickOn(inside(dialog, "ppExportConfirm"));
  ASSERT_TRUE(pumpUntil([&] {
    // Each poll moves the test clock on by 50 ms, so waits timed by it can run out and the "saved"
    // bar can appear.
    clock()->advanceBy(50);
    return bars.texts().contains(QStringLiteral("已保存"));
  }));
  EXPECT_EQ(suggestedNames, QStringList{QStringLiteral("星标照片_%1.xlsx").arg(clickedAt)});
  EXPECT_EQ(shownDialog<StarExportExcelDialog>(), nullptr);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  // Collects the types of the non-empty cells next to their values: the single kind 's' means
  // every one is stored as text. Empty cells are printed as "" to keep the columns aligned.
  const QString rows = test_support::runPython3Snippet(
      QStringLiteral("import sys, json, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "kinds = {c.data_type for r in ws.iter_rows() for c in r if c.value is not None}\n"
                     "print(ws.title, sorted(kinds), json.dumps([[c if c is not None else '' for c in r] for r in "
                     "ws.iter_rows(values_only=True)], ensure_ascii=False))"),
      {path});
  // c.jpg has no stars and is missing, since the dialog starts at "at least one star". Three stars
  // become ★★★, flag 2 becomes ✗ and flag 1 becomes ✓.
  EXPECT_EQ(rows, QStringLiteral("Sheet1 ['s'] [[\"文件名\", \"星标\", \"旗标\", \"标记\", \"备注\"], "
                                 "[\"a.jpg\", \"★★★\", \"✗\", \"构图\", \"\"], [\"b.jpg\", \"★\", \"✓\", \"\", \"调亮\"]]"));
}

TEST_F(PpExportDialogsTest, TheStarTextFileKeepsTheDialogOnACancelAndReportsAFailedWrite) {
  openPage(projectWith({{"a.jpg", 0, 2}, {"b.jpg", 0, 1}}, {.pickMode = 1}, 2));
  auto* dialog = openDialog<StarExportTxtDialog>("ppExportTxt");
  ASSERT_NE(dialog, nullptr);
  saveAnswer = std::nullopt;
  ptClickOn(inside(dialog, "ppExportConfirm"));
  // The recorded name is the sign that the chooser was asked, as a cancel leaves no bar to wait
  // for.
  ASSERT_TRUE(pumpUntil([&] { return suggestedNames.size() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(shownDialog<StarExportTxtDialog>(), dialog) << "a cancelled chooser keeps the dialog";
  EXPECT_TRUE(suggestedNames[0].endsWith(QStringLiteral(".txt")));

  const QString path = exportFolder() + QStringLiteral("/stars.txt");
  saveAnswer = path;
  ptClickOn(inside(dialog, "ppExportConfirm"));
  ASSERT_TRUE(pumpUntil([&] {
    clock()->advanceBy(50);
    return bars.texts().contains(QStringLiteral("已保存"));
  }));
  // Names are joined by a comma and a line feed, with nothing after the last one.
  EXPECT_EQ(readFile(path), QByteArray("a.jpg,\nb.jpg"));

  bars.bars.clear();
  // The successful export closed the first dialog, so a new one is opened and the old pointer is
  // replaced.
  dialog = openDialog<StarExportTxtDialog>("ppExportTxt");
  ASSERT_NE(dialog, nullptr);
  // The folder "gone" is never made, so the file cannot be opened for writing. Unlike the wait for
  // the saved bar, the one for the error leaves the clock still.
  saveAnswer = exportFolder() + QStringLiteral("/gone/stars.txt");
  ptClickOn(inside(dialog, "ppExportConfirm"));
  ASSERT_TRUE(pumpUntil([&] { return !bars.bars.isEmpty(); }));
  EXPECT_EQ(bars.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_TRUE(bars.texts()[0].startsWith(QStringLiteral("导出失败: ")));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
}

}  // namespace
