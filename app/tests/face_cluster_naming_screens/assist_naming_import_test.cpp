// The import of filled assist-naming workbooks: the round trip through openpyxl, ids stored as numbers,
// rows of other projects, the header checks, the reset of the naming marks, the avatar fallback for a
// workbook exported before the project was clustered again, and an import whose dialog closed meanwhile.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "face_cluster_naming_screens/fc_naming_screens_fixture.h"
#include "face_cluster/data/project_repository.h"
#include "face_cluster/page/component/fc_assist_naming_sheet.h"
#include "utils/zip_archive.h"
#include "workbook_test_support.h"

namespace fc_naming_screens_test {
namespace {

// Each test gets a workbook onto the disk, gives its path to the file picker through openPath,
// drives the dialog's importExcel to its end and then reads the names, the marks, the info bars in
// view and the events in eventLog. Readable workbooks come from the app's export filled in by
// openpyxl, from JSON rows written by openpyxl, or from the app's own sheet writer with names
// patched into the XML. AssistImportTest holds these steps; AssistFallbackTest adds pictures and
// scripted faces for persons whose ids no longer exist. The two vectors have a dot product of 0,
// so their faces are clearly different persons.
const std::vector<float> kE1{1, 0, 0, 0};
const std::vector<float> kE2{0, 1, 0, 0};

// Where std::int64_t is long, it is another type than qint64, which is long long, and QJsonValue
// could not choose between its int, double and qint64 constructors. The cast settles it and keeps
// the id an integer.
QJsonValue jsonId(std::int64_t id) { return QJsonValue(static_cast<qint64>(id)); }

// Every workbook a test writes lies in output, which is removed with its contents when the fixture
// is destroyed. The files therefore have to be used up within the test that made them.
class AssistImportTest : public ScreensTest {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an empty
  // coversFolder.
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_TRUE(output.isValid());
    // The folder the project's row resolves to, where its named covers lie.
    const std::optional<Project> project = await(ProjectRepository(database(), clock()).getProject(projectId));
    ASSERT_TRUE(project.has_value());
    coversFolder = project->path + QStringLiteral("/named_covers");
  }

  // The app's export of the project's persons, through the dialog.
  QString exportWorkbook() {
    // The target has to be set before exportExcel is driven; the same value is then returned as
    // the path of the finished workbook.
    savePath = output.filePath(QStringLiteral("exported.xlsx"));
    AssistNamingDialog* dialog = openAssistDialog();
    drive(dialog->exportExcel());
    dialog->closeDialog();
    // Drops what the export reported, so that a test's checks on barTexts() and view.bars.at(0)
    // see the import's bars alone.
    view.bars.clear();
    return *savePath;
  }
  // The cells set by openpyxl ({"D2": "张三"}), saved as a new file.
  QString fillWithOpenpyxl(const QString& source, const QJsonObject& values) {
    // makeWithOpenpyxl uses the same counter: a first call here gives filled_1.xlsx and a later
    // one there made_2.xlsx. No file is overwritten within a test.
    const QString target = output.filePath(QStringLiteral("filled_%1.xlsx").arg(++_files));
    // The cells travel to the probe as one command argument. Row 1 holds the headers and column D
    // the names, so "D2" is the name of the first person listed.
    const QString cells = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    runProbe({QStringLiteral("fill"), source, target, cells});
    return target;
  }
  // A workbook openpyxl writes from rows of values (numbers stay numbers).
  QString makeWithOpenpyxl(const QJsonArray& rows) {
    const QString target = output.filePath(QStringLiteral("made_%1.xlsx").arg(++_files));
    // The probe expects a list of sheets, each with a name and its rows. A QJsonValue() in a row
    // becomes a JSON null and keeps the cells after it in their columns.
    const QJsonObject workbook{{"sheets", QJsonArray{QJsonObject{{"name", "Sheet1"}, {"rows", rows}}}}};
    runProbe({QStringLiteral("make"), target, QString::fromUtf8(QJsonDocument(workbook).toJson(QJsonDocument::Compact))});
    return target;
  }
  // The data rows of most tests follow this order, so a row without a picture still needs a
  // placeholder in third place to bring its name into column D.
  QJsonArray header() const { return {"项目ID", "人物ID", "头像", "姓名"}; }

  // Runs the import of `path` in a fresh dialog; gives the dialog, null once it has gone.
  QPointer<AssistNamingDialog> importFile(const QString& path) {
    openPath = path;
    // A finished import closes its dialog, which may then be deleted. The QPointer turns null in
    // that case, where a plain pointer would dangle.
    QPointer<AssistNamingDialog> dialog = openAssistDialog();
    // Forgets events from preparing the test or from an earlier case, since the tests compare the
    // whole list and not just its end.
    eventLog.clear();
    drive(dialog->importExcel());
    settle();
    return dialog;
  }

  // Naming marks as a file-name naming run leaves them.
  void markNamedByFileNames(std::int64_t person) {
    // Sets the marks an import should take back: the flag on the project, the cover path on the
    // person and the folder of named covers. RejectedWorkbooksSayWhyAndKeepTheDialogOpen calls
    // this once per case, because an earlier case may have cleared them.
    exec(QStringLiteral("UPDATE fc_projects SET is_file_name_auto_named = 1 WHERE id = %1").arg(projectId));
    exec(QStringLiteral("UPDATE fc_clusters SET named_cover_image_path = '/old/cover.jpg' WHERE id = %1").arg(person));
    ASSERT_TRUE(QDir().mkpath(coversFolder));
    // Opening for writing creates the file. The folder is thus not empty, and a reset that only
    // removes empty folders would leave it standing.
    QFile stale(coversFolder + QStringLiteral("/1_旧.jpg"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }

  QTemporaryDir output;
  QString coversFolder;

 private:
  int _files = 0;
};

TEST_F(AssistImportTest, NamesTypedInWithOpenpyxlNameThePersonsAndResetTheNamingMarks) {
  const std::int64_t first = addCluster(projectId, 5);
  const std::int64_t second = addCluster(projectId, 3);
  const std::int64_t third = addCluster(projectId, 1, false, std::nullopt, QStringLiteral("保留"));
  addPersonFace(first, kE1);
  markNamedByFileNames(first);
  const QString exported = exportWorkbook();
  // This relies on the export listing first in row 2 and second in row 3. The blanks around the
  // second name check that names are trimmed before they are stored.
  const QString filled = fillWithOpenpyxl(exported, {{"D2", "张三"}, {"D3", "  李四 "}});

  const QPointer<AssistNamingDialog> dialog = importFile(filled);

  EXPECT_EQ(nameOf(first), QStringLiteral("张三"));
  EXPECT_EQ(nameOf(second), QStringLiteral("李四"));
  EXPECT_EQ(nameOf(third), QStringLiteral("保留")) << "a row without a name leaves the person as it was";
  // Three persons exist but only two names were typed in; the third person adds to neither count.
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("完成/导入完成：成功 2 条，失败 0 条")});
  EXPECT_EQ(view.bars.at(0).severity, InfoBarSeverity::Success);
  // The comparison is exact, so an extra event or the reverse order fails the test.
  EXPECT_EQ(eventLog, (QStringList{"fc_clusters_updated", "fc_project_updated"}));
  EXPECT_EQ(pickerGroups.back(),
            (FilePickerTypeGroup{QStringLiteral("Excel"), {QStringLiteral("xlsx"), QStringLiteral("xls")}}));
  EXPECT_EQ(openRoute(), nullptr) << "a finished import closes the dialog";
  // The next checks cover the marks from markNamedByFileNames: the project's flag is back at 0,
  // the person's cover path is null, and the folder is gone together with the file in it.
  EXPECT_EQ(fileNameFlag(), 0);
  EXPECT_EQ(coverOf(first), std::nullopt);
  EXPECT_FALSE(QDir(coversFolder).exists());
  EXPECT_TRUE(faceJobs.empty()) << "names matched by id need no face matching";
}

// Without typed names no row is tried, so both counts are 0 and the bar is a warning. The update
// events are still sent and the dialog still closes. An empty faceJobs shows that zero successes
// alone do not set off the avatar matching.
TEST_F(AssistImportTest, AnUnchangedExportTriesNoRowAndStillCloses) {
  addPersonFace(addCluster(projectId, 2), kE1);
  const QPointer<AssistNamingDialog> dialog = importFile(exportWorkbook());
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("完成/导入完成：成功 0 条，失败 0 条")});
  EXPECT_EQ(view.bars.at(0).severity, InfoBarSeverity::Warning);
  EXPECT_EQ(eventLog, (QStringList{"fc_clusters_updated", "fc_project_updated"}));
  EXPECT_EQ(openRoute(), nullptr);
  EXPECT_TRUE(faceJobs.empty());
}

TEST_F(AssistImportTest, IdsStoredAsNumbersAndRowsOfOtherProjectsAreCounted) {
  const std::int64_t first = addCluster(projectId, 5);
  const std::int64_t second = addCluster(projectId, 3);
  // The rows in turn: integer ids, which succeed; a person id with a fraction, where an id of 2
  // would be stored as 2.4 and read as 2, which succeeds; a foreign project, which is skipped;
  // person 99999, who does not exist and counts as the failure; and ids stored as text with a
  // blank name, which is not counted at all. That gives 2 successes, 1 failure and 1 mismatch.
  const QString path = makeWithOpenpyxl({header(),
                                         QJsonArray{jsonId(projectId), jsonId(first), QJsonValue(), "甲"},
                                         QJsonArray{double(projectId), double(second) + 0.4, QJsonValue(), "乙"},
                                         QJsonArray{jsonId(projectId + 1000), jsonId(first), QJsonValue(), "别的项目"},
                                         QJsonArray{jsonId(projectId), 99999, QJsonValue(), "无此人"},
                                         QJsonArray{QString::number(projectId), QString::number(second),
                                                    QJsonValue(), "  "}});
  importFile(path);
  EXPECT_EQ(nameOf(first), QStringLiteral("甲"));
  EXPECT_EQ(nameOf(second), QStringLiteral("乙"));
  EXPECT_EQ(barTexts(), (QStringList{QStringLiteral("完成/导入完成：成功 2 条，失败 1 条，项目不匹配 1 条"),
                                     QStringLiteral("提示/检测到 1 条数据的项目与当前项目不匹配，已跳过。")}));
  // One success is enough for the success colour, even with a failure beside it. The mismatch gets
  // a warning bar of its own.
  EXPECT_EQ(view.bars.at(0).severity, InfoBarSeverity::Success);
  EXPECT_EQ(view.bars.at(1).severity, InfoBarSeverity::Warning);
}

TEST_F(AssistImportTest, AFileOfOtherProjectsOnlyDoesNotFallBackToAvatars) {
  const std::int64_t person = addCluster(projectId, 5);
  // With a controller present the avatar matching would have a page to run on. The empty faceJobs
  // below therefore comes from the foreign project ids and not from a closed page.
  detailController = makeNamingController();
  // The person id is a real one in both rows, so an import that looked at the person id alone
  // would rename this person.
  const QString path = makeWithOpenpyxl({header(), QJsonArray{jsonId(projectId + 1), jsonId(person), QJsonValue(), "甲"},
                                         QJsonArray{jsonId(projectId + 2), jsonId(person), QJsonValue(), "乙"}});
  importFile(path);
  EXPECT_EQ(nameOf(person), std::nullopt);
  EXPECT_EQ(barTexts(), (QStringList{QStringLiteral("完成/导入完成：成功 0 条，失败 0 条，项目不匹配 2 条"),
                                     QStringLiteral("提示/检测到 2 条数据的项目与当前项目不匹配，已跳过。")}));
  EXPECT_EQ(view.bars.at(0).severity, InfoBarSeverity::Warning);
  EXPECT_TRUE(faceJobs.empty());
}

TEST_F(AssistImportTest, RejectedWorkbooksSayWhyAndKeepTheDialogOpen) {
  const std::int64_t person = addCluster(projectId, 5);
  // marksReset tells how far the import got. Bytes that cannot be read as a workbook leave the
  // marks alone, while a readable workbook has them reset even when its rows or columns are then
  // rejected.
  struct Case {
    const char* name;
    QJsonArray rows;  // empty: bytes that are no workbook
    const char* message;
    bool marksReset;
  };
  const Case cases[] = {
      {"not a workbook", {}, "错误/Excel文件格式错误，请确保文件未被损坏: ", false},
      {"only the header", {QJsonArray{"项目ID", "人物ID", "头像", "姓名"}}, "错误/Excel文件格式错误：没有数据行", true},
      {"header in the second row",
       {QJsonArray{"说明"}, QJsonArray{"项目ID", "人物ID", "头像", "姓名"},
        QJsonArray{jsonId(projectId), jsonId(person), QJsonValue(), "甲"}},
       "错误/Excel文件格式错误：缺少必要的列（项目ID、人物ID、姓名）", true},
      {"name column missing", {QJsonArray{"项目ID", "人物ID", "头像"}, QJsonArray{jsonId(projectId), jsonId(person)}},
       "错误/Excel文件格式错误：缺少必要的列（项目ID、人物ID、姓名）", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The bars and the marks are shared by all cases, so each round starts by putting both back.
    view.bars.clear();
    markNamedByFileNames(person);
    const QString path = test.rows.isEmpty()
                             ? writeTempFile(output.path(), QStringLiteral("broken.xlsx"), QByteArray("no zip here"))
                             : makeWithOpenpyxl(test.rows);
    const QPointer<AssistNamingDialog> dialog = importFile(path);
    ASSERT_EQ(view.bars.size(), 1U);
    EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
    // The message for the broken file ends in a colon and a space and may go on with a detail.
    // Comparing the beginning leaves that detail open.
    EXPECT_TRUE(barTexts()[0].startsWith(QString::fromUtf8(test.message))) << barTexts()[0].toStdString();
    EXPECT_EQ(fileNameFlag(), test.marksReset ? 0 : 1);
    EXPECT_EQ(QDir(coversFolder).exists(), !test.marksReset);
    EXPECT_EQ(nameOf(person), std::nullopt);
    // No update event is expected in any case, not even where the marks were reset.
    EXPECT_TRUE(eventLog.isEmpty());
    // The checks below use the dialog, so the test has to stop here if it has gone.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isMounted());
    EXPECT_FALSE(dialog->isImporting());
    EXPECT_EQ(dialog->importButton()->text(), QStringLiteral("导入Excel"));
    // A rejected workbook leaves its dialog open; it is closed here because the next case opens a
    // new one.
    dialog->closeDialog();
  }
}

// The name stands in column A, the ids are swapped in C and D, and column B has a header the
// import does not know. Fixed column positions would read the wrong cells here.
TEST_F(AssistImportTest, HeaderTextsAreFoundAfterTrimmingAndInAnyColumn) {
  const std::int64_t person = addCluster(projectId, 5);
  importFile(makeWithOpenpyxl({QJsonArray{" 姓名 ", "备注", "人物ID ", "  项目ID"},
                               QJsonArray{"王五", "x", QString::number(person), QString::number(projectId)}}));
  EXPECT_EQ(nameOf(person), QStringLiteral("王五"));
}

TEST_F(AssistImportTest, ACancelledPickerImportsNothing) {
  const std::int64_t person = addCluster(projectId, 5);
  markNamedByFileNames(person);
  // An empty answer stands for a cancelled picker. The dialog has to stay mounted, with its button
  // enabled for another try.
  openPath = std::nullopt;
  AssistNamingDialog* dialog = openAssistDialog();
  drive(dialog->importExcel());
  EXPECT_TRUE(dialog->isMounted());
  EXPECT_FALSE(dialog->isImporting());
  EXPECT_TRUE(dialog->importButton()->isEnabled());
  EXPECT_EQ(fileNameFlag(), 1) << "nothing is reset before a workbook was read";
  EXPECT_TRUE(view.bars.empty());
}

TEST_F(AssistImportTest, AnImportWhoseDialogClosedMeanwhileRenamesButReportsNothing) {
  const std::int64_t person = addCluster(projectId, 5);
  const QString path = makeWithOpenpyxl({header(), QJsonArray{jsonId(projectId), jsonId(person), QJsonValue(), "甲"}});
  openPath = path;
  QPointer<AssistNamingDialog> dialog = openAssistDialog();
  // Closes the dialog while importExcel is still waiting for the picker, and runs the pending
  // deletion at once. The rest of the import then has to work without touching the dialog.
  // Capturing the local by reference is fine because drive() finishes before the test returns.
  onOpenPicked = [&dialog] {
    dialog->closeDialog();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  eventLog.clear();
  drive(dialog->importExcel());
  // The renaming needs only the database and is still carried out; the bars and the events are
  // left out once the dialog has gone.
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(nameOf(person), QStringLiteral("甲"));
  EXPECT_TRUE(view.bars.empty());
  EXPECT_TRUE(eventLog.isEmpty());
}

// Avatar fallback -----------------------------------------------------------------------------------------

class AssistFallbackTest : public AssistImportTest {
 protected:
  void SetUp() override {
    AssistImportTest::SetUp();
    // The saved avatars are named "r_<row>": row 2 shows the first face, row 3 the second.
    onCall = [this](bridge::FunctionId function, const std::string& path) {
      // Restricts the recording to the batch call, so that other engine calls cannot add entries
      // and upset the count of saved avatars.
      if (function != bridge::FunctionId::batch_process_with_progress) return;
      savedAvatars.push_back(QString::fromStdString(path));
      const QString name = QFileInfo(QString::fromStdString(path)).fileName();
      // The temporary paths are not known before the import, so the faces are assigned at the
      // moment the engine is asked for a picture. The dot after "r_2" keeps a name such as
      // "r_20.jpg" from matching.
      facesOnPhoto[path] = {{0.9F, 100, name.startsWith(QStringLiteral("r_2.")) ? kE1 : kE2}};
    };
  }

  // A workbook from our own writer (openpyxl would drop its pictures) for persons that no longer exist,
  // with names typed into column D.
  QString workbookOfFormerPersons(const std::vector<std::pair<QByteArray, QString>>& avatarsAndNames) {
    auto sheet = FcAssistNamingSheet::create();
    // The ASSERT_ macros need a function that returns void; this one returns a path, so it checks
    // with EXPECT_.
    EXPECT_TRUE(sheet.has_value());
    const int count = static_cast<int>(avatarsAndNames.size());
    for (int k = 1; k <= count; ++k) {
      // The ids 90001, 90002 and so on belong to no cluster of the test, so matching by id finds
      // nobody and the import has to turn to the avatars.
      EXPECT_TRUE(sheet->writePerson(k, projectId, 90000 + k).has_value());
      const QByteArray& picture = avatarsAndNames[static_cast<std::size_t>(k - 1)].first;
      // An empty picture leaves a row that has a name but no avatar.
      if (!picture.isEmpty()) {
        EXPECT_TRUE(sheet->insertAvatar(k, picture).has_value());
      }
    }
    EXPECT_TRUE(sheet->finishLayout(count).has_value());
    auto bytes = sheet->toBytes();
    EXPECT_TRUE(bytes.has_value());
    auto entries = readZipArchive(*bytes);
    EXPECT_TRUE(entries.has_value());
    for (ZipArchiveEntry& entry : *entries) {
      if (entry.name != QStringLiteral("xl/worksheets/sheet1.xml")) continue;
      QString xml = QString::fromUtf8(entry.bytes);
      for (int k = 1; k <= count; ++k) {
        // Person k stands in row k + 1 below the header. The pattern expects an empty cell such as
        // <c r="D2" s="3"/>, where the style attribute may be absent.
        const QRegularExpression blank(QStringLiteral("<c r=\"D%1\"( s=\"\\d+\")?/>").arg(k + 1));
        const QRegularExpressionMatch found = blank.match(xml);
        EXPECT_TRUE(found.hasMatch()) << "row " << k + 1;
        // The captured style is put back, so <c r="D2" s="3"/> becomes a cell with s="3" and
        // inline text. The name goes in as raw XML and must not contain characters such as & or <.
        // Each round matches the changed text again, because a replacement shifts the positions
        // after it.
        xml.replace(found.capturedStart(), found.capturedLength(),
                    QStringLiteral("<c r=\"D%1\"%2 t=\"inlineStr\"><is><t>%3</t></is></c>")
                        .arg(k + 1)
                        .arg(found.captured(1), avatarsAndNames[static_cast<std::size_t>(k - 1)].second));
      }
      entry.bytes = xml.toUtf8();
    }
    // All entries go back into the archive, changed or not, which keeps the embedded pictures and
    // their links to the rows.
    auto package = writeZipArchive(*entries);
    EXPECT_TRUE(package.has_value());
    return writeTempFile(output.path(), QStringLiteral("former.xlsx"), *package);
  }

  // Paths in the order the engine was asked for them, so index 0 is the picture of row 2.
  QStringList savedAvatars;
};

TEST_F(AssistFallbackTest, AWorkbookFromBeforeTheReclusteringNamesThePersonsByTheirAvatars) {
  const std::int64_t first = addCluster(projectId, 5);
  const std::int64_t second = addCluster(projectId, 3);
  addPersonFace(first, kE1);
  addPersonFace(second, kE2);
  detailController = makeNamingController();
  // The red picture is given the first person's face and the blue one the second person's. The
  // third row has a name but no picture; it names nobody and is missing from the count of 2.
  const QString path = workbookOfFormerPersons({{pictureOf(Qt::red, "JPG"), QStringLiteral("甲")},
                                                {pictureOf(Qt::blue, "PNG"), QStringLiteral(" 乙 ")},
                                                {QByteArray(), QStringLiteral("无头像")}});

  importFile(path);

  EXPECT_EQ(nameOf(first), QStringLiteral("甲"));
  EXPECT_EQ(nameOf(second), QStringLiteral("乙"));
  ASSERT_EQ(savedAvatars.size(), 2);
  // The number is the sheet row and the ending follows the picture's format: the JPG of row 2
  // becomes r_2.jpg, the PNG of row 3 r_3.png.
  EXPECT_EQ(QFileInfo(savedAvatars[0]).fileName(), QStringLiteral("r_2.jpg"));
  EXPECT_EQ(QFileInfo(savedAvatars[1]).fileName(), QStringLiteral("r_3.png"));
  EXPECT_TRUE(QFileInfo(savedAvatars[0]).dir().dirName().startsWith(QStringLiteral("fc_assist_xlsx_")));
  EXPECT_FALSE(QFileInfo(savedAvatars[0]).dir().exists()) << "the temporary folder goes after the naming";
  // The naming's own outcome stands in place of the import's summary.
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("完成/协助命名（头像匹配）：2 个")});
  // Only the last two events are compared, which leaves open what the naming logs before them.
  EXPECT_EQ(eventLog.mid(eventLog.size() - 2), (QStringList{"fc_clusters_updated", "fc_project_updated"}));
  EXPECT_EQ(openRoute(), nullptr);
}

TEST_F(AssistFallbackTest, FallbackFailuresAreReportedWithoutTheSummary) {
  const std::int64_t person = addCluster(projectId, 5);
  addPersonFace(person, kE1);
  struct Case {
    const char* name;
    bool ownWorkbook;  // with embedded avatars; else openpyxl's, without pictures
    bool pageOpen;
    const char* message;
  };
  // Each case lacks exactly one thing the fallback needs: the first has an open page but no
  // pictures, the second has a picture but no page.
  const Case cases[] = {
      {"no embedded avatars", false, true,
       "提示/人物ID均未能对应到当前分片，且未能从Excel读取嵌入头像（请确认使用本软件导出的协助命名表格）。"},
      {"detail page closed", true, false, "错误/头像匹配命名失败，请在人脸分片项目详情页打开协助命名后重试。"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    view.bars.clear();
    // A null controller stands for a closed detail page.
    detailController = test.pageOpen ? makeNamingController() : nullptr;
    const QString path = test.ownWorkbook
                             ? workbookOfFormerPersons({{pictureOf(Qt::red, "JPG"), QStringLiteral("甲")}})
                             : makeWithOpenpyxl({header(), QJsonArray{jsonId(projectId), 90001, QJsonValue(), "甲"}});
    importFile(path);
    EXPECT_EQ(barTexts(), QStringList{QString::fromUtf8(test.message)});
    EXPECT_EQ(nameOf(person), std::nullopt);
    // Unlike a rejected workbook, a failed fallback still sends the update events and closes the
    // dialog.
    EXPECT_EQ(eventLog, (QStringList{"fc_clusters_updated", "fc_project_updated"}));
    EXPECT_EQ(openRoute(), nullptr);
    EXPECT_TRUE(faceJobs.empty());
  }
}

}  // namespace
}  // namespace fc_naming_screens_test
