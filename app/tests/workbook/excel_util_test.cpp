/*
 * Feeds small hand-made packages to ExcelUtil::fixExcelFormat and reads the result back with
 * readZipArchive. The packages hold just enough parts for the repair to run, with a styles part
 * put together by stylesWith. The tests cover three outcomes: redefined built-in formats are taken
 * out, a workbook without them keeps its content and part order, and unusable input gives an error
 * text.
 */
#include <gtest/gtest.h>

#include "utils/excel_util.h"
#include "utils/zip_archive.h"
#include "workbook_test_support.h"

namespace {

const QString kStyles = QStringLiteral("xl/styles.xml");

// Both arguments are pasted in as they are, so they must bring their own indentation and line
// ends. The comparison is byte for byte, which makes this white space part of the expected result.
// The cellXfs count is fixed text and does not follow the number of xf elements passed in.
QByteArray stylesWith(const QByteArray& numFmts, const QByteArray& cellXfs) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet>\n" + numFmts + "  <cellXfs count=\"2\">\n" +
         cellXfs + "  </cellXfs>\n</styleSheet>\n";
}

struct RepairCase {
  const char* label;
  QByteArray styles;
  QByteArray expected;
};

// The repair drops numFmt elements with ids such as 14 or 22, lowers the count, and points the xf
// elements that used those ids to format 0. Ids 165 and 166 stay. When no element is left the
// numFmts element goes too, but its indent and line end remain, hence the "  \n" in the second
// case. In the third case 166 comes first on its line, so the line stays and the 14 behind it
// becomes 0.
TEST(ExcelUtilFixExcelFormat, RewritesRedefinedBuiltInFormats) {
  const QByteArray xfs14 = "    <xf numFmtId=\"14\" fontId=\"0\"/>\n    <xf numFmtId=\"165\" fontId=\"0\"/>\n";
  const RepairCase cases[] = {
      {"built-in 14 and custom 165, one per line",
       stylesWith("  <numFmts count=\"2\">\n    <numFmt numFmtId=\"14\" formatCode=\"yyyy/m/d\"/>\n"
                  "    <numFmt numFmtId=\"165\" formatCode=\"0.000\"/>\n  </numFmts>\n",
                  xfs14),
       stylesWith("  <numFmts count=\"1\">\n    <numFmt numFmtId=\"165\" formatCode=\"0.000\"/>\n  </numFmts>\n",
                  "    <xf numFmtId=\"0\" fontId=\"0\"/>\n    <xf numFmtId=\"165\" fontId=\"0\"/>\n")},
      {"only built-in ids: the whole list goes",
       stylesWith("  <numFmts count=\"2\">\n    <numFmt numFmtId=\"14\" formatCode=\"d\"/>\n"
                  "    <numFmt numFmtId=\"22\" formatCode=\"d h\"/>\n  </numFmts>\n",
                  "    <xf numFmtId=\"22\" fontId=\"0\"/>\n    <xf numFmtId=\"14\" fontId=\"1\"/>\n"),
       stylesWith("  \n", "    <xf numFmtId=\"0\" fontId=\"0\"/>\n    <xf numFmtId=\"0\" fontId=\"1\"/>\n")},
      {"a list on one line stays or goes by its first element",
       stylesWith("  <numFmts count=\"2\">\n<numFmt numFmtId=\"166\" formatCode=\"a\"/><numFmt numFmtId=\"14\" formatCode=\"b\"/>\n"
                  "  </numFmts>\n",
                  "    <xf numFmtId=\"14\" fontId=\"0\"/>\n    <xf numFmtId=\"166\" fontId=\"0\"/>\n"),
       stylesWith("  <numFmts count=\"1\">\n<numFmt numFmtId=\"166\" formatCode=\"a\"/><numFmt numFmtId=\"0\" formatCode=\"b\"/>\n"
                  "  </numFmts>\n",
                  "    <xf numFmtId=\"0\" fontId=\"0\"/>\n    <xf numFmtId=\"166\" fontId=\"0\"/>\n")},
  };
  for (const RepairCase& test : cases) {
    SCOPED_TRACE(test.label);
    // Styles stand in the middle here, so finding them last below shows that the part was written
    // anew at the end.
    const QByteArray original = packageOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                           {kStyles, test.styles},
                                           {QStringLiteral("xl/workbook.xml"), "<workbook/>"}});
    const auto repaired = ExcelUtil::fixExcelFormat(original);
    ASSERT_TRUE(repaired.has_value()) << repaired.error().toStdString();
    const auto entries = readZipArchive(*repaired);
    ASSERT_TRUE(entries.has_value());
    // Still three entries: the old styles part is replaced and does not remain as a duplicate
    // name.
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ(entries->back().name, kStyles);  // the new styles part is the archive's last
    EXPECT_EQ(entries->back().bytes.toStdString(), test.expected.toStdString());
    EXPECT_EQ(partOf(*repaired, QStringLiteral("xl/workbook.xml")), QByteArrayLiteral("<workbook/>"));
  }
}

// An xf that uses format 14 is no reason for a repair; only a numFmt that redefines it is. The xf
// here therefore keeps its 14, and the styles part keeps its second place in the archive.
TEST(ExcelUtilFixExcelFormat, WorkbookWithoutRedefinitionsKeepsItsContent) {
  const QByteArray styles = stylesWith("  <numFmts count=\"1\">\n    <numFmt numFmtId=\"170\" formatCode=\"0\"/>\n  </numFmts>\n",
                                       "    <xf numFmtId=\"14\" fontId=\"0\"/>\n");
  const std::vector<std::pair<QString, QByteArray>> parts{
      {QStringLiteral("[Content_Types].xml"), "<Types/>"}, {kStyles, styles}, {QStringLiteral("xl/a.xml"), "<a/>"}};
  const auto repaired = ExcelUtil::fixExcelFormat(packageOf(parts));
  ASSERT_TRUE(repaired.has_value()) << repaired.error().toStdString();
  const auto entries = readZipArchive(*repaired);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ((*entries)[i].name, parts[i].first);
    EXPECT_EQ((*entries)[i].bytes, parts[i].second);
  }
}

// The three inputs fail at different stages: a package without styles, bytes that are no archive,
// and styles with broken text. In the last, C3 opens a two-byte UTF-8 sequence, but 28 is not a
// valid second byte.
TEST(ExcelUtilFixExcelFormat, FailsWithClearMessages) {
  const std::pair<QByteArray, const char*> cases[] = {
      {packageOf({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}}), "找不到styles.xml"},
      {QByteArrayLiteral("not a zip"), "ZIP"},
      {packageOf({{kStyles, QByteArray("<styleSheet>\xC3\x28</styleSheet>")}}), "UTF-8"},
  };
  for (const auto& [bytes, message] : cases) {
    const auto repaired = ExcelUtil::fixExcelFormat(bytes);
    ASSERT_FALSE(repaired.has_value());
    // Only a fragment of the message is compared, so the wording around it may change.
    EXPECT_TRUE(repaired.error().contains(QString::fromUtf8(message))) << repaired.error().toStdString();
  }
}

}  // namespace
