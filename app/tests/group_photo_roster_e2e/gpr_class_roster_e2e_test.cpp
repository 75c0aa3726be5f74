// A class roster from start to end on the real engine library: the drawn class photo imported and seated in
// its three rows with the far face recycled, the dim face found by a region search, single photos
// named by their file names and by the name cards printed on them (the public text recogniser), the last two
// faces named through the assist-naming workbook filled in outside the program, and the roster workbook read
// back by openpyxl.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <optional>

#include "gpr_drawn_class.h"
#include "gpr_real_engine_fixture.h"
#include "python_run.h"
#include "utils/user_temp_folder.h"
#include "vexilo_test_paths.h"

namespace gpr_e2e {
namespace {

using test_support::runUntilDone;

// Within this many pixels of a spot, a face box's centre is that person's face.
constexpr double kSameFaceDistance = 60;

const QString kRecycledMessage = QStringLiteral("合影人脸已检测，已自动将 1 张离群或孤排人脸移入回收站");

std::optional<QString> drawnNameAt(const QPointF& centre) {
  for (const GprDrawnPerson& person : gprDrawnClass()) {
    if (QLineF(centre, QPointF(person.centre)).length() <= kSameFaceDistance) return person.name;
  }
  return std::nullopt;
}

QPointF centreOf(double x, double y, double width, double height) { return {x + width / 2, y + height / 2}; }

// Names the drawn person of each cell in column D of the assist workbook's rows, writing the sheet's XML inside
// the package: openpyxl reads the seat labels but would drop the pictures if it saved the book.
constexpr char kFillAssistWorkbook[] = R"(
import re, sys, zipfile, shutil
from openpyxl import load_workbook
path, names = sys.argv[1], dict(pair.split('=') for pair in sys.argv[2:])
sheet = load_workbook(path).active
rows = {cell.row: names[cell.value] for cell in sheet['B'][1:] if cell.value in names}
source = zipfile.ZipFile(path)
target = zipfile.ZipFile(path + '.filled', 'w', zipfile.ZIP_DEFLATED)
for item in source.infolist():
    data = source.read(item.filename)
    if item.filename == 'xl/worksheets/sheet1.xml':
        text = data.decode('utf-8')
        for row, name in rows.items():
            text, count = re.subn(r'<c r="D%d"( s="\d+")?\s*/>' % row,
                                  lambda m: '<c r="D%d"%s t="inlineStr"><is><t>%s</t></is></c>' % (row, m.group(1) or '', name),
                                  text)
            assert count == 1, 'no empty name cell in row %d' % row
        data = text.encode('utf-8')
    target.writestr(item, data)
target.close()
shutil.move(path + '.filled', path)
print(len(rows))
)";

// The roster workbook as openpyxl reads it: each non-empty cell as "ref=value", the fills of B2 and B3, the
// first cell of the frozen pane.
constexpr char kReadRosterWorkbook[] = R"(
import sys
from openpyxl import load_workbook
sheet = load_workbook(sys.argv[1])['名单']
cells = ['%s=%s' % (c.coordinate, c.value) for row in sheet.iter_rows() for c in row if c.value]
print(' '.join(cells))
print(sheet['B2'].fill.fgColor.rgb, sheet['B3'].fill.fgColor.rgb, sheet['A2'].fill.fgColor.rgb)
print(sheet.freeze_panes)
)";

class GprClassRosterEndToEnd : public GprRealEngineFixture {
 protected:
  void SetUp() override {
    GprRealEngineFixture::SetUp();
    projectFolder = folder(QStringLiteral("gpr_1"));
    makeFolder(projectFolder);
    makeFolder(folder(QStringLiteral("picked")));
    projectId = addGprProject(QStringLiteral("三年二班"), projectFolder);
    classPhoto = folder(QStringLiteral("picked/毕业合影.png"));
    ASSERT_TRUE(drawGprClassPhoto().save(classPhoto, "PNG"));
  }

  std::unique_ptr<GprProjectDetailController> openProject(GprProjectDetailControllerDeps deps) {
    GprProject project;
    project.id = projectId;
    project.path = projectFolder;
    project.name = QStringLiteral("三年二班");
    auto controller = std::make_unique<GprProjectDetailController>(project, std::move(deps));
    runUntilDone(controller->initData());
    return controller;
  }

  // Drawn name → the seated face that shows him.
  static std::map<QString, GprGroupFace> facesByDrawnName(const GprProjectDetailController& controller) {
    std::map<QString, GprGroupFace> faces;
    for (const GprGroupFace& face : controller.groupFaces()) {
      const std::optional<QString> name = drawnNameAt(centreOf(face.x, face.y, face.width, face.height));
      EXPECT_TRUE(name.has_value()) << "a face at " << face.x << ", " << face.y << " that nobody drew";
      if (name) faces[*name] = face;
    }
    return faces;
  }

  std::string lastBar() const { return view.bars.empty() ? std::string() : view.bars.back().content.toStdString(); }

  // The boxes and rows found, for a failure's message.
  static std::string describeFaces(const GprProjectDetailController& controller) {
    std::string out;
    for (const GprGroupFace& face : controller.groupFaces()) {
      out += fmt::format("face {} {} {} {} row {}\n", face.x, face.y, face.width, face.height, face.gridRow.value_or(0));
    }
    for (const GprRecycledGroupFace& face : controller.recycledFaces()) {
      out += fmt::format("recycled {} {} {} {}\n", face.x, face.y, face.width, face.height);
    }
    return out;
  }
  // The class photo imported, then the dim face added by the region search.
  void seatTheClass(GprProjectDetailController& controller) {
    runLongTask(controller.importGroupPhotoWithIdPhotos(GprPageHandle(&page), classPhoto));
    ASSERT_EQ(lastBar(), kRecycledMessage.toStdString()) << describeFaces(controller);
    runLongTask(controller.addFacesInSelectedRegion(GprPageHandle(&page), gprDrawnDimSelection()));
    ASSERT_EQ(lastBar(), "已添加 1 个人脸") << describeFaces(controller);
  }

  QStringList writeSinglePhotos(const QStringList& names, bool withCards) {
    QStringList paths;
    for (qsizetype k = 0; k < names.size(); ++k) {
      const QString fileName = withCards ? QStringLiteral("IMG_%1.png").arg(k + 1, 4, 10, QChar(u'0')) : names[k] + QStringLiteral(".png");
      paths.append(folder(QStringLiteral("picked/") + fileName));
      const QString card = withCards ? QStringLiteral("姓名：") + names[k] : QString();
      EXPECT_TRUE(drawGprSinglePhoto(gprDrawnPerson(names[k]), card).save(paths.back(), "PNG"));
    }
    return paths;
  }

  QString projectFolder;
  std::int64_t projectId = 0;
  QString classPhoto;
  QWidget page;
};

TEST_F(GprClassRosterEndToEnd, TheImportSeatsThreeRowsRecyclesTheFarFaceAndARegionSearchFindsTheDimOne) {
  // A temporary folder of the test's own, so that no other program's crops are counted.
  const QString systemTemp = folder(QStringLiteral("system_tmp"));
  makeFolder(systemTemp);
  GprProjectDetailControllerDeps deps = controllerDeps(noNames);
  deps.systemTempFolder = systemTemp;
  auto controller = openProject(std::move(deps));
  runLongTask(controller->importGroupPhotoWithIdPhotos(GprPageHandle(&page), classPhoto));
  ASSERT_EQ(lastBar(), kRecycledMessage.toStdString()) << describeFaces(*controller);

  std::map<QString, GprGroupFace> seated = facesByDrawnName(*controller);
  for (const GprDrawnPerson& person : gprDrawnClass()) {
    SCOPED_TRACE(person.name.toStdString());
    const bool expected = person.role == GprDrawnRole::seated || person.role == GprDrawnRole::filler;
    ASSERT_EQ(seated.contains(person.name), expected);
    if (expected) {
      EXPECT_EQ(seated[person.name].gridRow, gprDrawnSeatRow(person));
    }
  }
  std::vector<QString> recycled;
  for (const GprRecycledGroupFace& face : controller->recycledFaces()) {
    recycled.push_back(drawnNameAt(centreOf(face.x, face.y, face.width, face.height)).value_or(QStringLiteral("?")));
  }
  std::ranges::sort(recycled);
  EXPECT_EQ(recycled, (std::vector<QString>{QStringLiteral("远客")}));

  runLongTask(controller->addFacesInSelectedRegion(GprPageHandle(&page), gprDrawnDimSelection()));
  ASSERT_EQ(lastBar(), "已添加 1 个人脸") << describeFaces(*controller);
  seated = facesByDrawnName(*controller);
  ASSERT_TRUE(seated.contains(QStringLiteral("陈静")));
  EXPECT_EQ(seated[QStringLiteral("陈静")].gridRow, 2);
  EXPECT_EQ(seated.size(), 18u);
  // The region's crop is gone from the per-user temporary folder.
  const std::expected<QString, QString> temporary = appUserTempFolder(systemTemp);
  ASSERT_TRUE(temporary.has_value()) << temporary.error().toStdString();
  EXPECT_TRUE(QDir(*temporary).entryList({QStringLiteral("gpr_add_face_*")}, QDir::Files).isEmpty());
}

TEST_F(GprClassRosterEndToEnd, SinglePhotosNameCardsAndTheAssistWorkbookNameEveryFaceAndTheRosterReadsBack) {
  const QDir ocr(QString::fromStdString(vexilo::test_path("VEXILO_PUBLIC_MODELS_DIR")));
  int ocrLoads = 0;
  PersonNameExtractor cardNames(PersonNameExtractor::readBundledAsset,
                                [](QStringList texts) -> QCoro::Task<QList<std::optional<QString>>> {
                                  co_return QList<std::optional<QString>>(texts.size());
                                });
  const QString assistBook = folder(QStringLiteral("协助命名.xlsx"));
  const QString rosterBook = folder(QStringLiteral("名单.xlsx"));
  QString nextSave;
  auto controller = openProject(GprProjectDetailControllerDeps{
          .database = database(), .events = events, .view = view, .engine = engine, .telemetry = telemetry,
          .nameExtractor = cardNames,
          .ensurePack = [&](QString pack) -> QCoro::Task<> {
            EXPECT_EQ(pack, QStringLiteral("ocr"));
            ++ocrLoads;
            QStringList paths;
            for (const std::string_view relative : EngineSystemApi::kOcrRelativePaths) {
              paths.append(ocr.filePath(QString::fromLatin1(relative)));
            }
            const OcrModelFiles files{.serverDetModelPath = paths[0], .mobileDetModelPath = paths[1],
                                      .clsModelPath = paths[2], .serverRecModelPath = paths[3],
                                      .mobileRecModelPath = paths[4]};
            co_await EngineApi::loadOcr(files);
          },
          .releasePack = [](QString) -> QCoro::Task<> { co_return; }, .enginesReady = [] { return true; },
          .clock = clock(),
          .pickers = FilePickers{.pickSavePath = [&nextSave](QString, FilePickerTypeGroup)
                                     -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> path = nextSave;
            co_return path;
          }}});
  ASSERT_NO_FATAL_FAILURE(seatTheClass(*controller));

  const QStringList byFileName{QStringLiteral("王芳"), QStringLiteral("李娜"), QStringLiteral("刘洋"),
                               QStringLiteral("陈静"), QStringLiteral("赵磊")};
  runLongTask(controller->importIdPhotoPaths(GprPageHandle(&page), writeSinglePhotos(byFileName, false),
                                             GprIdImportNamingMode::fileName, false));
  EXPECT_EQ(lastBar(), "匹配完成") << describeFaces(*controller);
  const QStringList byCard{QStringLiteral("杨帆"), QStringLiteral("周杰")};
  runLongTask(controller->importIdPhotoPaths(GprPageHandle(&page), writeSinglePhotos(byCard, true),
                                             GprIdImportNamingMode::ocr, false));
  EXPECT_EQ(lastBar(), "匹配完成") << describeFaces(*controller);
  EXPECT_EQ(ocrLoads, 1);
  for (const auto& [drawn, face] : facesByDrawnName(*controller)) {
    SCOPED_TRACE(drawn.toStdString());
    const bool named = byFileName.contains(drawn) || byCard.contains(drawn);
    EXPECT_EQ(face.matchedName, named ? std::optional(drawn) : std::nullopt);
    EXPECT_EQ(face.idImageId.has_value(), named);
  }

  // The two faces nobody has named go out in the assist workbook; its seat labels tell the filler who is who.
  nextSave = assistBook;
  ASSERT_EQ(runUntilDone(controller->exportAssistNamingExcel(GprPageHandle(&page), true)), assistBook) << lastBar();
  QStringList fill{assistBook};
  for (const QString& drawn : {QStringLiteral("张伟"), QStringLiteral("黄敏")}) {
    const GprDrawnPerson& person = gprDrawnPerson(drawn);
    fill.append(QStringLiteral("%1-%2=%3").arg(gprDrawnSeatRow(person)).arg(gprDrawnSeatPosition(person)).arg(drawn));
  }
  ASSERT_EQ(test_support::runPython3Snippet(QString::fromUtf8(kFillAssistWorkbook), fill), QStringLiteral("2"));
  runLongTask(controller->importNamingExcelFromAssistExport(GprPageHandle(&page), assistBook));
  EXPECT_EQ(lastBar(), "匹配完成") << describeFaces(*controller);
  for (const auto& [drawn, face] : facesByDrawnName(*controller)) {
    SCOPED_TRACE(drawn.toStdString());
    const bool classmate = gprDrawnPerson(drawn).role == GprDrawnRole::filler;
    EXPECT_EQ(face.matchedName, classmate ? std::nullopt : std::optional(drawn));
    EXPECT_EQ(face.idImageId.has_value(), !classmate);
  }
  EXPECT_EQ(controller->idImages().size(), 9u);

  nextSave = rosterBook;
  ASSERT_EQ(runUntilDone(controller->exportRosterExcel(GprPageHandle(&page))), rosterBook) << lastBar();
  const QStringList read =
      test_support::runPython3Snippet(QString::fromUtf8(kReadRosterWorkbook), {rosterBook}).split(u'\n');
  ASSERT_EQ(read.size(), 3);
  // The back row stands at the top of the sheet, the front row at the bottom.
  EXPECT_EQ(read[0].toStdString(), "A1=座次 B1=第一个 C1=第二个 D1=第三个 E1=第四个 F1=第五个 G1=第六个 "
                                   "A2=第三排 C2=张伟 D2=王芳 F2=李娜 A3=第二排 C3=刘洋 D3=陈静 F3=杨帆 "
                                   "A4=第一排 C4=赵磊 D4=黄敏 F4=周杰");
  EXPECT_EQ(read[1].toStdString(), "FFFFFFFF FFF2F9F6 FFD8EDE6");
  EXPECT_EQ(read[2].toStdString(), "B2");
}

}  // namespace
}  // namespace gpr_e2e
