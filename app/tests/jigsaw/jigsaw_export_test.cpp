// Exports read back by Pillow: cell positions of a grid, flips and pans, shadows, empty cells, SVG clipping
// over the art, default sizes, the memory check and the telemetry of each ending.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "jigsaw/data/svg_template.h"
#include "jigsaw/data/template_presets.h"
#include "encoded_image.h"
#include "jigsaw_controller_fixture.h"
#include "python_run.h"
#include "run_until_done.h"

namespace {

using test_support::runPython3Snippet;
using test_support::runUntilDone;

// Prints "r,g,b" of each (x, y) given after the path. The exports here are opaque, so they are saved as RGB.
const char kSamplePixels[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
assert im.mode == 'RGB', im.mode
coords = list(map(int, sys.argv[2:]))
print(im.size[0], im.size[1])
for i in range(0, len(coords), 2):
    r, g, b = im.getpixel((coords[i], coords[i + 1]))
    print(r, g, b)
)";

// The image size and one colour for each requested point, in the order of the request, so callers
// index colours by the position of the point in their list.
struct Pixels {
  QSize size;
  QList<QColor> colours;
};

// Python prints the size on the first line and one "r g b" line for each point after it. With an
// empty point list only the size is of use. Output that is missing reads as 0 through value() and
// toInt(), so the size check then fails.
Pixels sample(const QString& path, const QList<QPoint>& points) {
  QStringList arguments{path};
  // Each point becomes two arguments, x then y, which the script reads back in steps of two.
  for (const QPoint& p : points) arguments << QString::number(p.x()) << QString::number(p.y());
  const QStringList lines = runPython3Snippet(kSamplePixels, arguments).split('\n');
  Pixels pixels;
  const QStringList size = lines.value(0).split(' ');
  pixels.size = QSize(size.value(0).toInt(), size.value(1).toInt());
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList rgb = lines[i].split(' ');
    pixels.colours.append(QColor(rgb.value(0).toInt(), rgb.value(1).toInt(), rgb.value(2).toInt()));
  }
  return pixels;
}

// Compares channel by channel and ignores alpha. With the default tolerance (16, 14, 30) is near
// (10, 20, 30), but (17, 20, 30) is not, because red differs by 7.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class JigsawExportTest : public ::testing::Test {
 public:
  // The controller already exists here, so the doubles are changed after it was built from them.
  // The 1234 ms given to the save dialog is the duration that the telemetry test expects for
  // exports that reach the dialog.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    doubles.savePath = folder.filePath("out.png");
    doubles.saveDialogMs = 1234;
  }
  // Started work is drained while the controller, the doubles and the folder still exist.
  void TearDown() override { controller.drainStartedWork(std::chrono::seconds(5)); }

  // Writes a real PNG for decoding and registers the same size with the doubles. The two have to
  // agree, since the layout would otherwise be reckoned from a size the file doesn't have.
  QString solidPhoto(const QString& name, QColor colour, QSize size = QSize(400, 400)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name + ".png");
    EXPECT_TRUE(image.save(path));
    doubles.sizes.insert(path, {uint32_t(size.width()), uint32_t(size.height())});
    return path;
  }

  // Left half `left`, right half `right`: shows where a flip or a pan put the photo.
  QString halvesPhoto(const QString& name, QColor left, QColor right, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), left);
    // The right half takes the remainder, so an odd width is covered too: 5 pixels split into 2
    // and 3.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    // Painting ends before the image is saved, so that the file holds both halves.
    painter.end();
    const QString path = folder.filePath(name + ".png");
    EXPECT_TRUE(image.save(path));
    doubles.sizes.insert(path, {uint32_t(size.width()), uint32_t(size.height())});
    return path;
  }

  // Switches to type 2 before selecting the template. An id that matches no preset leaves the
  // controller as it was and reports nothing, so a mistyped id shows up only in later checks.
  void useGrid(const QString& id) {
    for (const JigsawTemplate& t : TemplatePresets::allGridTemplates())
      if (t.id == id) {
        controller.changeJigsawType(2);
        controller.selectTemplate(t);
      }
  }

  // Runs the export to its end and then drains the work it started, so tests can read the state,
  // the file and the telemetry straight afterwards.
  void exportAndSettle() {
    runUntilDone(controller.exportJigsaw());
    controller.drainStartedWork(std::chrono::seconds(5));
  }

  // Members are destroyed in reverse order: the controller goes first, then the doubles it was
  // built from, and the folder with the photos last.
  QTemporaryDir folder;
  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
};

TEST_F(JigsawExportTest, TwoByTwoGridPlacesEachPhotoInItsCell) {
  const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  QStringList photos;
  for (int i = 0; i < 4; ++i) photos.append(solidPhoto(QString::number(i), colours[i]));
  controller.addPhotos(photos);
  useGrid("grid_4_1");
  // Without a shadow the gaps show the plain background, which the last four points rely on.
  controller.changeShadowBlur(0);
  controller.changeBgColor(QColor(10, 20, 30));
  exportAndSettle();
  ASSERT_EQ(controller.state().exportState, 2);
  ASSERT_EQ(controller.state().exportedPath, doubles.savePath);
  EXPECT_TRUE(controller.state().hasExported);
  // The save dialog offers the tool's word and the local time of the export (the fixture's clock stands at
  // 2026-03-07 09:30 UTC).
  const QDateTime exported = QDateTime(QDate(2026, 3, 7), QTime(9, 30), Qt::UTC).toLocalTime();
  EXPECT_EQ(doubles.suggestedNames.value(0),
            QStringLiteral("拼图_") + exported.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".png"));

  // Cells at (18, 18), (609, 18), (18, 609), (609, 609), each 573 wide: sample each cell's corners just
  // inside, and the border and gap just outside.
  const QList<QPoint> origins = {{18, 18}, {609, 18}, {18, 609}, {609, 609}};
  QList<QPoint> points;
  // Across the canvas, 18 + 573 + 18 + 573 + 18 = 1200. A cell's pixels run from 0 to 572, so
  // offsets 1 and 571 lie one pixel inside its corners. Photo i owns the colours 2i and 2i + 1.
  for (const QPoint& o : origins) points << o + QPoint(1, 1) << o + QPoint(571, 571);
  // These four follow the eight cell points, so they are colours 8 to 11: the border, the vertical
  // gap, the horizontal gap and the far border.
  points << QPoint(9, 9) << QPoint(600, 300) << QPoint(300, 600) << QPoint(1190, 1190);
  const Pixels pixels = sample(*controller.state().exportedPath, points);
  EXPECT_EQ(pixels.size, QSize(1200, 1200));
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(near(pixels.colours[2 * i], colours[i])) << i;
    EXPECT_TRUE(near(pixels.colours[2 * i + 1], colours[i])) << i;
  }
  for (int i = 8; i < 12; ++i) EXPECT_TRUE(near(pixels.colours[i], QColor(10, 20, 30))) << i;
}

TEST_F(JigsawExportTest, FlipsAndPansLandWhereThePreviewShowsThem) {
  // The colours expected at x = 450 and x = 150, both inside the first cell, which spans 0 to 600.
  struct Case {
    const char* name;
    bool flip;
    double dx;
    QColor at450, at150;
  };
  // Centred, the seam between red and blue is at x = 300, so 150 is red and 450 blue. Moving it
  // right by more than 150 puts both points in the left half. The overhang is (2400 - 600) / 2 =
  // 900 on each side, so a clamped pan brings the seam to 1200 at most and the cell stays filled
  // with red.
  const QList<Case> cases = {
      {"centred", false, 0, Qt::blue, Qt::red},
      {"panned right", false, 200, Qt::red, Qt::red},
      {"flipped", true, 0, Qt::red, Qt::blue},
      {"flipped and panned right: the pan still moves it right", true, 200, Qt::blue, Qt::blue},
      {"a pan past the overhang is clamped", false, 5000, Qt::red, Qt::red},
  };
  // 800 × 400 in a 600 × 1200 cell: drawn 2400 × 1200, so the halves meet at the cell's middle.
  const QString photo = halvesPhoto("halves", Qt::red, Qt::blue, QSize(800, 400));
  for (const Case& c : cases) {
    JigsawControllerDoubles localDoubles;
    localDoubles.savePath = folder.filePath(QStringLiteral("case.png"));
    JigsawToolController local(jigsawTestDeps(localDoubles));
    local.addPhotos({photo});
    local.changeJigsawType(2);
    local.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());
    // With spacing and border at 0 the first cell measures exactly 600 × 1200, as the figures
    // above assume. The shadow is switched off as well so that it can't tint the samples.
    for (auto change : {&JigsawToolController::changeShadowBlur, &JigsawToolController::changeSpacing,
                        &JigsawToolController::changeBorderWidth})
      (local.*change)(0);
    if (c.flip) local.flipPhotoHorizontal(0);
    // The offset is set after the flip, and the expected colours show that the flip mirrors the
    // photo without reversing the direction of the pan.
    local.setImageCellOffset(0, QPointF(c.dx, 0));
    runUntilDone(local.exportJigsaw());
    ASSERT_EQ(local.state().exportState, 2) << c.name;
    const Pixels pixels = sample(*local.state().exportedPath, {{450, 600}, {150, 600}});
    EXPECT_TRUE(near(pixels.colours[0], c.at450)) << c.name;
    EXPECT_TRUE(near(pixels.colours[1], c.at150)) << c.name;
    local.drainStartedWork(std::chrono::seconds(5));
  }
}

TEST_F(JigsawExportTest, ShadowsDarkenBesideTheCellsAndEmptyCellsKeepTheBackground) {
  // Two photos fill cells 0 and 1, which leaves cells 2 and 3, the lower row, empty.
  controller.addPhotos({solidPhoto("r", Qt::red), solidPhoto("g", Qt::green)});
  useGrid("grid_4_1");  // four cells, two photos
  exportAndSettle();
  ASSERT_EQ(controller.state().exportState, 2);
  // Cell 0 spans 18..591; its shadow falls down and right into the gap, not up and left into the border.
  const Pixels pixels = sample(*controller.state().exportedPath,
                               {{596, 300}, {300, 596}, {2, 300}, {300, 2}, {900, 900}, {300, 900}, {1195, 1195}});
  // The first two points lie in the gaps right of and below cell 0, between 591 and 609, where
  // white has to be visibly darkened. The next two lie in the left and top border and have to stay
  // almost white.
  EXPECT_LT(pixels.colours[0].red(), 235);
  EXPECT_LT(pixels.colours[1].red(), 235);
  EXPECT_GE(pixels.colours[2].red(), 252);
  EXPECT_GE(pixels.colours[3].red(), 252);
  // The empty cells show the white background (the lit side of no shadow).
  EXPECT_TRUE(near(pixels.colours[4], Qt::white, 2));
  // Points 4 and 5 are in the middle of cells 3 and 2, so an empty cell draws neither a face nor a
  // shadow in the export.
  EXPECT_TRUE(near(pixels.colours[5], Qt::white, 2));
}

// The slots have fills that appear nowhere else in the art, magenta and blue, so a slot element
// left in the export shows at once against the green. The capital S of "Slot-2" tests that ids are
// matched by case.
const char kArt[] =
    "<?xml version=\"1.0\"?><!DOCTYPE svg><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" "
    "viewBox=\"0 0 800 600\"><rect width=\"800\" height=\"600\" fill=\"#00ff00\"/>"
    "<g transform=\"translate(0 0)\"><circle id=\"slot-0\" cx=\"200\" cy=\"150\" r=\"100\" fill=\"#ff00ff\"/></g>"
    "<rect id=\"slot-1\" x=\"500\" y=\"300\" width=\"200\" height=\"200\" fill=\"#0000ff\"/>"
    "<rect id=\"Slot-2\" x=\"0\" y=\"500\" width=\"100\" height=\"100\" fill=\"#000000\"/></svg>";

TEST_F(JigsawExportTest, SvgExportClipsEachPhotoToItsOutlineOverTheArtWithoutSlotElements) {
  // The text is registered under its address before the template is selected, because selecting it
  // starts the load.
  doubles.svgTexts.insert("http://h/art.svg", kArt);
  controller.addPhotos({solidPhoto("red", Qt::red)});
  controller.changeJigsawType(2);
  controller.selectTemplate(SvgTemplate{3, "art", "http://h/art.svg", 2, 0}.toJigsawTemplate());
  controller.drainStartedWork(std::chrono::seconds(5));
  // A width of 800 is the art's own, so this also confirms that the art has loaded before the
  // export begins.
  ASSERT_EQ(controller.state().jigsawWidth, 800);
  exportAndSettle();
  ASSERT_EQ(controller.state().exportState, 2);
  // The circle has its centre at (200, 150) and radius 100. (280, 150) is 80 away and inside.
  // (110, 60) is 90 off on both axes, about 127 away, so it is outside the circle but within its
  // box of 100 to 300 by 50 to 250.
  const Pixels pixels =
      sample(*controller.state().exportedPath, {{200, 150}, {280, 150}, {110, 60}, {600, 400}, {50, 550}});
  EXPECT_EQ(pixels.size, QSize(800, 600));
  EXPECT_TRUE(near(pixels.colours[0], Qt::red));    // inside the circle
  EXPECT_TRUE(near(pixels.colours[1], Qt::red));
  EXPECT_TRUE(near(pixels.colours[2], Qt::green));  // inside the box, outside the circle: art, not the slot fill
  EXPECT_TRUE(near(pixels.colours[3], Qt::green));  // the empty slot's element is removed too
  EXPECT_TRUE(near(pixels.colours[4], Qt::black));  // "Slot-2" is not a slot
}

// The user may name the file with any image extension: the bytes follow it, a JPEG keeping the photo's colour.
TEST_F(JigsawExportTest, SavedBytesFollowTheExtensionTheUserChose) {
  doubles.svgTexts.insert("http://h/art.svg", kArt);
  controller.addPhotos({solidPhoto("red", Qt::red), solidPhoto("blue", Qt::blue)});
  struct Case {
    const char* name;
    const char* expected;
  };
  // The extension is matched whatever its case, and one that is neither JPEG nor PNG, here .bmp,
  // gets PNG bytes.
  const QList<Case> cases = {{"out.jpg", "JPEG"}, {"out.JPEG", "JPEG"}, {"out.png", "PNG"}, {"out.bmp", "PNG"}};
  // The grid round has to come first: it sets the type to 2, which the SVG round keeps without
  // setting it itself.
  for (const bool svg : {false, true}) {
    if (svg) controller.selectTemplate(SvgTemplate{3, "art", "http://h/art.svg", 2, 0}.toJigsawTemplate());
    else useGrid("grid_2_1");
    controller.drainStartedWork(std::chrono::seconds(5));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(svg ? "svg " : "grid ") + c.name);
      // The flag is part of the name, so the two rounds write separate files.
      doubles.savePath = folder.filePath(QStringLiteral("%1-%2").arg(svg).arg(c.name));
      exportAndSettle();
      ASSERT_EQ(controller.state().exportState, 2);
      const QString shown = runPython3Snippet(
          "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.format)\n"
          "print(*im.convert('RGB').getpixel((200, 150)))",
          {*doubles.savePath});
      const QStringList lines = shown.split('\n');
      EXPECT_EQ(lines.value(0), c.expected);
      const QStringList rgb = lines.value(1).split(' ');
      // (200, 150) lies in the first photo in both layouts: the left cell of the grid and the
      // centre of the circle in the art. The tolerance is wider than the default because JPEG is
      // lossy.
      EXPECT_TRUE(near(QColor(rgb.value(0).toInt(), rgb.value(1).toInt(), rgb.value(2).toInt()), Qt::red, 10))
          << shown.toStdString();
    }
  }
}

TEST_F(JigsawExportTest, UnsetSizesExportAtTheirDefaults) {
  controller.addPhotos({solidPhoto("a", Qt::red), solidPhoto("b", Qt::blue)});
  useGrid("grid_2_1");
  // Zero stands for an unset size. The grid then exports at 2000 × 2000.
  controller.setJigsawSize(0, 0);
  exportAndSettle();
  EXPECT_EQ(sample(*controller.state().exportedPath, {}).size, QSize(2000, 2000));

  doubles.svgTexts.insert("http://h/art.svg", kArt);
  controller.selectTemplate(SvgTemplate{3, "art", "http://h/art.svg", 2, 0}.toJigsawTemplate());
  controller.drainStartedWork(std::chrono::seconds(5));
  // Loading the art sets the size to its own, so the zeros are set only after that work is
  // drained. The default for SVG is 1200 × 1200, not the 800 × 600 of the art.
  controller.setJigsawSize(0, 0);
  exportAndSettle();
  EXPECT_EQ(sample(*controller.state().exportedPath, {}).size, QSize(1200, 1200));
}

TEST_F(JigsawExportTest, ARasterBeyondTheAvailableMemoryEndsWithoutAllocating) {
  // At four bytes a pixel, 4000 × 4000 takes 64,000,000 bytes, about 61 MiB, against 32 MiB
  // available. The second case needs about twice its 8 GiB. The shifts are done on qint64 because
  // 8 << 30 doesn't fit a 32-bit int.
  struct Case {
    QSize size;
    qint64 available;
  };
  // 4000 × 4000 would fit in this machine but not in the 32 MiB reported; 65500 × 65500 is 17 GB of pixels.
  for (const Case& c : {Case{QSize(4000, 4000), qint64(32) << 20}, Case{QSize(65500, 65500), qint64(8) << 30}}) {
    JigsawControllerDoubles local;
    local.savePath = folder.filePath("big.png");
    local.availableMemory = c.available;
    JigsawToolController big(jigsawTestDeps(local));
    big.addPhotos({solidPhoto("a", Qt::red), solidPhoto("b", Qt::blue)});
    big.changeJigsawType(2);
    big.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());
    big.setJigsawSize(c.size.width(), c.size.height());
    runUntilDone(big.exportJigsaw());
    EXPECT_EQ(big.state().exportState, 0) << c.size.width();
    EXPECT_FALSE(QFile::exists(*local.savePath)) << c.size.width();
    // No name was suggested, so the export ended before the save dialog opened.
    EXPECT_TRUE(local.suggestedNames.isEmpty()) << c.size.width();
    EXPECT_EQ(local.telemetry.named("jigsaw_task_finish").value(0).fields.result, 0) << c.size.width();
    big.drainStartedWork(std::chrono::seconds(5));
  }
}

// One way for an export to end. The arrange step runs after the common set-up and just before the
// export, so it can override any of it.
struct TelemetryCase {
  const char* name;
  std::function<void(JigsawExportTest&)> arrange;
  int result;
  qint64 durationMs;
  bool fileWritten;
};

TEST_F(JigsawExportTest, EveryEndingOfAnExportReportsItsResultAndDuration) {
  const QList<TelemetryCase> cases = {
      {"saved", [](JigsawExportTest&) {}, 1, 1234, true},
      {"save dialog cancelled", [](JigsawExportTest& t) { t.doubles.savePath.reset(); }, 0, 1234, false},
      {"long image saved",
       [](JigsawExportTest& t) {
         t.controller.changeJigsawType(1);
         t.doubles.longJpeg = test_support::jpegOf(QSize(40, 20), Qt::darkCyan);  // saved as "out.png", it is re-encoded
       },
       1, 1234, true},
      {"long image whose engine job fails",
       [](JigsawExportTest& t) {
         t.controller.changeJigsawType(1);
         // The two long image fields aren't reset between cases. The cases that follow use other
         // types, but a long image case added after this one would still meet this error.
         t.doubles.longStreamError = QStringLiteral("no photo could be read");
       },
       0, 0, false},
      {"PSD kind without a PSD template", [](JigsawExportTest& t) { t.controller.changeJigsawType(3); }, 0, 0, false},
      {"an undecodable photo",
       [](JigsawExportTest& t) { t.controller.replacePhoto(0, t.folder.filePath("missing.png")); }, 0, 0, false},
  };
  for (const TelemetryCase& c : cases) {
    JigsawExportTest& t = *this;
    // A file left by an earlier case would make the check for a written file meaningless. The save
    // path is set again because the cancelled case clears it.
    QFile::remove(folder.filePath("out.png"));
    doubles.savePath = folder.filePath("out.png");
    doubles.telemetry.events.clear();
    // The first pass creates a.png and b.png. Later passes put a.png back as photo 0, so the photo
    // list keeps its two entries.
    if (controller.state().photos.isEmpty()) controller.addPhotos({solidPhoto("a", Qt::red), solidPhoto("b", Qt::blue)});
    else controller.replacePhoto(0, folder.filePath("a.png"));
    // Also sets the type back to 2 after a case that changed it to 1 or 3.
    useGrid("grid_2_1");
    c.arrange(t);
    exportAndSettle();
    // Each export sends exactly two events, the start and then the finish, however it ends.
    ASSERT_EQ(doubles.telemetry.events.size(), 2) << c.name;
    EXPECT_EQ(doubles.telemetry.events[0].eventName, QStringLiteral("jigsaw_task_start")) << c.name;
    EXPECT_EQ(doubles.telemetry.events[0].moduleCode, QStringLiteral("jigsaw")) << c.name;
    const TrackEventFields& finish = doubles.telemetry.events[1].fields;
    EXPECT_EQ(doubles.telemetry.events[1].eventName, QStringLiteral("jigsaw_task_finish")) << c.name;
    EXPECT_EQ(finish.result, c.result) << c.name;
    // The duration is the time spent in the save dialog, so a cancelled dialog still reports 1234
    // and an export that fails before the dialog reports 0.
    EXPECT_EQ(finish.durationMs, c.durationMs) << c.name;
    // A failure is reported by its result alone, with no message.
    EXPECT_FALSE(finish.errorMsg.has_value()) << c.name;
    EXPECT_EQ(QFile::exists(folder.filePath("out.png")), c.fileWritten) << c.name;
    EXPECT_EQ(controller.state().exportState, c.result == 1 ? 2 : 0) << c.name;
    if (!c.fileWritten) {
      // The first case stored a path, so a later export that writes nothing has to clear it.
      EXPECT_FALSE(controller.state().exportedPath.has_value()) << c.name;
    }
  }
  // Without photos nothing happens at all.
  JigsawControllerDoubles emptyDoubles;
  JigsawToolController empty(jigsawTestDeps(emptyDoubles));
  runUntilDone(empty.exportJigsaw());
  EXPECT_TRUE(emptyDoubles.telemetry.events.isEmpty());
}

}  // namespace
