/*
 * Checks how readXlsxWorkbook turns the bytes of an XLSX package into sheets, rows and typed
 * cells, and how it reports packages it cannot read. Most packages are built in memory: a test
 * writes only the row XML, and the helpers wrap it in a worksheet and add the fixed workbook,
 * relationship and shared string parts. One test reads a file made by the external probe instead.
 * The remaining tests cover header lookup, error messages, size limits and very deep XML.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "utils/xlsx_workbook.h"
#include "workbook_test_support.h"

namespace {

// The two targets are written differently on purpose of coverage: "worksheets/sheet1.xml" is
// relative to the xl folder, while "/xl/sharedStrings.xml" starts at the package root. Both have
// to resolve to the part names used in packageWithSheet, or the cells below cannot be read.
const QByteArray kWorkbookRels = QByteArrayLiteral(
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)"
    R"(</Relationships>)");
const QByteArray kWorkbook = QByteArrayLiteral(
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="名单" sheetId="1" r:id="rId1"/></sheets></workbook>)");
// Index 0 is a plain string. Index 1 is split into two runs that must be joined to "张三 " with the
// trailing space kept, and its rPh phonetic text "zhang" must not end up in the result.
const QByteArray kSharedStrings = QByteArrayLiteral(
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>姓名</t></si><si><r><t>张</t></r><r><t xml:space="preserve">三 </t></r><rPh><t>zhang</t></rPh></si></sst>)");

QByteArray sheetXml(const QByteArray& rows) {
  return QByteArrayLiteral(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
         rows + QByteArrayLiteral("</sheetData></worksheet>");
}

// The rows go in unchecked, so a test can pass broken XML or bad references and still have every
// other part of the package in order.
QByteArray packageWithSheet(const QByteArray& rows) {
  return packageOf({{QStringLiteral("xl/workbook.xml"), kWorkbook},
                    {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                    {QStringLiteral("xl/sharedStrings.xml"), kSharedStrings},
                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(rows)}});
}

QString cellText(const XlsxSheet& sheet, std::size_t row, std::size_t column) {
  const XlsxCell* cell = sheet.cell(row, column);
  return cell ? cell->text : QStringLiteral("<none>");
}

// Covers the cell types in one sheet, together with the positions of rows and cells that carry no
// reference of their own.
TEST(XlsxWorkbook, ReadsSharedInlineAndTypedCells) {
  // The last row has no r attribute, so it follows row 3 as row 4, and its two cells fill columns
  // A and B in turn. Row 2 is never written, and G3 has a style but no value.
  const auto workbook = readXlsxWorkbook(packageWithSheet(
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t> 内联 </t></is></c></row>)"
      R"(<row r="3"><c r="B3" t="s"><v>1</v></c><c r="C3"><v>12.5</v></c><c r="D3" t="b"><v>1</v></c>)"
      R"(<c r="E3" t="e"><v>#N/A</v></c><c r="F3" t="str"><v>公式</v></c><c r="G3" s="2"/></row>)"
      R"(<row><c t="inlineStr"><is><t>行4</t></is></c><c><v>7</v></c></row>)"));
  ASSERT_TRUE(workbook.has_value()) << workbook.error().toStdString();
  ASSERT_EQ(workbook->sheets.size(), 1u);
  const XlsxSheet& sheet = workbook->sheets.front();
  EXPECT_EQ(sheet.name, QStringLiteral("名单"));
  // Three row elements give four rows, because the skipped row 2 keeps its place as an empty one.
  // The assertion also guards the index used next.
  ASSERT_EQ(sheet.rows.size(), 4u);
  EXPECT_TRUE(sheet.rows[1].empty());  // row 2 is absent from the part
  // Positions count from zero while sheet references count from one, so B3 is row 2, column 1.
  struct Expected {
    std::size_t row, column;
    XlsxCellKind kind;
    const char* text;
  };
  // Text cells come from three sources: shared strings, inline strings and the "str" type.
  // Numbers, booleans and errors keep the characters of their v element, so 12.5 stays "12.5" and
  // true stays "1".
  const Expected cells[] = {
      {0, 0, XlsxCellKind::Text, "姓名"},    {0, 2, XlsxCellKind::Text, " 内联 "},
      {2, 1, XlsxCellKind::Text, "张三 "},   {2, 2, XlsxCellKind::Number, "12.5"},
      {2, 3, XlsxCellKind::Boolean, "1"},    {2, 4, XlsxCellKind::Error, "#N/A"},
      {2, 5, XlsxCellKind::Text, "公式"},    {3, 0, XlsxCellKind::Text, "行4"},
      {3, 1, XlsxCellKind::Number, "7"},
  };
  for (const Expected& expected : cells) {
    SCOPED_TRACE(testing::Message() << "row " << expected.row << " column " << expected.column);
    const XlsxCell* cell = sheet.cell(expected.row, expected.column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->kind, expected.kind);
    EXPECT_EQ(cell->text, QString::fromUtf8(expected.text));
  }
  EXPECT_EQ(sheet.cell(0, 1), nullptr);  // a gap between cells
  EXPECT_EQ(sheet.cell(2, 6), nullptr);  // a styled cell without a value
  // A row past the end of the sheet gives null as well, so callers need no bounds check of their
  // own.
  EXPECT_EQ(sheet.cell(9, 0), nullptr);
}

// Reads a workbook file produced outside the reader, so the expectations do not rest on the
// handwritten XML alone.
TEST(XlsxWorkbook, ReadsWhatOpenpyxlWrites) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("made.xlsx"));
  // The probe gets the target path and a JSON description of two sheets. The file must exist
  // before the next statement reads it, and the temporary folder goes away with the test.
  runProbe({QStringLiteral("make"), path,
            QStringLiteral(R"({"sheets": [{"name": "Sheet1", "rows": [["项目ID", "人物ID", "姓名"], [12, 12.0, " 李雷 "], [null, true, "韩梅梅"]]},)"
                           R"( {"name": "协助命名", "rows": [["x"]]}]})")});
  const auto workbook = readXlsxWorkbook(readFileBytes(path));
  ASSERT_TRUE(workbook.has_value()) << workbook.error().toStdString();
  ASSERT_EQ(workbook->sheets.size(), 2u);
  const XlsxSheet& first = workbook->sheets.front();
  EXPECT_EQ(first.name, QStringLiteral("Sheet1"));
  ASSERT_EQ(first.rows.size(), 3u);
  EXPECT_EQ(cellText(first, 0, 2), QStringLiteral("姓名"));
  EXPECT_EQ(cellText(first, 1, 0), QStringLiteral("12"));
  EXPECT_EQ(first.cell(1, 0)->kind, XlsxCellKind::Number);
  EXPECT_EQ(cellText(first, 1, 2), QStringLiteral(" 李雷 "));
  // The JSON null leaves no cell behind, while the true next to it arrives as a Boolean cell in
  // column 1, so the gap does not shift its neighbours.
  EXPECT_EQ(first.cell(2, 0), nullptr);
  EXPECT_EQ(first.cell(2, 1)->kind, XlsxCellKind::Boolean);
  EXPECT_EQ(cellText(first, 2, 2), QStringLiteral("韩梅梅"));
  // The lookup is asserted first because the next line dereferences its result; an unknown name
  // gives null.
  ASSERT_NE(workbook->sheetNamed(QStringLiteral("协助命名")), nullptr);
  EXPECT_EQ(cellText(*workbook->sheetNamed(QStringLiteral("协助命名")), 0, 0), QStringLiteral("x"));
  EXPECT_EQ(workbook->sheetNamed(QStringLiteral("missing")), nullptr);
}

// The title stands in B1 with spaces around it and again in D1 without them. The trimmed B1 must
// win, so the result is column 1 and not 3.
TEST(XlsxWorkbook, HeaderColumnIsTheFirstTrimmedMatchInRowOne) {
  const auto workbook = readXlsxWorkbook(packageWithSheet(
      R"(<row r="1"><c r="B1" t="inlineStr"><is><t> 姓名 </t></is></c><c r="D1" t="inlineStr"><is><t>姓名</t></is></c>)"
      R"(<c r="E1"><v>7</v></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>座次</t></is></c></row>)"));
  ASSERT_TRUE(workbook.has_value()) << workbook.error().toStdString();
  const XlsxSheet& sheet = workbook->sheets.front();
  // "7" finds the numeric cell E1, so matching goes by text and not by cell kind. "座次" occurs only
  // in row 2 and is not found, and an empty title matches nothing even though A1 and C1 are gaps.
  const std::pair<const char*, std::optional<std::size_t>> cases[] = {
      {"姓名", 1}, {"7", 4}, {"座次", std::nullopt}, {"头像", std::nullopt}, {"", std::nullopt}};
  for (const auto& [title, column] : cases) EXPECT_EQ(xlsxHeaderColumn(sheet, QString::fromUtf8(title)), column) << title;
  // A sheet without rows has no header row to look at and must answer with no column.
  EXPECT_EQ(xlsxHeaderColumn(XlsxSheet{}, QStringLiteral("姓名")), std::nullopt);
}

// The messagePart is a fragment that the error must contain, so the rest of the wording can change
// without breaking the test.
struct MalformedCase {
  const char* label;
  QByteArray package;
  const char* messagePart;
};

// Each case breaks one thing and expects an error that points at it, by part name or by the kind
// of fault.
TEST(XlsxWorkbook, MalformedPackagesFailWithClearMessages) {
  const QByteArray sheet = sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  // Builds the package without the named part. The shared strings part is absent from all of these
  // packages although the relationships mention it, yet the expected message names the part that
  // was removed.
  const auto without = [&](const QString& left) {
    std::vector<std::pair<QString, QByteArray>> parts{{QStringLiteral("xl/workbook.xml"), kWorkbook},
                                                      {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                                                      {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
    std::erase_if(parts, [&](const auto& part) { return part.first == left; });
    return packageOf(parts);
  };
  // The numbers sit just outside the valid range: the table holds only strings 0 and 1, so 9 is
  // invalid; XFD is column 16384, so XFE is 16385; the last row is 1048576. The reference "11" has
  // no column letters. The row number cases leave out the cell reference, so only the row's number
  // can be at fault.
  const MalformedCase cases[] = {
      {"not a zip", QByteArrayLiteral("just text"), "ZIP"},
      {"no workbook part", without(QStringLiteral("xl/workbook.xml")), "xl/workbook.xml"},
      {"no workbook relationships", without(QStringLiteral("xl/_rels/workbook.xml.rels")), "workbook.xml.rels"},
      {"sheet part missing", without(QStringLiteral("xl/worksheets/sheet1.xml")), "xl/worksheets/sheet1.xml"},
      {"sheet not well-formed", packageWithSheet("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"), "不是有效的 XML"},
      {"workbook not well-formed",
       packageOf({{QStringLiteral("xl/workbook.xml"), "<workbook><sheets>"},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels}}),
       "xl/workbook.xml 不是有效的 XML"},
      {"shared string out of range", packageWithSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>"),
       "共享字符串索引无效"},
      {"bad cell reference", packageWithSheet("<row r=\"1\"><c r=\"11\"><v>1</v></c></row>"), "单元格位置无效"},
      {"column past XFD", packageWithSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), "单元格位置无效"},
      {"row number zero", packageWithSheet("<row r=\"0\"><c><v>1</v></c></row>"), "行号无效"},
      {"row past the sheet", packageWithSheet("<row r=\"1048577\"><c><v>1</v></c></row>"), "行号无效"},
  };
  for (const MalformedCase& test : cases) {
    SCOPED_TRACE(test.label);
    const auto workbook = readXlsxWorkbook(test.package);
    // The error may be read only when there is no value, so this must stop the test before the
    // message check.
    ASSERT_FALSE(workbook.has_value());
    EXPECT_TRUE(workbook.error().contains(QString::fromUtf8(test.messagePart))) << workbook.error().toStdString();
  }
}

// Each row reaches out to column XFD and so spans 16384 cells, 32768 for both. A cap of 20000 lets
// the first row through but not the two together, which shows that the cap counts the whole span
// and not just the two cells present; 40000 admits both.
TEST(XlsxWorkbook, CellSpanIsCapped) {
  // One far cell per row would make the grid huge without a cap.
  const QByteArray package = packageWithSheet(
      "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row><row r=\"2\"><c r=\"XFD2\"><v>1</v></c></row>");
  XlsxReadLimits limits;
  limits.maxCells = 20'000;
  const auto capped = readXlsxWorkbook(package, limits);
  ASSERT_FALSE(capped.has_value());
  EXPECT_TRUE(capped.error().contains(QStringLiteral("上限"))) << capped.error().toStdString();
  limits.maxCells = 40'000;
  EXPECT_TRUE(readXlsxWorkbook(package, limits).has_value());
}

// Passes a ZIP limit through the workbook limits. Even with no rows the fixed parts are larger
// than 64 bytes, so the read must fail with the message about the limit.
TEST(XlsxWorkbook, ZipLimitsApplyToWorkbooks) {
  XlsxReadLimits limits;
  limits.zip.maxEntryBytes = 64;
  const auto workbook = readXlsxWorkbook(packageWithSheet(QByteArray()), limits);
  ASSERT_FALSE(workbook.has_value());
  EXPECT_TRUE(workbook.error().contains(QStringLiteral("上限"))) << workbook.error().toStdString();
}

// A reader that calls itself once per element would need 200000 nested calls here.
TEST(XlsxWorkbook, DeeplyNestedXmlDoesNotExhaustTheStack) {
  // The nest is closed again before the real t element, so the reader must also find its way back
  // to the right depth to pick up the text after it.
  const QByteArray deep = QByteArray("<x>").repeated(200'000) + QByteArray("</x>").repeated(200'000);
  const auto workbook = readXlsxWorkbook(packageWithSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + deep +
                                                          "<t>深</t></is></c></row>"));
  ASSERT_TRUE(workbook.has_value()) << workbook.error().toStdString();
  EXPECT_EQ(workbook->sheets.front().cell(0, 0)->text, QStringLiteral("深"));
}

}  // namespace
