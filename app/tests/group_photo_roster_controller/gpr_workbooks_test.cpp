// The roster's workbooks through the open project with the engine and the save chooser scripted: the
// roster and assist-naming exports written where the user chose, and the re-import of a filled-in
// assist-naming workbook that creates single photos from its named rows and binds them by their largest face.
#include <QDir>
#include <QFile>

#include "group_photo_roster/controller/gpr_assist_naming_excel_export.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"
#include "encoded_image.h"
#include "file_bytes.h"
#include "pump_until.h"
#include "utils/xlsx_embedded_images.h"
#include "utils/xlsx_workbook.h"
#include "utils/zip_archive.h"

namespace gpr_workbooks_test {
namespace {

using Embedding = std::vector<float>;

// A plain 64 × 64 picture. Each colour gives its own bytes, so comparing bytes tells which row a
// stored picture came from.
QByteArray pngPicture(QColor colour) { return test_support::pngOf(QSize(64, 64), colour); }

QByteArray readAll(const QString& path) { return test_support::fileBytes(path); }

// The `ASSERT` returns from this helper only. The test is marked as failed but goes on with
// whatever file is there.
void writeAll(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(test_support::writeFileBytes(path, bytes)); }

// Replaces text inside one part of a package, as someone editing the workbook by hand would.
QByteArray editedPart(const QByteArray& package, const QString& part, const QByteArray& from, const QByteArray& to) {
  // Only the named part is touched, and there every occurrence of `from` is replaced. If the part
  // or the text isn't found, the package comes back with the same content and no failure, so a
  // caller that depends on the edit has to check it.
  auto entries = readZipArchive(package);
  EXPECT_TRUE(entries.has_value());
  for (ZipArchiveEntry& entry : *entries) {
    if (entry.name == part) entry.bytes.replace(from, to);
  }
  return writeZipArchive(*entries).value_or(QByteArray());
}

// A cell that is missing from the sheet and one with empty text both read as an empty string, so
// the tests need not care which of the two the writer chose for an unnamed seat.
QString cellText(const XlsxSheet& sheet, std::size_t row, std::size_t column) {
  const XlsxCell* cell = sheet.cell(row, column);
  return cell ? cell->text : QString();
}

// `side` is the box's width and height and comes back as the stored avatar's width. Size and score
// are set apart so that a face can be large and yet score low.
bridge::FaceDetection avatarFace(float side, float score) {
  bridge::FaceDetection face;
  face.box = {5, 5, side, side};
  face.score = score;
  return face;
}

class GprWorkbooksTest : public gpr_test::GprDetailControllerFixture {
 protected:
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    groupPhoto = prepareExportProject();
    // Row 1 left to right: 王五 (stored second), the unnamed face stored first, 赵六; one face not seated.
    std::vector<GprGroupFaceInsertRow> rows(4);
    // Index, seat and id all differ here: face 0 has x 300 and is seat 2, face 1 has x 100 and is
    // seat 1, face 2 is seat 3. Face 3 gets no grid row, so exports leave it out, yet it can still
    // be bound to a person.
    const double xs[] = {300, 100, 500, 900};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i].x = xs[i];
      rows[i].y = 1000;
      rows[i].width = 80;
      rows[i].height = 80;
      if (i < 3) rows[i].gridRow = 1;
      // Each face's embedding points along an axis of its own, so two different faces have a
      // product of 0 and a face with itself 1. Matching has exactly one right answer for every
      // scripted embedding.
      Embedding axis(4, 0);
      axis[i] = 1;
      rows[i].feature = gprEncodeEmbedding(axis);
    }
    GprFaceLandmark landmark;
    // Only face 1 gets landmarks. Their x values run from 110 to 114, and the third, 112, is the
    // one the avatar request is later expected to carry as its nose.
    for (std::size_t k = 0; k < 5; ++k) landmark.points[k] = {110.0 + static_cast<double>(k), 1020};
    rows[1].landmarkBlob = gprEncodeLandmarkBlob(landmark);
    // The ids come back in the order of `rows`, so `faceIds[i]` is the face stored with index i,
    // whatever its seat.
    faceIds = await(store->appendGroupFaces(projectId, rows));
    await(store->updateGroupFaceMatch(faceIds[1], std::nullopt, std::nullopt, QStringLiteral("王五")));
    await(store->updateGroupFaceMatch(faceIds[2], std::nullopt, std::nullopt, QStringLiteral("赵六")));
    await(controller->initData());
  }

  std::optional<QString> exportAssist(bool unnamedOnly, QWidget* page) {
    return await(controller->exportAssistNamingExcel(GprPageHandle(page), unnamedOnly));
  }
  std::optional<QString> exportRoster(QWidget* page) { return await(controller->exportRosterExcel(GprPageHandle(page))); }
  void reimport(const QString& path, QWidget* page) {
    // The task is started but not awaited at once: it stops on a timer of the test's clock, which
    // moves only when told to, so awaiting here would never return.
    QCoro::Task<> task = controller->importNamingExcelFromAssistExport(GprPageHandle(page), path);
    // The faces are read before the progress dialog opens and waits.
    ASSERT_TRUE(test_support::pumpUntil([&] { return task.isReady() || clock()->pendingTimers() > 0; }));
    // Moves the clock past the progress dialog's settling time, which lets the import itself run
    // while the task is awaited.
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    await(std::move(task));
  }
  // Gives an empty sheet when the file can't be read, so the caller's checks fail on missing text
  // instead of reaching into a workbook that isn't there.
  XlsxSheet firstSheet(const QString& path) const {
    const auto workbook = readXlsxWorkbook(readAll(path));
    EXPECT_TRUE(workbook.has_value() && !workbook->sheets.empty());
    return workbook && !workbook->sheets.empty() ? workbook->sheets.front() : XlsxSheet{};
  }

  // The path of the project's group photo, which avatar requests are expected to name as their
  // source.
  QString groupPhoto;
  // Ids in storing order, not in seat order: 王五 is `faceIds[1]` and the unseated face
  // `faceIds[3]`.
  std::vector<std::int64_t> faceIds;
};

TEST_F(GprWorkbooksTest, TheRosterWorkbookIsWrittenWhereTheUserChose) {
  savePath = folder(QStringLiteral("out/roster.xlsx"));
  auto page = std::make_unique<QWidget>();
  // Counted after the fixture has loaded the project, whose own changes would otherwise be taken
  // for the export's.
  const int changesBefore = changes;

  EXPECT_EQ(exportRoster(page.get()), savePath);

  ASSERT_EQ(savePrompts.size(), 1u);
  EXPECT_EQ(savePrompts[0].first, QStringLiteral("合影名单_a_b_c_%1.xlsx").arg(nowMs()));
  EXPECT_EQ(savePrompts[0].second, (FilePickerTypeGroup{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}));
  const XlsxSheet sheet = firstSheet(*savePath);
  EXPECT_EQ(sheet.name, QStringLiteral("名单"));
  EXPECT_EQ(cellText(sheet, 1, 0), QStringLiteral("第一排"));
  EXPECT_EQ(cellText(sheet, 1, 1), QStringLiteral("王五")) << "the faces stand by their place, not their order";
  // The unnamed face keeps its place as an empty cell, so 赵六 stays in the third column and does
  // not move up to the second.
  EXPECT_EQ(cellText(sheet, 1, 2), QString());
  EXPECT_EQ(cellText(sheet, 1, 3), QStringLiteral("赵六"));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已保存: ") + *savePath);
  EXPECT_EQ(changes, changesBefore) << "the roster export runs no task";
  EXPECT_EQ(QDir(folder(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("roster.xlsx")});
}

TEST_F(GprWorkbooksTest, ExportsThatWriteNothingSayWhy) {
  // `asked` tells whether the save chooser was opened. A list with nothing to export is refused
  // before the user is asked for a path, while a failed write or a failed avatar crop comes after
  // it. Without a `bar`, as on cancelling, the export has to end silently.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool assist;
    bool unnamedOnly;
    std::optional<QString> bar;
    bool asked;
  };
  const Case cases[] = {
      {"roster: the user cancels", [this] { savePath.reset(); }, false, false, std::nullopt, true},
      {"roster: no folder to write in", [this] { savePath = folder(QStringLiteral("gone/roster.xlsx")); }, false, false,
       QStringLiteral("无法写入文件"), true},
      {"roster: nothing seated", [this] { exec(QStringLiteral("UPDATE gpr_group_face SET grid_row = NULL")); }, false,
       false, QStringLiteral("暂无可导出的名单数据"), false},
      {"assist: the user cancels", [this] { savePath.reset(); }, true, false, std::nullopt, true},
      {"assist: no unnamed seat",
       [this] { exec(QStringLiteral("UPDATE gpr_group_face SET matched_name = '某人'")); }, true, true,
       QStringLiteral("当前没有姓名为空的座次"), false},
      {"assist: nothing seated", [this] { exec(QStringLiteral("UPDATE gpr_group_face SET grid_row = NULL")); }, true,
       false, QStringLiteral("暂无可导出的座次数据"), false},
      {"assist: the avatars fail", [this] { engine.avatarFailure = "头像裁剪失败"; }, true, false,
       QStringLiteral("头像裁剪失败"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the project up anew for each case. The default path is given before `arrange`, so that
    // a case can clear or replace it, and `refreshAll` then loads what the SQL changed.
    SetUp();
    savePath = folder(QStringLiteral("out/book.xlsx"));
    c.arrange();
    await(controller->refreshAll());
    auto page = std::make_unique<QWidget>();

    const std::optional<QString> written = c.assist ? exportAssist(c.unnamedOnly, page.get()) : exportRoster(page.get());

    EXPECT_FALSE(written.has_value());
    // An empty list of prompts means the chooser never opened.
    EXPECT_EQ(savePrompts.empty(), !c.asked);
    EXPECT_TRUE(QDir(folder(QStringLiteral("out"))).entryList(QDir::Files).isEmpty());
    if (c.bar) {
      ASSERT_EQ(view.bars.size(), 1u);
      EXPECT_TRUE(view.bars[0].content.contains(*c.bar)) << view.bars[0].content.toStdString();
    } else {
      EXPECT_TRUE(view.bars.empty());
    }
    EXPECT_EQ(loadingHidden, loadingShown) << "the overlay outlived the export";
    EXPECT_FALSE(controller->busy());
    TearDown();
    // These records would carry over into the next case, where exactly one bar is expected, and a
    // failure left in the engine would break later avatar exports.
    view.bars.clear();
    savePrompts.clear();
    engine.avatarFailure.reset();
  }
  // The loop has torn the last case down, and Google Test calls `TearDown` again after the body,
  // so the fixture is set up once more for it.
  SetUp();
}

TEST_F(GprWorkbooksTest, TheAssistWorkbookHoldsEverySeatInSeatOrderWithItsAvatar) {
  savePath = folder(QStringLiteral("out/assist.xlsx"));
  // The index counts the seats of the batch from 0, so 2 is the third seat.
  engine.avatarFor = [](std::size_t i) { return i == 2 ? QByteArray() : pngPicture(Qt::red); };  // 赵六's is empty
  auto page = std::make_unique<QWidget>();

  EXPECT_EQ(exportAssist(false, page.get()), savePath);

  EXPECT_EQ(savePrompts.at(0).first, QStringLiteral("协助命名_a_b_c_%1.xlsx").arg(nowMs()));
  const XlsxSheet sheet = firstSheet(*savePath);
  EXPECT_EQ(sheet.name, QStringLiteral("协助命名"));
  // The header and three seats; the unseated face has no row.
  ASSERT_EQ(sheet.rows.size(), 4u);
  const std::pair<QString, QString> seats[] = {{QStringLiteral("1-1"), QStringLiteral("王五")},
                                               {QStringLiteral("1-2"), QString()},
                                               {QStringLiteral("1-3"), QStringLiteral("赵六")}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(cellText(sheet, k + 1, 0), QString::number(projectId));
    EXPECT_EQ(cellText(sheet, k + 1, 1), seats[k].first);
    EXPECT_EQ(cellText(sheet, k + 1, 3), seats[k].second);
  }
  // The pictures are keyed by Excel's row numbers, which start at 1 with the header. Seat k,
  // counted from 0, is therefore in row k + 2, and 赵六's picture would be in row 4.
  const std::map<int, QByteArray> pictures = readEmbeddedImagesByExcelRow(readAll(*savePath));
  EXPECT_TRUE(pictures.contains(2) && pictures.contains(3));
  EXPECT_FALSE(pictures.contains(4)) << "an empty avatar got a picture";

  ASSERT_EQ(engine.avatarBatches.size(), 1u);
  const bridge::FaceAvatarBatchItem& first = engine.avatarBatches[0][0];
  EXPECT_EQ(first.image_path, groupPhoto.toStdString());
  // The first item is 王五, the leftmost face at x 100, although it was stored second. The items
  // follow the seats as the rows do.
  EXPECT_EQ(first.x, 100);
  EXPECT_EQ(first.output_size, 512u);
  EXPECT_EQ(first.nose_x, 112.0F);
  // The second seat has no stored landmarks, so its request leaves the nose unset rather than
  // sending a zero position.
  EXPECT_FALSE(engine.avatarBatches[0][1].nose_x.has_value());

  // Cropping takes the first half of the bar in equal steps, 50 × done / 3, so one avatar of three
  // stands at 16.67 and all three at 50. Building the workbook, writing the file and finishing
  // have fixed places after that.
  const std::vector<std::pair<double, QString>> expected = {
      {0, QStringLiteral("准备导出 Excel")},         {50.0 / 3, QStringLiteral("正在批量裁剪头像 1/3…")},
      {100.0 / 3, QStringLiteral("正在批量裁剪头像 2/3…")}, {50, QStringLiteral("正在批量裁剪头像 3/3…")},
      {52, QStringLiteral("正在生成 Excel（后台）…")},  {96, QStringLiteral("正在写入文件…")},
      {100, QStringLiteral("完成")}};
  ASSERT_EQ(loadingSteps.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(loadingSteps[i].first, expected[i].first, 1e-9);
    EXPECT_EQ(loadingSteps[i].second, expected[i].second);
  }
  EXPECT_EQ(loadingHidden, 1);
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("已保存: ") + *savePath);
  EXPECT_FALSE(controller->busy());

  // Only the unnamed seat, with its seat counted among every seated face.
  savePath = folder(QStringLiteral("out/unnamed.xlsx"));
  ASSERT_TRUE(exportAssist(true, page.get()).has_value());
  const XlsxSheet unnamed = firstSheet(*savePath);
  ASSERT_EQ(unnamed.rows.size(), 2u);
  // The seat stays 1-2 although it is the only row. Numbering the filtered list afresh would give
  // 1-1, and the name filled in there would point to 王五's seat.
  EXPECT_EQ(cellText(unnamed, 1, 1), QStringLiteral("1-2"));
}

// A filled-in workbook: 王芳 in row 2 and 陈晨 in row 4 with avatars, an unnamed row 3, 孙八 without a picture.
class GprAssistReimportTest : public GprWorkbooksTest {
 protected:
  void SetUp() override {
    GprWorkbooksTest::SetUp();
    // The spaces around 王芳 are there to be trimmed: the photo is later expected under the bare
    // name. Of the four rows, only the first and the third have both a name and a picture.
    const GprAssistNamingExcelPayload payload{
        QString::number(projectId),
        {{QStringLiteral("1-1"), QStringLiteral(" 王芳 "), pngPicture(Qt::red)},
         {QStringLiteral("1-2"), QString(), pngPicture(Qt::green)},
         {QStringLiteral("1-3"), QStringLiteral("陈晨"), pngPicture(Qt::blue)},
         {QStringLiteral("2-1"), QStringLiteral("孙八"), QByteArray()}}};
    workbookBytes = buildGprAssistNamingExcelBytes(payload).value_or(QByteArray());
    workbook = folder(QStringLiteral("out/filled.xlsx"));
    writeAll(workbook, workbookBytes);
    // Each avatar shows a small sharp face of someone else and the large face of its person: 王芳 is the
    // unseated face 3, 陈晨 face 0.
    engine.answerFor = [this](const GprFacePipelineRequest& request) {
      bridge::ClusterResult answer;
      answer.success = true;
      for (const QString& path : request.paths) {
        bridge::ImageFaceResult image;
        image.image_path = path.toStdString();
        // The stored name is assist_excel_<micros>_<row>, so the part from index 3 on, counted
        // from 0, is the data row. This is how the script knows whose avatar it is looking at.
        const int row = QFileInfo(path).completeBaseName().section(u'_', 3).toInt();
        if (facesFound) {
          Embedding stranger(4, 0);
          stranger[1] = 1;
          Embedding person(4, 0);
          // Row 1 gets the embedding of face 3 and row 3 that of face 0. The stranger has the
          // embedding of face 1, so choosing a wrong face leads to a visibly wrong binding.
          person[row == 1 ? 3 : 0] = 1;
          // The stranger is 20 wide with a score of 0.99, the person 50 wide with 0.6. Choosing by
          // score or by position would take the stranger; only choosing by size gives the expected
          // result. The embeddings below have to stay in the order of the faces.
          image.faces = {avatarFace(20, 0.99F), avatarFace(50, 0.6F)};
          image.embeddings = {stranger, person};
        }
        answer.image_results.push_back(image);
      }
      return answer;
    };
    engine.size = bridge::ImageDimensions{64, 64};
  }
  // A face counts as bound only with both a photo and a name, so 王五 and 赵六, who were named without
  // a photo, stay out of the map.
  std::map<QString, std::int64_t> boundFaceByName() const {
    std::map<QString, std::int64_t> bound;
    for (const GprGroupFace& face : controller->groupFaces()) {
      if (face.idImageId && face.matchedName) bound[*face.matchedName] = face.id;
    }
    return bound;
  }

  QByteArray workbookBytes;
  QString workbook;
  bool facesFound = true;
};

TEST_F(GprAssistReimportTest, NamedRowsBecomeSinglePhotosBoundByTheirLargestFace) {
  auto page = std::make_unique<QWidget>();
  reimport(workbook, page.get());

  const std::vector<GprIdImage> photos = controller->idImages();
  // The unnamed row and the one without a picture create no photo and do not end the import.
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[0].displayName, QStringLiteral("王芳"));
  EXPECT_EQ(photos[1].displayName, QStringLiteral("陈晨"));
  // The test's clock stands still, so both files share one time in microseconds, and the data row
  // at the end keeps their names apart. The second photo ends in 3, not 2: skipped rows are
  // counted.
  const QString micros = QString::number(nowMs() * 1000);
  EXPECT_EQ(QFileInfo(photos[0].storedPath).fileName(), QStringLiteral("assist_excel_%1_1.png").arg(micros));
  EXPECT_EQ(QFileInfo(photos[1].storedPath).fileName(), QStringLiteral("assist_excel_%1_3.png").arg(micros));
  // The embedded picture is stored byte for byte, without being encoded again.
  EXPECT_EQ(readAll(photos[0].storedPath), pngPicture(Qt::red));
  EXPECT_EQ(photos[0].width, 64);
  EXPECT_EQ(photos[0].avatarW, 50) << "the photo's largest face stands for it";

  const std::map<QString, std::int64_t> bound = boundFaceByName();
  // Face 3 has no seat, so this also shows that binding does not require one.
  EXPECT_EQ(bound.at(QStringLiteral("王芳")), faceIds[3]);
  EXPECT_EQ(bound.at(QStringLiteral("陈晨")), faceIds[0]);
  EXPECT_EQ(QDir(folder(QStringLiteral("gpr_1/id_photos"))).entryList(QDir::Files).size(), 2);

  // One detection per named row with a picture, then one matching run over the new photos.
  ASSERT_EQ(engine.requests.size(), 3u);
  EXPECT_EQ(engine.requests[0].paths, QStringList{photos[0].storedPath});
  EXPECT_EQ(engine.requests[0].options.useWholeImageIfNoFace, true);
  EXPECT_EQ(engine.requests[2].paths.size(), 2);
  // The text counts the sheet's rows with the header, the fraction only the data rows. 王芳 is row 2
  // of 5 and the first of 4 data rows, so 0.05 + 0.38 × 1/4 = 0.145; 陈晨 is row 4 of 5 and the
  // third, so 0.05 + 0.38 × 3/4 = 0.335.
  const std::vector<std::pair<QString, double>> lines = {{QStringLiteral("读取 Excel…"), 0.02},
                                                         {QStringLiteral("识别人脸 2/5"), 0.05 + 0.38 / 4},
                                                         {QStringLiteral("识别人脸 4/5"), 0.05 + 0.38 * 3 / 4},
                                                         {QStringLiteral("与合影人脸匹配…"), 0.48},
                                                         {QStringLiteral("正在保存人物…"), 0.975}};
  for (const auto& [message, fraction] : lines) {
    // Takes the first event with this message; others may lie between the listed ones.
    const auto found = std::ranges::find(progress, message, &GprProgressEvent::message);
    ASSERT_NE(found, progress.end()) << message.toStdString();
    EXPECT_NEAR(found->progress, fraction, 1e-9) << message.toStdString();
  }
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("匹配完成"));
  EXPECT_FALSE(controller->busy());
}

TEST_F(GprAssistReimportTest, AWorkbookEditedOutsideIsReadByItsFirstSheetAndAPaddedHeader) {
  // Someone renamed the sheet and padded the header; names still reach the faces.
  QByteArray edited = editedPart(workbookBytes, QStringLiteral("xl/workbook.xml"), "协助命名", "Sheet1");
  edited = editedPart(edited, QStringLiteral("xl/sharedStrings.xml"), "<t>姓名</t>", "<t xml:space=\"preserve\"> 姓名 </t>");
  ASSERT_TRUE(readXlsxWorkbook(edited).has_value());
  // Confirms that the rename took effect, because `editedPart` reports nothing when it finds no
  // match.
  EXPECT_EQ(readXlsxWorkbook(edited)->sheets.at(0).name, QStringLiteral("Sheet1"));
  writeAll(workbook, edited);
  auto page = std::make_unique<QWidget>();

  reimport(workbook, page.get());

  EXPECT_EQ(boundFaceByName().size(), 2u);
  EXPECT_EQ(finalEvents().at(0).message, QStringLiteral("完成"));
}

TEST_F(GprAssistReimportTest, EveryOtherWayOutSaysWhyAndEndsTheTaskOnce) {
  // `lastMessage` is the final progress event, and without one the import has to stop before any
  // dialog opens. An empty `bar` means that no bar may appear. `photos` counts the photos the
  // import adds and keeps.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<QString> lastMessage;  // none: no task started
    QString bar;
    std::size_t photos;
  };
  const auto rewrite = [this](const QByteArray& bytes) { writeAll(workbook, bytes); };
  const Case cases[] = {
      {"not a workbook file", [this] { workbook = folder(QStringLiteral("out/filled.xls")); }, std::nullopt,
       QStringLiteral("请使用 .xlsx 格式的协助命名表格"), 0},
      {"no free face",
       [this] {
         // The update has no condition, so every face of the group photo becomes bound and no free
         // one is left.
         const std::int64_t photo = addIdImage(projectId, QStringLiteral("已有"), QString());
         exec(QStringLiteral("UPDATE gpr_group_face SET id_image_id = %1").arg(photo));
       },
       std::nullopt,
       QStringLiteral("合影中暂无可绑定的人脸空位（均已关联人物）"), 0},
      {"not a package", [&] { rewrite("plain text"); }, QStringLiteral("失败"), QStringLiteral("ZIP"), 0},
      {"no name column",
       [&] { rewrite(editedPart(workbookBytes, QStringLiteral("xl/sharedStrings.xml"), "<t>姓名</t>", "<t>名字</t>")); },
       QStringLiteral("失败"), QStringLiteral("缺少「姓名」列（表头须含姓名，且每行有嵌入头像）"), 0},
      {"header only",
       [&] {
         rewrite(buildGprAssistNamingExcelBytes({QString::number(projectId), {}}).value_or(QByteArray()));
       },
       QStringLiteral("失败"), QStringLiteral("表格无数据行"), 0},
      {"no face in any avatar", [this] { facesFound = false; }, QStringLiteral("完成"),
       QStringLiteral("未解析到有效行：请确认姓名列已填、行内有嵌入头像且可识别人脸（跳过 3 行）"), 0},
      {"cancel during the second row", [this] {
         // The second request is the detection for 陈晨. By then 王芳's photo is complete and stays,
         // while the row being worked on must leave neither a record nor a file, hence one photo.
         engine.afterItem = [this](std::size_t) {
           if (engine.requests.size() == 2) pressCancel();
         };
       },
       QStringLiteral("已取消"), QString(), 1},
      {"engine fails", [this] { engine.answerFor = {}; }, QStringLiteral("失败"), QStringLiteral("engine crashed"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the workbook's path and bytes and the engine's scripted answers, which cases
    // replace. It has to run before `arrange`, since some cases build their file from
    // `workbookBytes`.
    SetUp();
    engine.items = {bridge::ClusterProgress{"detecting", 1, 1, 0.5, ""}};
    c.arrange();
    await(controller->refreshAll());
    auto page = std::make_unique<QWidget>();
    // Counted after `arrange`, because the case without a free face adds a photo of its own, which
    // must not be taken for the import's.
    const std::size_t photosBefore = await(store->listIdImages(projectId)).size();

    reimport(workbook, page.get());

    if (c.lastMessage) {
      ASSERT_EQ(finalEvents().size(), 1u);
      EXPECT_EQ(finalEvents()[0].message, *c.lastMessage);
    } else {
      EXPECT_TRUE(progress.empty());
      EXPECT_TRUE(dialogs.empty());
    }
    if (c.bar.isEmpty()) {
      EXPECT_TRUE(view.bars.empty());
    } else {
      ASSERT_EQ(view.bars.size(), 1u);
      EXPECT_TRUE(view.bars[0].content.contains(c.bar)) << view.bars[0].content.toStdString();
    }
    EXPECT_EQ(await(store->listIdImages(projectId)).size(), photosBefore + c.photos);
    // Records and files are checked apart: a picture written before its row failed or was
    // cancelled would show only here.
    EXPECT_EQ(QDir(controller->project().path + QStringLiteral("/id_photos")).entryList(QDir::Files).size(),
              static_cast<qsizetype>(c.photos))
        << "a picture without its row was left behind";
    if (c.photos > 0) {
      // Two requests are the two detections; a third would be the matching run.
      EXPECT_EQ(engine.requests.size(), 2u) << "a cancelled re-import went on to match";
    }
    EXPECT_FALSE(controller->busy());
    TearDown();
    // `SetUp` does not reset these. A leftover `afterItem` would press cancel in the next case,
    // old requests would upset its count, and `facesFound` would go on hiding the faces.
    progress.clear();
    view.bars.clear();
    dialogs.clear();
    engine.requests.clear();
    engine.afterItem = {};
    engine.items.clear();
    facesFound = true;
  }
  // The last case was torn down in the loop, so the `TearDown` that follows the body needs a
  // fixture to work on.
  SetUp();
}

}  // namespace
}  // namespace gpr_workbooks_test
