// The export of the assist-naming workbook as an outside reader (openpyxl) sees it, the warnings when no
// person can be exported, a cancelled save, and an export that goes on after its dialog was closed.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "face_cluster_naming_screens/fc_naming_screens_fixture.h"
#include "workbook_test_support.h"

namespace fc_naming_screens_test {
namespace {

// Keeps the path that the save dialog will return and the avatar pictures that the cutter will
// hand out, so a test controls both ends of an export.
class AssistExportTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_TRUE(output.isValid());
    // The answer the save dialog gives. Setting it to nullopt stands for a user who cancels.
    savePath = output.filePath(QStringLiteral("assist.xlsx"));
  }

  // A person with `imageCount` photos whose cover face is on the photo that gets `picture` as its avatar
  // (none: no cover face).
  std::int64_t addExportedPerson(std::int64_t imageCount, std::optional<QByteArray> picture, bool isolated = false) {
    const std::int64_t person = addCluster(projectId, imageCount, isolated);
    if (!picture) return person;
    const std::int64_t faceId = addPersonFace(person, {1, 0, 0, 0});
    // The pictures are keyed by photo path, so the path belonging to the new face has to be read
    // back from the database.
    const QString path = queryText(QStringLiteral("SELECT i.path FROM fc_faces f JOIN fc_images i ON i.id = f.image_id "
                                                  "WHERE f.id = %1")
                                       .arg(faceId))
                             .value_or(QString());
    avatars->pictures[path] = *picture;
    // Appended in the order of the calls and also for suspected persons, so the positions are not
    // those of the exported rows.
    coverPaths.push_back(path);
    return person;
  }

  // Removed with its contents when the fixture is destroyed, so the written workbooks do not
  // outlive their test.
  QTemporaryDir output;
  QStringList coverPaths;
};

// Five persons cover the row cases: a JPG, no cover face, a suspected person, a PNG and an empty
// crop. Four rows are expected, two of them with a picture.
TEST_F(AssistExportTest, WorkbookLayoutAsAnOutsideReaderSeesIt) {
  // Holds characters that file names may not contain, plus a dot, to see how they are replaced in
  // the suggested name.
  exec(QStringLiteral("UPDATE fc_projects SET name = 'a<b>:c\"d/e\\f|g?h*i.j' WHERE id = %1").arg(projectId));
  const std::int64_t first = addExportedPerson(9, pictureOf(Qt::red, "JPG"));
  const std::int64_t noFace = addExportedPerson(7, std::nullopt);
  addExportedPerson(20, pictureOf(Qt::gray, "JPG"), true);  // suspected: not exported
  const std::int64_t third = addExportedPerson(5, pictureOf(Qt::blue, "PNG"));
  const std::int64_t emptyCrop = addExportedPerson(1, QByteArray());
  double stageAtCut = 0;
  QString stageTextAtCut;
  AssistNamingDialog* dialog = openAssistDialog();
  // Runs in the middle of the export, the one moment when the busy state can be seen. The progress
  // is copied out because it is back at 0 by the time the export returns.
  avatars->onCut = [&] {
    stageAtCut = dialog->exportProgress();
    stageTextAtCut = dialog->exportProgressText();
    EXPECT_TRUE(dialog->isExporting());
    EXPECT_FALSE(dialog->exportButton()->isEnabled());
    EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("导出中..."));
    EXPECT_TRUE(dialog->exportBar()->isVisible());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled()) << "the dialog can be closed while it exports";
  };

  drive(dialog->exportExcel());

  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("成功/Excel已导出到: ") + *savePath});
  EXPECT_DOUBLE_EQ(stageAtCut, 0.8);
  // The total is 3 and not 4, because the person without a cover face needs no avatar.
  EXPECT_EQ(stageTextAtCut, QStringLiteral("批量裁剪头像 3/3 (80.0%)"));
  EXPECT_FALSE(dialog->isExporting());
  EXPECT_EQ(dialog->exportProgress(), 0);
  EXPECT_EQ(dialog->exportStage(), QString());
  EXPECT_TRUE(dialog->exportButton()->isEnabled());
  EXPECT_FALSE(dialog->exportBar()->isVisible());
  EXPECT_TRUE(dialog->isMounted()) << "an export leaves the dialog open";
  ASSERT_EQ(suggestedNames.size(), 1);
  // Each forbidden character and the dot becomes its own underscore, so the neighbours > and :
  // leave two in a row. The time is compared exactly, which works as long as nowMs() gives the
  // same value here as during the export.
  EXPECT_EQ(suggestedNames[0], QStringLiteral("协助命名_a_b__c_d_e_f_g_h_i_j_%1.xlsx").arg(nowMs()));
  EXPECT_EQ(pickerGroups.at(0), (FilePickerTypeGroup{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}));
  // One 512-pixel request per person with a cover face, in row order.
  ASSERT_EQ(avatars->requests.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    // coverPaths holds first, suspected, third and empty crop. The requests leave out the
    // suspected one, so request 0 is path 0 and requests 1 and 2 are paths 2 and 3.
    EXPECT_EQ(QString::fromStdString(avatars->requests[i].image_path), coverPaths[i == 0 ? 0 : i + 1]);
    EXPECT_EQ(avatars->requests[i].output_size, 512U);
  }

  const QJsonObject dump = probeDump(*savePath).object();
  EXPECT_EQ(dump["sheets"].toArray(), QJsonArray{QStringLiteral("Sheet1")});
  const QJsonObject cells = dump["cells"].toObject();
  const char* headers[][2] = {{"A1", "项目ID"}, {"B1", "人物ID"}, {"C1", "头像"}, {"D1", "姓名"}};
  for (const auto& [reference, title] : headers) {
    SCOPED_TRACE(reference);
    const QJsonObject cell = cells[reference].toObject();
    EXPECT_EQ(cell["value"].toString(), QString::fromUtf8(title));
    EXPECT_TRUE(cell["bold"].toBool());
    // The colour is alpha first, then red, green and blue: an opaque light grey.
    EXPECT_EQ(cell["fill"].toString(), QStringLiteral("FFE0E0E0"));
  }
  const std::int64_t persons[] = {first, noFace, third, emptyCrop};
  for (int row = 2; row <= 5; ++row) {
    SCOPED_TRACE(row);
    const QString r = QString::number(row);
    const QJsonValue projectCell = cells[QStringLiteral("A") + r]["value"];
    const QJsonValue personCell = cells[QStringLiteral("B") + r]["value"];
    // A numeric cell is a floating-point number and could lose digits of a long id, while text
    // keeps them all. The check comes first because toString() on a value of another type just
    // gives an empty string.
    ASSERT_TRUE(projectCell.isString() && personCell.isString()) << "ids are written as text";
    EXPECT_EQ(projectCell.toString(), QString::number(projectId));
    // Data starts in row 2 below the headers, so row 2 belongs to entry 0.
    EXPECT_EQ(personCell.toString(), QString::number(persons[row - 2]));
    EXPECT_TRUE(cells[QStringLiteral("D") + r]["value"].isNull());
  }
  // Includes the header row and the empty name and picture cells, which therefore have to be
  // written with a style even though they hold no value.
  for (int row = 1; row <= 5; ++row) {
    for (const char* column : {"A", "B", "C", "D"}) {
      const QJsonObject cell = cells[QString::fromLatin1(column) + QString::number(row)].toObject();
      EXPECT_EQ(cell["horizontal"].toString(), QStringLiteral("center")) << column << row;
      EXPECT_EQ(cell["vertical"].toString(), QStringLiteral("center")) << column << row;
    }
  }
  // Row 5 is the last one, so the suspected person has left neither data nor a blank row.
  EXPECT_FALSE(cells.contains(QStringLiteral("A6")));
  const QJsonObject columns = dump["columns"].toObject();
  EXPECT_TRUE(columns["A"]["hidden"].toBool());
  EXPECT_TRUE(columns["B"]["hidden"].toBool());
  EXPECT_FALSE(columns["C"]["hidden"].toBool());
  EXPECT_FALSE(columns["D"]["hidden"].toBool());
  // Widths are in characters of 7 pixels: 147 / 7 = 21, and for the name column (20 * 7 + 5) / 7 =
  // 20.71.
  EXPECT_NEAR(columns["C"]["width"].toDouble(), 21.0, 0.01);   // 147 px
  EXPECT_NEAR(columns["D"]["width"].toDouble(), 20.71, 0.01);  // 20 characters and the cell padding
  const QJsonObject rows = dump["rows"].toObject();
  // Heights are in points, at 0.75 points per pixel: 30 pixels give 22.5 and 147 give 110.25.
  EXPECT_DOUBLE_EQ(rows["1"].toDouble(), 22.5);  // 30 px
  for (const char* row : {"2", "3", "4", "5"}) EXPECT_DOUBLE_EQ(rows[row].toDouble(), 110.25) << row;  // 147 px
  // The person without a cover face and the empty crop get no picture; the others keep their own rows.
  EXPECT_EQ(dump["images"].toArray(),
            (QJsonArray{QJsonObject{{"row", 2}, {"col", 3}}, QJsonObject{{"row", 4}, {"col", 3}}}));
  // Both pictures show at 147 × 147 pixels (to a fraction of a pixel) whatever their own size.
  const QString drawing =
      QString::fromUtf8(partOf(readFileBytes(*savePath), QStringLiteral("xl/drawings/drawing1.xml")));
  const QRegularExpression extent(QStringLiteral("<a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"/>"));
  int pictures = 0;
  for (const QRegularExpressionMatch& match : extent.globalMatch(drawing)) {
    ++pictures;
    // Drawing sizes are in EMU, 9525 to a pixel at 96 dpi, so 147 pixels are 1400175.
    EXPECT_NEAR(match.captured(1).toDouble() / 9525, 147, 0.1);
    EXPECT_NEAR(match.captured(2).toDouble() / 9525, 147, 0.1);
  }
  // Without this count the loop would pass on a drawing in which the pattern matches nothing.
  EXPECT_EQ(pictures, 2);
}

// Both warnings come before the save dialog, so no name is ever suggested.
TEST_F(AssistExportTest, NothingToExportWarnsAndResets) {
  struct Case {
    const char* name;
    bool withSuspected;
    const char* warning;
  };
  // The order matters, because both cases share one project: the suspected person added for the
  // second would spoil the first.
  const Case cases[] = {
      {"no person at all", false, "提示/没有人物可导出"},
      {"only suspected persons", true, "提示/疑似分类中的人物不会参与导出"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // barTexts() is compared as a whole list, so the warning of the previous case has to go.
    view.bars.clear();
    if (test.withSuspected) addExportedPerson(3, pictureOf(Qt::red, "JPG"), true);
    AssistNamingDialog* dialog = openAssistDialog();
    drive(dialog->exportExcel());
    EXPECT_EQ(barTexts(), QStringList{QString::fromUtf8(test.warning)});
    EXPECT_EQ(view.bars.at(0).severity, InfoBarSeverity::Warning);
    EXPECT_TRUE(suggestedNames.isEmpty());
    EXPECT_FALSE(dialog->isExporting());
    EXPECT_EQ(dialog->exportStage(), QString());
    // Closes this case's dialog so that the next case opens its own.
    dialog->closeDialog();
  }
  EXPECT_FALSE(QFile::exists(*savePath));
}

TEST_F(AssistExportTest, CancellingTheSaveDialogWritesNothingAndSaysNothing) {
  addExportedPerson(3, pictureOf(Qt::red, "JPG"));
  savePath = std::nullopt;
  AssistNamingDialog* dialog = openAssistDialog();
  drive(dialog->exportExcel());
  // The save dialog was shown once, so the silence below comes from the cancel and not from an
  // earlier ending.
  EXPECT_EQ(suggestedNames.size(), 1);
  EXPECT_TRUE(view.bars.empty());
  // Looks at the whole folder, so an unfinished or temporary file left there would be noticed as
  // well.
  EXPECT_TRUE(QDir(output.path()).isEmpty());
  EXPECT_FALSE(dialog->isExporting());
}

// Once its dialog is gone, the export may no longer touch it. It must still finish the file and
// report through the page's bar.
TEST_F(AssistExportTest, AnExportWhoseDialogClosedMeanwhileStillWritesTheFile) {
  addExportedPerson(3, pictureOf(Qt::red, "JPG"));
  // A QPointer turns null when the dialog is deleted, which lets the test prove that it really was
  // gone.
  QPointer<AssistNamingDialog> dialog = openAssistDialog();
  avatars->onCut = [&dialog] {
    dialog->cancelButton()->click();
    // A widget released with deleteLater() normally lives until control returns to the event loop.
    // Handling the deferred deletes here removes the dialog at once, while the export is still
    // under way.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  auto exporting = dialog->exportExcel();
  drive(std::move(exporting));
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(openRoute(), nullptr);
  EXPECT_TRUE(QFile::exists(*savePath));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("成功/Excel已导出到: ") + *savePath});
}

TEST_F(AssistExportTest, AFailingWriteIsReportedAsAnExportFailure) {
  addExportedPerson(3, pictureOf(Qt::red, "JPG"));
  // The parent folders do not exist and the export does not create them, so writing the file
  // fails.
  savePath = output.filePath(QStringLiteral("missing/folder/assist.xlsx"));
  AssistNamingDialog* dialog = openAssistDialog();
  drive(dialog->exportExcel());
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
  // Just the fixed start of the message is compared; the reason after it is left open.
  EXPECT_TRUE(view.bars[0].content.startsWith(QStringLiteral("导出Excel失败: "))) << view.bars[0].content.toStdString();
  // A failure must reset the busy state just as success does, or the export button would stay
  // blocked.
  EXPECT_FALSE(dialog->isExporting());
}

}  // namespace
}  // namespace fc_naming_screens_test
