/*
 * Builds the workbook in which a user fills in names beside avatars, and checks it from two sides.
 * The probe script reports layout, protection and picture places as another program sees them,
 * while readXlsxWorkbook and readEmbeddedImagesByExcelRow show that the application can read its
 * own export back. Most tests share the payload of three faces, which land on Excel rows 2 to 4
 * below the header. The rest cover picture sizes, an empty payload and an avatar that cannot be
 * decoded.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "group_photo_roster/controller/gpr_assist_naming_excel_export.h"
#include "utils/xlsx_embedded_images.h"
#include "utils/xlsx_workbook.h"
#include "workbook_test_support.h"

namespace {

// The expected edge of a picture in the drawing's own unit: 147 px at 9525 units per pixel,
// 1400175 in all.
constexpr int kAvatarEmu = 147 * 9525;

// Covers the combinations the export has to tell apart: name and avatar, neither of them, and an
// avatar without a name. The avatars differ in format and shape, so a picture on the wrong row is
// noticed.
GprAssistNamingExcelPayload threeFacePayload() {
  return {QStringLiteral("42"),
          {{QStringLiteral("1-1"), QStringLiteral("王五"), pictureBytes(512, 512, "JPG")},
           {QStringLiteral("1-2"), QString(), QByteArray()},
           {QStringLiteral("2-1"), QString(), pictureBytes(300, 200, "PNG")}}};
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failure the
// caller goes on with empty bytes.
QByteArray buildOrFail(const GprAssistNamingExcelPayload& payload) {
  auto bytes = buildGprAssistNamingExcelBytes(payload);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().toStdString());
  return bytes.value_or(QByteArray());
}

// Row and column count from 0. A missing cell and an empty one both give an empty string, so a
// test that must tell them apart asks sheet.cell itself.
QString text(const XlsxSheet& sheet, std::size_t row, std::size_t column) {
  const XlsxCell* cell = sheet.cell(row, column);
  return cell ? cell->text : QString();
}

TEST(GprAssistNamingExcel, LayoutAsAnOutsideReaderSeesIt) {
  QTemporaryDir folder;
  const QString path = writeTempFile(folder.path(), QStringLiteral("assist.xlsx"), buildOrFail(threeFacePayload()));
  const QJsonObject dump = probeDump(path).object();
  EXPECT_EQ(dump["sheets"].toArray(), QJsonArray{QStringLiteral("协助命名")});

  const QJsonObject cells = dump["cells"].toObject();
  const char* headers[][2] = {{"A1", "项目ID"}, {"B1", "座次"}, {"C1", "头像"}, {"D1", "姓名"}};
  for (const auto& [reference, title] : headers) {
    SCOPED_TRACE(reference);
    const QJsonObject cell = cells[reference].toObject();
    EXPECT_EQ(cell["value"].toString(), QString::fromUtf8(title));
    EXPECT_TRUE(cell["bold"].toBool());
    EXPECT_EQ(cell["fill"].toString(), QStringLiteral("FFE0E0E0"));
    EXPECT_EQ(cell["horizontal"].toString(), QStringLiteral("center"));
    EXPECT_EQ(cell["vertical"].toString(), QStringLiteral("center"));
  }
  const char* values[][2] = {{"A2", "42"}, {"B2", "1-1"}, {"D2", "王五"}, {"A3", "42"}, {"B3", "1-2"},
                             {"A4", "42"}, {"B4", "2-1"}};
  // Column C is left out because it holds pictures, and D3 and D4 because those faces have no
  // name.
  for (const auto& [reference, value] : values) EXPECT_EQ(cells[reference]["value"].toString(), QString::fromUtf8(value)) << reference;
  for (const char* column : {"A", "B", "C", "D"}) {
    for (int row = 1; row <= 4; ++row) {
      const QString reference = QString::fromLatin1(column) + QString::number(row);
      SCOPED_TRACE(reference.toStdString());
      const QJsonObject cell = cells[reference].toObject();
      // Only the name column may be edited, its header included, since the loop starts at row 1.
      // The flag takes effect through the sheet protection checked further down.
      EXPECT_EQ(cell["locked"].toBool(), QLatin1String(column) != QLatin1String("D"));
      // The font checks below are for data rows; the header has had its own checks above.
      if (row == 1) continue;
      EXPECT_EQ(cell["font"].toString(), QStringLiteral("Microsoft YaHei"));
      EXPECT_EQ(cell["size"].toDouble(), 11.0);
      EXPECT_EQ(cell["horizontal"].toString(), QStringLiteral("center"));
      EXPECT_EQ(cell["vertical"].toString(), QStringLiteral("center"));
    }
  }

  const QJsonObject columns = dump["columns"].toObject();
  EXPECT_TRUE(columns["A"]["hidden"].toBool());
  EXPECT_FALSE(columns["D"]["hidden"].toBool());
  // Stored widths carry the writer's cell padding: 12, 10, 20.29 (147 px) and 18 characters.
  EXPECT_NEAR(columns["A"]["width"].toDouble(), 12.71, 0.01);
  // The padding is 5/7 of a character, about 0.71, so 10 is stored as 10.71 and 20.29 as 21.0.
  // With digits 7 px wide, 21 characters are the 147 px of the avatar.
  EXPECT_NEAR(columns["B"]["width"].toDouble(), 10.71, 0.01);
  EXPECT_NEAR(columns["C"]["width"].toDouble(), 21.0, 0.01);
  EXPECT_NEAR(columns["D"]["width"].toDouble(), 18.71, 0.01);
  const QJsonObject rows = dump["rows"].toObject();
  // Row heights are in points, 0.75 to a pixel: 30 px give 22.5 and 147 px give 110.25.
  EXPECT_DOUBLE_EQ(rows["1"].toDouble(), 22.5);  // 30 px
  for (const char* row : {"2", "3", "4"}) EXPECT_DOUBLE_EQ(rows[row].toDouble(), 110.25) << row;  // 147 px

  const QJsonObject protection = dump["protection"].toObject();
  EXPECT_TRUE(protection["sheet"].toBool());
  // Without a password the user can lift the protection in the spreadsheet program.
  EXPECT_TRUE(protection["password"].isNull());
  // Goes through whatever other flags the probe reports, so an action that is still blocked is
  // named in the failure.
  for (auto it = protection.begin(); it != protection.end(); ++it) {
    if (it.key() != QStringLiteral("sheet") && it.key() != QStringLiteral("password")) {
      EXPECT_FALSE(it.value().toBool()) << it.key().toStdString() << " is still protected";
    }
  }
  const QJsonArray images = dump["images"].toArray();
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(images[0]["row"].toInt(), 2);
  // The probe counts from 1 here, so 3 is column C. The face without an avatar leaves no picture
  // on row 3.
  EXPECT_EQ(images[0]["col"].toInt(), 3);
  EXPECT_EQ(images[1]["row"].toInt(), 4);
  EXPECT_EQ(images[1]["col"].toInt(), 3);
}

// A picture's natural size depends on its density: 300 px at 300 dpi are one inch, or 96 px on
// screen. The export must cancel this out. The 300 by 200 picture also has to come out square, as
// both sides are compared with the same length.
TEST(GprAssistNamingExcel, PicturesShowAt147PixelsWhateverTheirSizeAndDensity) {
  struct Case {
    const char* label;
    QByteArray avatar;
  };
  const Case cases[] = {
      {"512 JPEG at the default density", pictureBytes(512, 512, "JPG")},
      {"300 x 200 PNG at 300 dpi", pictureBytes(300, 200, "PNG", 11811)},
      {"64 PNG at 72 dpi", pictureBytes(64, 64, "PNG", 2835)},
  };
  static const QRegularExpression extent(QStringLiteral("<a:ext cx=\"(\\d+)\" cy=\"(\\d+)\""));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    // One row means one picture, so the first extent in the drawing belongs to this avatar.
    const QByteArray workbook = buildOrFail({QStringLiteral("1"), {{QStringLiteral("1-1"), QString(), test.avatar}}});
    const QString drawing = QString::fromUtf8(partOf(workbook, QStringLiteral("xl/drawings/drawing1.xml")));
    const QRegularExpressionMatch match = extent.match(drawing);
    ASSERT_TRUE(match.hasMatch()) << drawing.toStdString();
    // Within a tenth of a pixel: densities are stored in whole units per metre or inch.
    EXPECT_NEAR(match.captured(1).toInt(), kAvatarEmu, 953);
    // 953 units are a tenth of the 9525 in one pixel, rounded up.
    EXPECT_NEAR(match.captured(2).toInt(), kAvatarEmu, 953);
  }
}

// The two readers count differently: sheet rows start at 0 with the header, picture keys are Excel
// row numbers from 1. The first face is therefore row 1 in the sheet but key 2 in the map.
TEST(GprAssistNamingExcel, OurReaderReadsBackCellsAndPicturesByRow) {
  const GprAssistNamingExcelPayload payload = threeFacePayload();
  const QByteArray bytes = buildOrFail(payload);
  const auto workbook = readXlsxWorkbook(bytes);
  ASSERT_TRUE(workbook.has_value()) << workbook.error().toStdString();
  const XlsxSheet* sheet = workbook->sheetNamed(QStringLiteral("协助命名"));
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->rows.size(), 4u);
  EXPECT_EQ(text(*sheet, 0, 3), QStringLiteral("姓名"));
  EXPECT_EQ(text(*sheet, 1, 3), QStringLiteral("王五"));
  EXPECT_EQ(text(*sheet, 3, 1), QStringLiteral("2-1"));
  EXPECT_EQ(sheet->cell(2, 3), nullptr);  // an unnamed face leaves its name cell without a value

  const std::map<int, QByteArray> pictures = readEmbeddedImagesByExcelRow(bytes);
  ASSERT_EQ(pictures.size(), 2u);
  // Equal bytes mean that the avatar is stored as it came, without being encoded again.
  EXPECT_EQ(pictures.at(2), payload.rows[0].avatar);
  EXPECT_EQ(pictures.at(4), payload.rows[2].avatar);
  EXPECT_EQ(imageExtensionFromMagic(pictures.at(2)), QStringLiteral(".jpg"));
  EXPECT_EQ(imageExtensionFromMagic(pictures.at(4)), QStringLiteral(".png"));
}

// Covers the round trip of a real user: export, fill in elsewhere, read back. The blanks around
// the name in D3 must survive, so the reader may not trim cell text.
TEST(GprAssistNamingExcel, NamesTypedInByAnotherProgramReadBack) {
  QTemporaryDir folder;
  const QString exported = writeTempFile(folder.path(), QStringLiteral("out.xlsx"), buildOrFail(threeFacePayload()));
  const QString filled = folder.filePath(QStringLiteral("filled.xlsx"));
  runProbe({QStringLiteral("fill"), exported, filled, QStringLiteral(R"({"D3": " 李雷 ", "D4": "韩梅梅"})")});
  const auto workbook = readXlsxWorkbook(readFileBytes(filled));
  ASSERT_TRUE(workbook.has_value()) << workbook.error().toStdString();
  const XlsxSheet* sheet = workbook->sheetNamed(QStringLiteral("协助命名"));
  ASSERT_NE(sheet, nullptr);
  const char* expected[] = {"姓名", "王五", " 李雷 ", "韩梅梅"};
  for (std::size_t row = 0; row < 4; ++row) EXPECT_EQ(text(*sheet, row, 3), QString::fromUtf8(expected[row])) << row;
}

// An empty payload is no error; the sheet is still there with its header row.
TEST(GprAssistNamingExcel, HeaderOnlyWorkbookForNoRows) {
  const auto workbook = readXlsxWorkbook(buildOrFail({QStringLiteral("7"), {}}));
  ASSERT_TRUE(workbook.has_value());
  ASSERT_EQ(workbook->sheets.size(), 1u);
  EXPECT_EQ(workbook->sheets.front().rows.size(), 1u);
}

// An avatar with bytes that are no picture fails the whole export, whereas an empty avatar, as in
// threeFacePayload, just leaves the cell without one.
TEST(GprAssistNamingExcel, UndecodableAvatarIsAnError) {
  const auto bytes =
      buildGprAssistNamingExcelBytes({QStringLiteral("1"), {{QStringLiteral("1-1"), QString(), QByteArrayLiteral("garbage")}}});
  ASSERT_FALSE(bytes.has_value());
  EXPECT_TRUE(bytes.error().contains(QStringLiteral("头像"))) << bytes.error().toStdString();
}

}  // namespace
