// The print-sheet export over a recording engine: the summary by outcome and its severity, the names made
// unique within the run, photos that cannot go on a sheet counted as skipped, the values and geometry each
// sheet sends, a failing folder that still ends the export cleanly, and a page that goes mid-export; the
// tile rendered from a photo's matted preview.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

#include "pm_fake_detail_view.h"
#include "pm_project_fixture.h"
#include "pm_recording_engine.h"
#include "portrait_matting/controller/pm_sheet_export.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "support/project_pane_probe.h"

namespace {

// The two specifications are chosen against the default 6-inch paper of 1205 × 1795. A one_inch
// tile fits many times, while the 1300 × 1900 poster is larger than the sheet upright and turned,
// so a poster photo always ends as an invalid layout without the engine having to fail.
IdPhotoSpecsConfig sheetSpecs() {
  return IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{
      QJsonObject{{"id", "one_inch"}, {"name", "一寸"}, {"category", "standard"}, {"widthPx", 295}, {"heightPx", 413}},
      QJsonObject{{"id", "poster"}, {"name", "海报"}, {"category", "standard"}, {"widthPx", 1300}, {"heightPx", 1900}},
  });
}

// Tests fill the members first and then run the exporter. It reads photos, config, pixels and
// pickedFolder through lambdas at call time, so changes made after SetUp still reach it. Results
// are read back from the fake view, the engine's call log and opened.
class PmSheetExportTest : public pm_test::PmProjectFixture {
 protected:
  void SetUp() override {
    PmProjectFixture::SetUp();
    ASSERT_TRUE(picked.isValid());
    exporter = makeExporter();
  }
  void TearDown() override {
    // The exporter goes before the base fixture is torn down, because its callbacks capture this
    // and use the fixture's members.
    exporter.reset();
    PmProjectFixture::TearDown();
  }
  // Wires the exporter to the fixture with no batch export running. The folder picker answers at
  // once with pickedFolder, and opening a folder only records its path.
  std::unique_ptr<PmSheetExport> makeExporter() {
    return std::make_unique<PmSheetExport>(PmSheetExportDeps{
        .view = view,
        .matting = std::make_shared<PortraitMattingService>(state, engine),
        .sources = [this] { return PmExportSources{.photos = photos, .specs = config, .previewSizes = {}}; },
        .previewPixels = [this](std::int64_t) -> QCoro::Task<std::optional<PmPreviewPixels>> {
          std::optional<PmPreviewPixels> answer = pixels;  // co_return would move from the member
          co_return answer;
        },
        .batchExportRunning = [] { return false; },
        .pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
          std::optional<QString> answer = pickedFolder;  // co_return would move from the member
          co_return answer;
        },
        .openFolder = [this](QString folder) -> QCoro::Task<> {
          opened << folder;
          co_return;
        },
        .clock = systemAppClock(),
    });
  }
  // The reference points into the photos vector, so the next addPhoto may invalidate it. Use it at
  // once or copy the id, as the naming test does. Ids count up from 31 in the order of adding.
  PmImage& addPhoto(const QString& path, bool crop, const QString& specId = QStringLiteral("one_inch")) {
    photos.push_back(PmImage{.id = nextId++, .projectId = 1, .path = path, .backgroundIndex = 3});
    photos.back().idPhotoCropEnabled = crop;
    photos.back().idPhotoSpecId = specId;
    return photos.back();
  }
  QString outputDir() const { return QDir(pickedFolder.value_or(QString())).filePath(QStringLiteral("证件照拼版")); }
  // Rebuilds the written file names from the call log, in call order. The path is the third
  // space-separated field of a "sheet" call, so this relies on a temporary folder and photo names
  // without spaces.
  QStringList sheetNames() const {
    QStringList names;
    for (const QString& call : engine.calls) {
      if (call.startsWith(QStringLiteral("sheet "))) names << QFileInfo(call.section(QLatin1Char(' '), 2, 2)).fileName();
    }
    return names;
  }
  void exportAll(IdPhotoLayoutSettings settings = {}) { await(exporter->exportAll(settings)); }

  QTemporaryDir picked;
  // Initialised from picked, so it must stay declared after it.
  std::optional<QString> pickedFolder = picked.path();
  pm_test::PmRecordingEngine engine;
  std::shared_ptr<PmMattingServiceState> state = std::make_shared<PmMattingServiceState>();
  pm_test::PmFakeDetailView view;
  std::vector<PmImage> photos;
  std::optional<IdPhotoSpecsConfig> config = sheetSpecs();
  // Empty stands for a photo without a matted preview; a test sets it to supply one.
  std::optional<PmPreviewPixels> pixels;
  std::int64_t nextId = 31;
  QStringList opened;
  std::unique_ptr<PmSheetExport> exporter;
};

// Five photos cover four outcomes: ok.jpg is written, the two with cropping off are skipped, the
// poster does not fit, and big.jpg runs out of memory, so 1 + 2 + 1 + 1 accounts for them all.
TEST_F(PmSheetExportTest, TheSummaryNamesEveryOutcome) {
  addPhoto(QStringLiteral("/shots/ok.jpg"), true);
  addPhoto(QStringLiteral("/shots/off.jpg"), false);
  addPhoto(QStringLiteral("/shots/huge.jpg"), true, QStringLiteral("poster"));
  addPhoto(QStringLiteral("/shots/big.jpg"), true);
  addPhoto(QStringLiteral("/shots/alsooff.jpg"), false);
  // Failures are keyed by the photo's path. The error text is what makes this one count as out of
  // memory instead of a plain failure.
  engine.failures[QStringLiteral("/shots/big.jpg")] = QStringLiteral("std::bad_alloc: out of memory");
  exportAll();
  // The recorded info bar is the title directly followed by the content, hence no separator after
  // 拼版导出完成.
  EXPECT_EQ(view.infoBars, QStringList{QStringLiteral("拼版导出完成成功导出 1 张拼版，跳过 2 张（未开启裁切或无规格），1 张布局无效，1 张内存不足")});
  // One sheet was written but others were not, so the severity lies between success and error, and
  // the folder is still opened.
  EXPECT_EQ(view.severities, std::vector{PmDetailView::Severity::Warning});
  EXPECT_EQ(opened, QStringList{outputDir()});
  // The total is 3, not 5: the skipped photos are left out of the progress, while the poster and
  // the failing photo count as done.
  EXPECT_EQ(view.progress.last(), QStringLiteral("拼版导出 3/3"));
  EXPECT_EQ(view.overlays, 0);
  EXPECT_FALSE(exporter->running());
  // The model is loaded once for the run, not once per photo.
  EXPECT_EQ(engine.count(QStringLiteral("loadModel portrait_matting /models/birefnet_portrait/birefnet_portrait_fp16.onnx "
                                        "birefnet_portrait/birefnet_portrait_fp16.onnx")),
            1);
}

TEST_F(PmSheetExportTest, WithoutASheetWrittenTheSummaryIsAnError) {
  struct Case {
    const char* name;
    QString failure;
    QString content;
  };
  // The second failure text contains the letters "oom" inside "Zoom". A bare case-insensitive
  // search for them would wrongly report a memory shortage, and the row expects an ordinary
  // failure.
  const Case cases[] = {
      {"both infeasible", QString(), QStringLiteral("没有成功导出的拼版文件，2 张规格与相纸/间距不匹配")},
      {"a zoom is no memory failure", QStringLiteral("decode failed: /Zoom/a.jpg"),
       QStringLiteral("没有成功导出的拼版文件，1 张规格与相纸/间距不匹配，1 张导出失败")},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    photos.clear();
    // Assigned in place, so the exporter made in SetUp keeps reporting to the same view object.
    // engine.failures is not cleared between rows: a row added after the second would still find
    // b.jpg failing.
    view = {};
    opened.clear();
    addPhoto(QStringLiteral("/shots/a.jpg"), true, QStringLiteral("poster"));
    // A photo meant to fail in the engine needs a specification that fits, otherwise it would be
    // counted as an invalid layout before its failure could show.
    addPhoto(QStringLiteral("/shots/b.jpg"), true, row.failure.isEmpty() ? QStringLiteral("poster") : QStringLiteral("one_inch"));
    if (!row.failure.isEmpty()) engine.failures[QStringLiteral("/shots/b.jpg")] = row.failure;
    exportAll();
    EXPECT_EQ(view.infoBars, QStringList{QStringLiteral("导出失败") + row.content});
    EXPECT_EQ(view.severities, std::vector{PmDetailView::Severity::Error});
    EXPECT_TRUE(opened.isEmpty());
  }
}

// A clashing name gets the photo's id in front. The second a.jpg has id 32 and becomes
// 32_a_拼版.jpg.
TEST_F(PmSheetExportTest, NamesStayUniqueAndNeverLandOnASourcePhoto) {
  addPhoto(QStringLiteral("/shots/one/a.jpg"), true);
  const std::int64_t second = addPhoto(QStringLiteral("/shots/two/a.jpg"), true).id;
  ASSERT_TRUE(QDir().mkpath(outputDir()));
  const QString earlier = QDir(outputDir()).filePath(QStringLiteral("c_拼版.jpg"));
  touch(earlier);
  addPhoto(earlier, true);  // an earlier sheet imported as a photo
  // By the plain rule c.jpg would be written to c_拼版.jpg, which is the third photo's own file, so
  // it takes its id 34 as a prefix. The third photo itself only gains a second suffix.
  const std::int64_t fourth = addPhoto(QStringLiteral("/shots/c.jpg"), true).id;
  exportAll();
  EXPECT_EQ(sheetNames(), (QStringList{QStringLiteral("a_拼版.jpg"), QString::number(second) + QStringLiteral("_a_拼版.jpg"),
                                       QStringLiteral("c_拼版_拼版.jpg"),
                                       QString::number(fourth) + QStringLiteral("_c_拼版.jpg")}));
}

TEST_F(PmSheetExportTest, PhotosThatCannotGoOnASheetAreSkippedNotInvalid) {
  // Cropping is on for the photo, so the missing specification alone makes it unusable.
  config.reset();  // no selectable specification at all
  addPhoto(QStringLiteral("/shots/a.jpg"), true);
  exportAll();
  EXPECT_EQ(view.infoBars, QStringList{QStringLiteral("没有可拼版导出的照片，请开启证件照裁切并选择规格")});
  EXPECT_TRUE(sheetNames().isEmpty());
  EXPECT_EQ(view.overlays, 0);
  EXPECT_FALSE(exporter->running());
  EXPECT_FALSE(QFileInfo::exists(outputDir())) << "nothing is made for nothing";
}

TEST_F(PmSheetExportTest, EachSheetSendsTheGeometryOfItsSpecification) {
  PmImage& photo = addPhoto(QStringLiteral("/shots/a.jpg"), true);
  // 0.5 is exact in both double and float, which allows the plain equality check on lastEdge
  // below.
  photo.edgeAdjust = 0.5;
  IdPhotoLayoutSettings settings;
  settings.orientation = IdPhotoLayoutOrientation::landscape;
  settings.cropLines = false;
  exportAll(settings);
  const MattingSheetLayout& sheet = engine.lastSheet;
  EXPECT_EQ(std::pair(sheet.paperWidth, sheet.paperHeight), std::pair(1795u, 1205u));
  EXPECT_EQ(std::pair(sheet.photoWidth, sheet.photoHeight), std::pair(295u, 413u));
  EXPECT_FALSE(sheet.photoRotated);
  EXPECT_FALSE(sheet.cropLines);
  // Five tiles and four gaps take 5 × 295 + 4 × 30 = 1595, so the first column starts at (1795 −
  // 1595) / 2 = 100 and each next one 325 further. The two lists run in parallel, one entry per
  // tile, row by row.
  EXPECT_EQ(sheet.tileXs, (std::vector<std::int32_t>{100, 425, 750, 1075, 1400, 100, 425, 750, 1075, 1400}));
  // Two rows take 2 × 413 + 30 = 856. Half of the remaining 349 is cut from 174.5 to 174, and the
  // second row follows 443 lower.
  EXPECT_EQ(sheet.tileYs, (std::vector<std::int32_t>{174, 174, 174, 174, 174, 617, 617, 617, 617, 617}));
  EXPECT_EQ(engine.lastEdge, 0.5f);
  // 4000 × 3000 cropped to the one-inch ratio: the centred 2143 × 3000.
  ASSERT_TRUE(engine.lastCrop.w.has_value());
  // The tolerance leaves room for whole pixels: 2143 / 3000 is about 0.00005 off the ratio, while
  // 2142 would already miss it.
  EXPECT_NEAR(*engine.lastCrop.w / *engine.lastCrop.h, 295.0 / 413.0, 1e-4);
  // The background index 3 set in addPhoto has to arrive as an actual colour.
  EXPECT_TRUE(engine.lastBackground.r.has_value());
}

TEST_F(PmSheetExportTest, AFolderThatCannotBeMadeEndsTheExportWithItsError) {
  addPhoto(QStringLiteral("/shots/a.jpg"), true);
  // With a file at that path the directory cannot be created, so the export fails before any photo
  // reaches the engine.
  touch(outputDir());  // a file where the folder should go
  exportAll();
  // Asserted, because front() below is undefined on an empty list.
  ASSERT_EQ(view.infoBars.size(), 1);
  EXPECT_TRUE(view.infoBars.front().startsWith(QStringLiteral("导出失败无法创建导出文件夹"))) << view.infoBars.front().toStdString();
  EXPECT_EQ(view.severities, std::vector{PmDetailView::Severity::Error});
  EXPECT_FALSE(exporter->running());
  EXPECT_EQ(view.overlays, 0);
  EXPECT_TRUE(sheetNames().isEmpty());
}

TEST_F(PmSheetExportTest, APageThatGoesMidExportStillGetsEverySheetWithoutASummary) {
  addPhoto(QStringLiteral("/shots/a.jpg"), true);
  addPhoto(QStringLiteral("/shots/b.jpg"), true);
  // The gate holds the engine inside the first sheet, which gives the test a fixed point at which
  // to take the page away.
  engine.imageGate = std::make_shared<SharedCompletion>();
  auto running = exporter->exportAll({});
  ASSERT_TRUE(test_support::settleUntil([this] { return sheetNames().size() == 1; }));
  EXPECT_EQ(view.overlays, 1);
  // Taken while the exporter still exists; it is awaited after the reset to show that the
  // remaining work can be waited for without the exporter.
  QCoro::Task<> written = exporter->idle();
  view.mounted = false;
  exporter.reset();
  EXPECT_EQ(view.overlays, 0) << "the overlay goes with the page";
  // Only now can the first sheet finish and the second start, both after the exporter is gone. The
  // running export therefore must not rely on the exporter object still being there.
  engine.imageGate->complete();
  await(std::move(running));
  await(std::move(written));
  EXPECT_EQ(sheetNames(), (QStringList{QStringLiteral("a_拼版.jpg"), QStringLiteral("b_拼版.jpg")}));
  EXPECT_TRUE(view.infoBars.isEmpty());
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PmSheetExportTest, TheTileComesFromTheMattedPreview) {
  addPhoto(QStringLiteral("/shots/a.jpg"), true);
  // front() needs a photo that qualifies, so this one has cropping on and a known specification.
  const IdPhotoLayoutPreviewItem item = pmLayoutExportableItems({.photos = photos, .specs = config, .previewSizes = {}}).front();
  EXPECT_EQ(await(exporter->renderTile(item)), std::nullopt) << "no matted preview yet";
  EXPECT_EQ(engine.count(QStringLiteral("tile 40x30 295x413")), 0);

  // Four bytes per pixel, so the buffer holds 40 × 30 × 4 = 4800 bytes.
  pixels = PmPreviewPixels{.width = 40, .height = 30, .rgba = QByteArray(40 * 30 * 4, char(0x7f))};
  engine.tileAnswer = QByteArray("jpeg");
  EXPECT_EQ(await(exporter->renderTile(item)), QByteArray("jpeg"));
  EXPECT_EQ(engine.count(QStringLiteral("tile 40x30 295x413")), 1);
  // At the full height of 30 the crop is about 21.43 wide. Rounding that width to 21 would give
  // 0.7 and miss the ratio.
  EXPECT_NEAR(*engine.lastCrop.w / *engine.lastCrop.h, 295.0 / 413.0, 1e-4) << "cropped within the buffer";
  // The crop must be in the preview's own pixels; one measured on the 4000 × 3000 photo would
  // reach far outside this buffer.
  EXPECT_LE(*engine.lastCrop.h, 30.f);
  engine.tileAnswer.clear();
  EXPECT_EQ(await(exporter->renderTile(item)), std::nullopt) << "empty bytes are no tile";
}

}  // namespace
