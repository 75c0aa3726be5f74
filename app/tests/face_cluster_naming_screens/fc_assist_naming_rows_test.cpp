// The reading rules of filled assist-naming workbooks on sheets built in memory.
#include <gtest/gtest.h>

#include "face_cluster/page/component/fc_assist_naming_rows.h"

namespace {

// Feeds hand-built cells to the reading steps in the order an import needs them: id texts to
// integers, the first row to column positions, and the rows below it to naming instructions or
// plain row names. text and number both keep the value as a string, so a number cell arrives as
// "12.0" and has to be parsed like typed text. They return optionals so that they can stand beside
// std::nullopt, the missing cell, in one row.
std::optional<XlsxCell> text(const char* value) { return XlsxCell{XlsxCellKind::Text, QString::fromUtf8(value)}; }
std::optional<XlsxCell> number(const char* value) { return XlsxCell{XlsxCellKind::Number, QString::fromUtf8(value)}; }

XlsxSheet sheetOf(std::vector<XlsxRow> rows) { return XlsxSheet{QStringLiteral("Sheet1"), std::move(rows)}; }

TEST(FcAssistNamingRows, IdTextsReadAsIntegersOrCutDecimals) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // Fractions are cut towards zero, so "12.9" gives 12 and "-3.5" gives -3, not -4. "1e30" is a
  // valid number but far above the int64 limit of about 9.2e18, so it yields no id. Trailing
  // letters spoil the whole text.
  const Case cases[] = {
      {"12", 12}, {"12.0", 12}, {" 12 ", 12}, {"12.9", 12}, {"-3.5", -3}, {"1e3", 1000},
      {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e30", std::nullopt},
  };
  for (const Case& test : cases) EXPECT_EQ(fcAssistNamingId(QString::fromUtf8(test.text)), test.expected) << test.text;
}

TEST(FcAssistNamingRows, ColumnsAreFoundByTrimmedHeadersOfTheFirstRowOnly) {
  // The name header appears twice, at index 0 and at index 4. Positions count from 0.
  const XlsxSheet found = sheetOf({{text(" 姓名 "), text("头像"), text("人物ID"), text("项目ID "), text("姓名")}});
  const std::optional<FcAssistNamingColumns> columns = fcAssistNamingColumns(found);
  ASSERT_TRUE(columns.has_value());
  EXPECT_EQ(columns->projectId, 3U);
  EXPECT_EQ(columns->personId, 2U);
  EXPECT_EQ(columns->name, 0U) << "the first matching cell wins";

  // All headers are there, but one row too low: the search does not go on past the first row.
  const XlsxSheet secondRow = sheetOf({{text("说明")}, {text("项目ID"), text("人物ID"), text("姓名")}});
  EXPECT_FALSE(fcAssistNamingColumns(secondRow).has_value());
  const XlsxSheet withoutName = sheetOf({{text("项目ID"), text("人物ID"), text("头像")}});
  EXPECT_FALSE(fcAssistNamingColumns(withoutName).has_value());
}

TEST(FcAssistNamingRows, RowsWithoutBothIdsAndANameAreSkipped) {
  const XlsxSheet sheet = sheetOf({
      {text("项目ID"), text("人物ID"), text("头像"), text("姓名")},
      {number("7"), number("12.0"), std::nullopt, text(" 张三 ")},  // row 2: named
      {text("7"), text("13"), std::nullopt},                         // row 3: shorter than the name column
      {text("7"), std::nullopt, std::nullopt, text("无人物")},        // row 4: no person id
      {text("7"), text(""), std::nullopt, text("空编号")},            // row 5: empty id
      {text("7"), text("x"), std::nullopt, text("坏编号")},           // row 6: unreadable id
      {text("8"), text("14"), std::nullopt, text("   ")},            // row 7: blank name
      {},                                                            // row 8: empty row
      {text("9"), text("15"), std::nullopt, text("李四")},            // row 9: another project, still read
  });
  const FcAssistNamingColumns columns{0, 1, 3};
  // Of the eight rows below the header only rows 2 and 9 give an instruction. Row 9 belongs to
  // another project and is still returned, since comparing projects is left to the caller.
  EXPECT_EQ(fcAssistNamingInstructions(sheet, columns),
            (std::vector<FcAssistNamingInstruction>{{7, 12, QStringLiteral("张三")}, {9, 15, QStringLiteral("李四")}}));
  // The avatar fallback looks at the names only.
  EXPECT_EQ(fcAssistNamingRowNames(sheet, columns.name),
            (std::vector<FcAssistNamingRowName>{{2, QStringLiteral("张三")},
                                                {4, QStringLiteral("无人物")},
                                                {5, QStringLiteral("空编号")},
                                                {6, QStringLiteral("坏编号")},
                                                {9, QStringLiteral("李四")}}));
}

}  // namespace
