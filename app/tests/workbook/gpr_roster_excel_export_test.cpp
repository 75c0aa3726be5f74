// The roster workbook as openpyxl reads it: labels, names in their seats with the back row at the top,
// fills, fonts, borders, sizes and the frozen panes.
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "group_photo_roster/controller/gpr_roster_excel_export.h"
#include "workbook_test_support.h"

namespace {

// Only the row and the left edge decide a seat in these tests; the box size is the same for all
// faces. A face without a row is not seated, and one without a name keeps its seat but shows an
// empty cell.
GprGroupFace seatedFace(std::int64_t id, std::optional<std::int64_t> row, double x, std::optional<QString> name) {
  GprGroupFace face;
  face.id = id;
  face.x = x;
  face.width = 50;
  face.height = 50;
  face.gridRow = row;
  face.matchedName = std::move(name);
  return face;
}

// Row 1: two faces (the left one unnamed); row 3: five faces; no one in row 2; one face not seated.
std::vector<GprGroupFace> rosterFaces() {
  // Ids and list order run against the positions: face 1 stands to the right of face 2, at 400
  // against 100. An export that kept the list order would fail.
  std::vector<GprGroupFace> faces = {seatedFace(1, 1, 400, QStringLiteral("李四")), seatedFace(2, 1, 100, std::nullopt),
                                     seatedFace(9, std::nullopt, 50, QStringLiteral("不在座"))};
  const char* back[] = {"甲", "乙", "丙", "丁", "戊"};
  // Positions fall as i grows, from 500 for the first name to 100 for the last, so sorting from
  // left to right reverses the list.
  for (int i = 0; i < 5; ++i) faces.push_back(seatedFace(10 + i, 3, 100.0 * (5 - i), QString::fromUtf8(back[i])));
  return faces;
}

// With three rows, row r stands on worksheet row 5 - r: row 3 on 2, the empty row 2 on 3, and row
// 1 on 4. Seats are filled from column B without gaps, so the second face of row 1 is in C4
// although its box lies at 400.
TEST(GprRosterExcel, LabelsAndNamesStandInTheirSeatsWithTheBackRowOnTop) {
  QTemporaryDir folder;
  const auto bytes = buildGprRosterExcelBytes(rosterFaces());
  ASSERT_TRUE(bytes.has_value()) << bytes.error().toStdString();
  const QJsonObject dump = probeDump(writeTempFile(folder.path(), QStringLiteral("roster.xlsx"), *bytes)).object();
  EXPECT_EQ(dump["sheets"].toArray(), QJsonArray{QStringLiteral("名单")});
  const QJsonObject cells = dump["cells"].toObject();
  // A QJsonValue, not a reference into the temporary object the lookup makes.
  const auto value = [&](const char* reference) -> QJsonValue {
    return cells[QString::fromLatin1(reference)].toObject().value(QStringLiteral("value"));
  };
  const std::pair<const char*, const char*> expected[] = {
      {"A1", "座次"},   {"B1", "第一个"}, {"F1", "第五个"}, {"A2", "第三排"}, {"A3", "第二排"}, {"A4", "第一排"},
      // Row 3 stands on worksheet row 2, left to right by box position.
      {"B2", "戊"},     {"F2", "甲"},     {"C4", "李四"},
  };
  for (const auto& [reference, text] : expected) EXPECT_EQ(value(reference).toString(), QString::fromUtf8(text)) << reference;
  // The number of seat columns comes from the longest row: five faces fill B to F.
  EXPECT_TRUE(cells.contains(QStringLiteral("G1")) == false) << "a column past the longest row";
  EXPECT_TRUE(value("B4").toString().isEmpty()) << "the unnamed face";
  EXPECT_TRUE(value("B3").toString().isEmpty()) << "the empty row";
  // The face without a row gets no line of its own below the table.
  for (const char* name : {"A5", "B5"}) EXPECT_FALSE(cells.contains(QString::fromLatin1(name))) << name;
  // Freezing at B2 keeps the header row and the label column in view while scrolling.
  EXPECT_EQ(dump["freeze"].toString(), QStringLiteral("B2"));
}

// Takes sample cells from each kind: header, row label, named seat, and seats without a name. The
// seats on worksheet rows 2 and 4 are white and those on row 3 are tinted, while the label A3 has
// a fill of its own. Colours are written with the opacity first, so FF1B5E4D is an opaque 1B5E4D.
TEST(GprRosterExcel, EveryPartOfTheTableHasTheDesignedLook) {
  QTemporaryDir folder;
  const auto bytes = buildGprRosterExcelBytes(rosterFaces());
  ASSERT_TRUE(bytes.has_value());
  const QJsonObject dump = probeDump(writeTempFile(folder.path(), QStringLiteral("roster.xlsx"), *bytes)).object();
  const QJsonObject cells = dump["cells"].toObject();
  struct Look {
    const char* cell;
    const char* fill;
    const char* font;
    double size;
    bool bold;
  };
  const Look looks[] = {
      {"A1", "FF1B5E4D", "FFFFFFFF", 12, true},  {"D1", "FF1B5E4D", "FFFFFFFF", 12, true},
      {"A3", "FFD8EDE6", "FF0D3D32", 11, true},  {"B2", "FFFFFFFF", "FF1A1A1A", 11, false},
      {"B3", "FFF2F9F6", "FF1A1A1A", 11, false}, {"F4", "FFFFFFFF", "FF1A1A1A", 11, false},
      // The first row's empty seats past its two faces are styled all the same.
      {"E4", "FFFFFFFF", "FF1A1A1A", 11, false},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.cell);
    const QJsonObject cell = cells[QString::fromLatin1(look.cell)].toObject();
    EXPECT_EQ(cell["fill"].toString(), QString::fromLatin1(look.fill));
    EXPECT_EQ(cell["fontColour"].toString(), QString::fromLatin1(look.font));
    EXPECT_EQ(cell["size"].toDouble(), look.size);
    EXPECT_EQ(cell["bold"].toBool(), look.bold);
    EXPECT_EQ(cell["font"].toString(), QStringLiteral("Microsoft YaHei"));
    EXPECT_EQ(cell["horizontal"].toString(), QStringLiteral("center"));
    EXPECT_EQ(cell["vertical"].toString(), QStringLiteral("center"));
    // Each side of a border is a pair of line style and colour.
    for (const QJsonValue side : cell["border"].toArray()) {
      EXPECT_EQ(side.toArray()[0].toString(), QStringLiteral("thin"));
      EXPECT_EQ(side.toArray()[1].toString(), QStringLiteral("FF9BBFB3"));
    }
  }
  const QJsonObject columns = dump["columns"].toObject();
  // The tolerance leaves room for cell padding in the stored width: with about 0.71 added, 12
  // becomes 12.71.
  EXPECT_NEAR(columns["A"].toObject()["width"].toDouble(), 12, 0.8);
  EXPECT_NEAR(columns["B"].toObject()["width"].toDouble(), 15, 0.8);
  const QJsonObject rows = dump["rows"].toObject();
  // Heights are designed in pixels and stored in points: 34 px are 25.5 and 28 px are 21.
  EXPECT_NEAR(rows["1"].toDouble(), 34 * 0.75, 0.01);  // points
  EXPECT_NEAR(rows["4"].toDouble(), 28 * 0.75, 0.01);
  // The roster may be edited freely, unlike the sheet for assisted naming, which is protected.
  EXPECT_FALSE(dump["protection"].toObject()["sheet"].toBool());
}

// Each character is replaced by one underscore and runs are not merged: the eight signs before the
// last character give eight underscores. A dot is replaced as well, so the stem cannot look as if
// it had an extension.
TEST(GprRosterExcel, FileStemsLoseEveryCharacterAFileNameCannotHold) {
  EXPECT_EQ(gprExportFileStem(QStringLiteral("a.b/c")), QStringLiteral("a_b_c"));
  EXPECT_EQ(gprExportFileStem(QStringLiteral("<>:\"\\|?*班")), QStringLiteral("________班"));
}

}  // namespace
