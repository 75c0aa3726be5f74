// The matting exports end to end on the real engine library with the generated matting contract model in the
// app's own model folder: the batch export and the print-sheet export of a project with a transparent, a
// coloured and an ID-cropped photo, every written file read back by Pillow and by ImageMagick (format, size,
// DPI, colour at known points).
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/real_engine_models_fixture.h"
#include "portrait_matting/controller/pm_batch_export.h"
#include "portrait_matting/controller/pm_sheet_export.h"
#include "portrait_matting/data/id_photo_layout.h"
#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/flow/pm_preview_buffer.h"
#include "portrait_matting/service/pm_matting_engine.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "portrait_matting_controller/pm_fake_detail_view.h"
#include "python_run.h"
#include "service/ai_model/model_metadata_manager.h"
#include "support/recording_telemetry.h"
#include "utils/app_documents_path.h"
#include "utils/app_paths.h"

namespace test_support {
namespace pm_exports_e2e {  // its own names: the test shares a unity batch
namespace {

// Exports three generated photos through the real engine and checks the written files with readers
// independent of the app. The fixture installs the contract model, draws a white figure on black
// for each photo and collects the records. Both exporters take these records through sources, and
// their folder picker and opener are replaced by coroutines that answer or record. The batch test
// checks one file per photo, the sheet test one print sheet per orientation.
constexpr std::int64_t kTransparent = 0;
constexpr std::int64_t kJudicialBlue = 2;  // solid #1C8FE4
const QColor kBlue(0x1C, 0x8F, 0xE4);
const QSize kPhotoSize(640, 480);
// Covers x 240 to 399 and y 60 to 439, so its centre is (319, 249) and the photo's corners lie
// well outside.
const QRect kPerson(240, 60, 160, 380);  // white on black: the contract model's person
constexpr int kSheetGrey = 200;          // the engine's cut lines
// JPEG is lossy, so a flat colour comes back slightly changed; this is the difference allowed on
// each channel.
constexpr int kJpegTolerance = 14;
constexpr int kSpecDpi = 350;  // not the print sheets' 300, so the ID photo shows whose resolution it carries

IdPhotoSpecsConfig oneInch() {
  return IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{
      QJsonObject{{"id", "one_inch"}, {"name", "一寸"}, {"category", "standard"}, {"widthPx", 295}, {"heightPx", 413},
                  {"dpi", kSpecDpi}}});
}

// "FORMAT MODE W H DPI" and then one "r,g,b[,a]" per point, as Pillow reads the file.
QStringList pillowReads(const QString& path, const std::vector<QPoint>& points) {
  QStringList arguments{path};
  for (const QPoint& p : points) arguments << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
  const QString out = runPython3Snippet(
      QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                     "d = im.info.get('dpi')\nprint(im.format, im.mode, im.size[0], im.size[1], "
                     "'%d,%d' % tuple(round(v) for v in d) if d else 'none')\n"
                     "for a in sys.argv[2:]:\n    x, y = map(int, a.split(','))\n"
                     "    print(','.join(str(v) for v in im.getpixel((x, y))))\n"),
      arguments);
  return out.split(u'\n');
}

// What an outside reader prints of a file, trimmed.
QString outsideReaderSays(const QString& program, const QStringList& arguments) {
  QProcess reader;
  // test-programs: from callers of outsideReaderSays (program)
  reader.start(program, arguments);
  // A reader that hangs or cannot start yields this text instead of a pixel or size, so the
  // caller's comparison fails and shows the program's name.
  if (!reader.waitForFinished(60000)) return program + QStringLiteral(" did not finish");
  return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

// "FORMAT W H XDPI YDPI" as ImageMagick's identify reads the file.
QString identifyReads(const QString& path) {
  return outsideReaderSays(QStringLiteral("identify"),
                           {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-format"),
                            QStringLiteral("%m %w %h %[fx:round(resolution.x)] %[fx:round(resolution.y)]"), path});
}

// ImageMagick's "r,g,b" at a point, each rounded to 0 … 255.
QString identifyPixel(const QString& path, QPoint at) {
  // arg replaces every occurrence of a marker, so the two calls fill in the coordinates of all
  // three channels.
  const QString fx = QStringLiteral("%[fx:round(255*p{%1,%2}.r)],%[fx:round(255*p{%1,%2}.g)],%[fx:round(255*p{%1,%2}.b)]")
                         .arg(at.x())
                         .arg(at.y());
  return outsideReaderSays(QStringLiteral("identify"), {QStringLiteral("-format"), fx, path});
}

// "XRESOLUTION YRESOLUTION UNIT" of the JFIF header as exiftool reads the file.
QString exiftoolJfifReads(const QString& path) {
  // exiftool prints one value per line; simplified joins them with single spaces, for example "350
  // 350 inches".
  return outsideReaderSays(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-JFIF:XResolution"),
                                                        QStringLiteral("-JFIF:YResolution"),
                                                        QStringLiteral("-JFIF:ResolutionUnit"), path})
      .simplified();
}

// Whether "r,g,b[,…]" is within the tolerance of the colour on each channel.
bool near(const QString& rgb, QColor colour, int tolerance = kJpegTolerance) {
  const QStringList parts = rgb.split(u',');
  // An error message or empty output has no three comma-separated parts and counts as not near,
  // which also keeps the indexing below in range.
  if (parts.size() < 3) return false;
  return std::abs(parts[0].toInt() - colour.red()) <= tolerance && std::abs(parts[1].toInt() - colour.green()) <= tolerance &&
         std::abs(parts[2].toInt() - colour.blue()) <= tolerance;
}

// Sets up the documents folder, model and photo folder that an export needs, and holds the fakes
// and records the exporters refer to. Being members, they outlive the exporters, which are locals
// of the test bodies.
class PmExportsRealEngineTest : public RealEngineModelsTest {
 protected:
  void SetUp() override {
    RealEngineModelsTest::SetUp();
    // Must come before the models folder is asked for, so that the question is answered with this
    // root in place.
    registerAppDocumentsRoot(folder.filePath(QStringLiteral("documents")));
    // The model where a finished download would have put it, so that the exports' model check and load run as in the app.
    const QString models = runUntilDone(AppPaths::getDownloadedModelsDir());
    const QString relative = QString::fromLatin1(PortraitMattingService::kModelFile);
    // QFile::copy does not create missing folders, so the target's parent has to exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(models + u'/' + relative).path()));
    ASSERT_TRUE(QFile::copy(contractModelDir("VEXILO_APP_SINGLE_MODEL_MODELS_DIR").filePath(relative), models + u'/' + relative));
    // The file did not come through a download, so its size is recorded by hand.
    runUntilDone(ModelMetadataManager::instance().updateFileSize(relative, QFileInfo(models + u'/' + relative).size()));
    ASSERT_TRUE(QDir().mkpath(shots()));
  }
  void TearDown() override {
    // The engine's model is let go before the base fixture takes down what it was loaded from.
    runUntilDone(EngineSingleModel::releasePortraitMatting());
    resetAppDocumentsPathCache();
    RealEngineModelsTest::TearDown();
  }
  QString shots() const { return folder.filePath(QStringLiteral("shots")); }
  // Draws, saves and registers one photo. Ids count up from 1 in the order of the calls, so photo
  // n is at photos[n - 1]; the sheet test's preview callback relies on this.
  void addPhoto(const QString& name, std::int64_t background, bool idCrop) {
    const QString path = QDir(shots()).filePath(name);
    QImage image(kPhotoSize, QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(kPerson, QColor(250, 250, 250));
    // Painting has to be ended before the image is saved.
    painter.end();
    ASSERT_TRUE(image.save(path, name.endsWith(QStringLiteral(".png")) ? "PNG" : "JPG", 95));
    photos.push_back(PmImage{.id = nextId++, .projectId = 1, .path = path, .backgroundIndex = background});
    photos.back().idPhotoCropEnabled = idCrop;
    // Every photo names the specification, the uncropped ones too, so it is the crop flag alone
    // that sets the ID photo apart.
    photos.back().idPhotoSpecId = QStringLiteral("one_inch");
  }
  PmExportSources sources() const { return PmExportSources{.photos = photos, .specs = oneInch(), .previewSizes = {}}; }
  // The chosen folder is held by value in the closure, so the returned function does not depend on
  // the caller's string. As the body is a coroutine, the function object must stay alive until it
  // has finished.
  FilePickers::PickFolder picks(QString chosen) {
    return [chosen]() -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = chosen;
      co_return answer;
    };
  }
  // Notes the folder instead of opening a file manager; the test compares the list afterwards.
  std::function<QCoro::Task<>(QString)> recordOpened() {
    return [this](QString opened) -> QCoro::Task<> {
      openedFolders << opened;
      co_return;
    };
  }

  PmBridgeMattingEngine engine;
  std::shared_ptr<PmMattingServiceState> state = std::make_shared<PmMattingServiceState>();
  pm_test::PmFakeDetailView view;
  RecordingTelemetry telemetry;
  std::vector<PmImage> photos;
  std::int64_t nextId = 1;
  QStringList openedFolders;
};

TEST_F(PmExportsRealEngineTest, TheBatchExportWritesTransparentPngsColouredJpegsAndTheIdCrop) {
  addPhoto(QStringLiteral("cutout.png"), kTransparent, false);
  addPhoto(QStringLiteral("blue.jpg"), kJudicialBlue, false);
  addPhoto(QStringLiteral("id.jpg"), kJudicialBlue, true);
  PortraitMattingService matting(state, engine);
  PmBatchExport exporter(PmBatchExportDeps{.view = view,
                                           .matting = matting,
                                           .telemetry = telemetry,
                                           .sources = [this] { return sources(); },
                                           .sheetExportRunning = [] { return false; },
                                           .pickFolder = picks(folder.filePath(QStringLiteral("out"))),
                                           .openFolder = recordOpened()});
  runUntilDone(exporter.startExport());

  // The export writes into a subfolder of the picked folder, and that subfolder is the one it
  // opens.
  const QString out = folder.filePath(QStringLiteral("out/抠图结果"));
  ASSERT_EQ(view.infoBars.size(), 1);
  EXPECT_TRUE(view.infoBars[0].startsWith(QStringLiteral("成功"))) << view.infoBars[0].toStdString();
  EXPECT_EQ(openedFolders, QStringList{out});
  // A corner point outside the figure: black in the photo, and background in the result.
  const QPoint field(10, 10);
  const QPoint person = kPerson.center();

  const QStringList cutout = pillowReads(out + QStringLiteral("/cutout.png"), {field, person});
  // Stops here if Pillow failed, since the lines are indexed below.
  ASSERT_EQ(cutout.size(), 3) << cutout.join(u'|').toStdString();
  EXPECT_EQ(cutout[0], QStringLiteral("PNG RGBA 640 480 none"));
  // The fourth value is alpha. Small deviations are allowed at both ends because the mask comes
  // from a model run.
  EXPECT_LE(cutout[1].section(u',', 3, 3).toInt(), 5) << "the field is transparent";
  EXPECT_GE(cutout[2].section(u',', 3, 3).toInt(), 250) << "the person is opaque";
  // Only format and size are compared, as this PNG states no resolution.
  EXPECT_EQ(identifyReads(out + QStringLiteral("/cutout.png")).section(u' ', 0, 2), QStringLiteral("PNG 640 480"));

  const QStringList blue = pillowReads(out + QStringLiteral("/blue.jpg"), {field, person});
  ASSERT_EQ(blue.size(), 3) << blue.join(u'|').toStdString();
  EXPECT_EQ(blue[0], QStringLiteral("JPEG RGB 640 480 none")) << "a photo not cropped to a specification states no resolution";
  EXPECT_TRUE(near(blue[1], kBlue)) << "the background where the field was: " << blue[1].toStdString();
  EXPECT_TRUE(near(blue[2], QColor(250, 250, 250))) << blue[2].toStdString();
  // A second decoder reads the same point, so the colour does not rest on Pillow alone.
  EXPECT_TRUE(near(identifyPixel(out + QStringLiteral("/blue.jpg"), field), kBlue));

  // No points are asked for: the size of the crop follows from the detected figure and is not
  // known beforehand.
  const QStringList id = pillowReads(out + QStringLiteral("/id.jpg"), {});
  const QStringList fields = id.value(0).split(u' ');
  ASSERT_GE(fields.size(), 4) << id.join(u'|').toStdString();
  EXPECT_EQ(fields[0] + u' ' + fields[1], QStringLiteral("JPEG RGB"));
  const int width = fields[2].toInt();
  const int height = fields[3].toInt();
  ASSERT_GT(width, 0);
  // The height that belongs to the width is width * 413 / 295, so a width of 590 calls for 826;
  // one pixel is left for rounding.
  EXPECT_LE(std::abs(width * 413.0 / 295.0 - height), 1.0) << width << " x " << height << " is not 295:413";
  EXPECT_EQ(fields.value(4), QStringLiteral("%1,%1").arg(kSpecDpi)) << "the specification's resolution";
  EXPECT_EQ(identifyReads(out + QStringLiteral("/id.jpg")).section(u' ', 1, 4),
            QStringLiteral("%1 %2 %3 %3").arg(width).arg(height).arg(kSpecDpi));
  // Reads the JFIF header's own fields, including the unit, without which the number 350 would not
  // mean dots per inch.
  EXPECT_EQ(exiftoolJfifReads(out + QStringLiteral("/id.jpg")), QStringLiteral("%1 %1 inches").arg(kSpecDpi));
}

// Exports the sheet once per orientation and probes it at points worked out from the same geometry
// function, so a tile drawn elsewhere shows as a wrong colour.
TEST_F(PmExportsRealEngineTest, ThePrintSheetHasThePapersSizeAndDpiItsTilesWhereTheGeometryPutsThemAndItsCutLines) {
  addPhoto(QStringLiteral("cutout.png"), kTransparent, false);
  addPhoto(QStringLiteral("blue.jpg"), kJudicialBlue, false);
  addPhoto(QStringLiteral("id.jpg"), kJudicialBlue, true);
  // Shared ownership, because both the exporter's dependencies and the preview callback below hold
  // the service.
  const auto matting = std::make_shared<PortraitMattingService>(state, engine);
  PmSheetExport exporter(PmSheetExportDeps{
      .view = view,
      .matting = matting,
      .sources = [this] { return sources(); },
      .previewPixels = [matting, this](std::int64_t imageId) -> QCoro::Task<std::optional<PmPreviewPixels>> {
        // Ids start at 1, the vector at 0.
        const QString path = photos[static_cast<std::size_t>(imageId - 1)].path;
        co_return pmParsePreviewBytes(co_await matting->portraitMattingPreview(path, 0));
      },
      .batchExportRunning = [] { return false; },
      .pickFolder = picks(folder.filePath(QStringLiteral("sheets"))),
      .openFolder = recordOpened(),
  });
  const struct {
    const char* name;
    IdPhotoLayoutOrientation orientation;
    QSize paper;
  } cases[] = {{"portrait", IdPhotoLayoutOrientation::portrait, QSize(1205, 1795)},
               {"landscape", IdPhotoLayoutOrientation::landscape, QSize(1795, 1205)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bar count is checked in each pass, so messages of the previous one must go.
    view.infoBars.clear();
    IdPhotoLayoutSettings settings;
    settings.orientation = c.orientation;
    runUntilDone(exporter.exportAll(settings));
    // Waits for work that may still run after exportAll has returned, before the message and the
    // file are looked at.
    runUntilDone(exporter.idle());
    ASSERT_EQ(view.infoBars.size(), 1);
    // Only id.jpg has cropping switched on; the other two photos are the ones skipped.
    EXPECT_EQ(view.infoBars[0], QStringLiteral("拼版导出完成成功导出 1 张拼版，跳过 2 张（未开启裁切或无规格）"));

    const QString sheet = folder.filePath(QStringLiteral("sheets/证件照拼版/id_拼版.jpg"));
    const IdPhotoPrintPaper& paper = idPhotoPrintPaperById(settings.paperId);
    const IdPhotoSpec spec = *oneInch().specById(QStringLiteral("one_inch"));
    // The automatic layout has to be applied first, so that the geometry describes the sheet as
    // exported and not the untouched settings.
    const IdPhotoLayoutGeometry geometry = computeIdPhotoLayoutGeometry(paper, settings.withAutoLayoutFor(spec, paper), spec);
    ASSERT_TRUE(geometry.isFeasible());
    ASSERT_EQ(QSize(geometry.sheetWidthPx, geometry.sheetHeightPx), c.paper);
    // Inside each tile near its top-left corner the blue background; a little left of it the white sheet; on
    // the top margin above the tile's left edge the vertical cut line.
    std::vector<QPoint> points;
    for (const QPointF& origin : geometry.origins) {
      const QPoint o = origin.toPoint();
      points.push_back(o + QPoint(8, 8));
      // Halfway down the tile and 10 pixels left of it, away from the corners where cut lines
      // could be met.
      points.push_back(o + QPoint(-10, geometry.tileHeightOnSheet() / 2));
      points.push_back(QPoint(o.x(), 4));
    }
    const QStringList read = pillowReads(sheet, points);
    // One header line and three points per tile; two tiles, for example, need 7 lines.
    ASSERT_EQ(read.size(), qsizetype(points.size() + 1)) << read.join(u'|').toStdString();
    EXPECT_EQ(read[0], QStringLiteral("JPEG RGB %1 %2 300,300").arg(c.paper.width()).arg(c.paper.height()));
    EXPECT_EQ(identifyReads(sheet), QStringLiteral("JPEG %1 %2 300 300").arg(c.paper.width()).arg(c.paper.height()));
    for (std::size_t i = 0; i < geometry.origins.size(); ++i) {
      EXPECT_TRUE(near(read[qsizetype(3 * i + 1)], kBlue)) << "tile " << i << ": " << read[qsizetype(3 * i + 1)].toStdString();
      EXPECT_TRUE(near(read[qsizetype(3 * i + 2)], Qt::white)) << "beside tile " << i << ": " << read[qsizetype(3 * i + 2)].toStdString();
      // The tolerance is wider here because a thin line next to white is blurred more by JPEG than
      // a flat area.
      EXPECT_TRUE(near(read[qsizetype(3 * i + 3)], QColor(kSheetGrey, kSheetGrey, kSheetGrey), 24))
          << "cut line of tile " << i << ": " << read[qsizetype(3 * i + 3)].toStdString();
    }
    const QPoint first = geometry.origins.front().toPoint() + QPoint(8, 8);
    EXPECT_TRUE(near(identifyPixel(sheet, first), kBlue)) << identifyPixel(sheet, first).toStdString();
    // Both passes expect the same file name, so a sheet left behind could be taken for the result
    // of the second.
    QFile::remove(sheet);
  }
}

}  // namespace
}  // namespace pm_exports_e2e
}  // namespace test_support
