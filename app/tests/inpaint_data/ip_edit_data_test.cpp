// The stroke file's record: what each file text reads as (defaults, integers for numbers, refusals of wrong
// types), the text written with its key order, and the rescaling between displays of other pixel ratios.
#include <gtest/gtest.h>

#include "inpaint/data/ip_edit_data.h"

namespace {

// Exercises IpImageEditData through its three conversions: fromJsonText, toJsonText and
// inUnitsOfRatio. The table test sends each text through the parser and checks either a few counts
// or that a refusal carries a message. The tests after it compare whole records with ==, so fields
// the table does not look at are covered there. No files are involved: texts and records live in
// memory, and no test depends on another.
struct ReadCase {
  const char* what;
  const char* text;
  bool valid;
  // The expectations from here on are read only for valid rows, since the loop moves on after a
  // refusal. Their defaults are what an empty object must give, so a row states only what differs.
  std::size_t strokes = 0;
  int confirmed = 0;
  bool hasEdits = false;
};

TEST(IpEditDataText, FileTextsReadAsTheirRecordOrNone) {
  const ReadCase cases[] = {
      {"an empty object", "{}", true},
      {"null values take defaults", R"({"strokes":null,"confirmedStrokeCount":null,"hasEdits":null})", true},
      {"a full file", R"({"v":1,"strokes":[{"points":[[1,2]],"brushRadius":3,"isErase":true}],)"
                      R"("confirmedStrokeCount":1,"hasEdits":true})", true, 1, 1, true},
      {"an unknown version and unknown keys", R"({"v":7,"later":[1],"strokes":[{"points":[[1.5,2,9]]}]})", true, 1},
      {"a stroke without points", R"({"strokes":[{}]})", true, 1},
      {"a decimal count", R"({"confirmedStrokeCount":2.0})", false},
      {"isErase as text", R"({"strokes":[{"points":[[1,2]],"isErase":"true"}]})", false},
      {"hasEdits as a number", R"({"hasEdits":1})", false},
      {"strokes as an object", R"({"strokes":{}})", false},
      {"a stroke that is a number", R"({"strokes":[3]})", false},
      {"a point with one number", R"({"strokes":[{"points":[[1]]}]})", false},
      {"a point of text", R"({"strokes":[{"points":[["1","2"]]}]})", false},
      {"a radius of text", R"({"strokes":[{"points":[[1,2]],"brushRadius":"3"}]})", false},
      {"a ratio of zero", R"({"pixelRatio":0})", false},
      {"an array", "[]", false},
      {"not JSON", "strokes: none", false},
      {"cut short", R"({"strokes":[)", false},
  };
  for (const ReadCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    const auto read = IpImageEditData::fromJsonText(QByteArray(entry.text));
    // Stops the whole table at the first row with the wrong outcome, because the checks below
    // dereference the result. When a valid row is refused, the parser's message is printed.
    ASSERT_EQ(read.has_value(), entry.valid) << (read ? "" : read.error().toStdString());
    if (!read) {
      // Only the presence of a message is required, not its wording.
      EXPECT_FALSE(read.error().isEmpty());
      continue;
    }
    // Compares the number of strokes, not their content. The row with the point [1.5,2,9] thus
    // shows only that a third number does not refuse the file.
    EXPECT_EQ(read->strokes.size(), entry.strokes);
    EXPECT_EQ(read->confirmedStrokeCount, entry.confirmed);
    EXPECT_EQ(read->hasEdits, entry.hasEdits);
  }
}

TEST(IpEditDataText, TheMinimalStrokeReadsAsOnePaintStrokeWithTheDefaultRadius) {
  const auto read = IpImageEditData::fromJsonText(R"({"strokes":[{"points":[[10,20]]}]})");
  ASSERT_TRUE(read.has_value());
  const IpImageEditData expected{
      .strokes = {{.points = {QPointF(10.0, 20.0)}, .brushRadius = 0.15, .isErase = false}},
      .confirmedStrokeCount = 0,
      .hasEdits = false,
      .pixelRatio = std::nullopt,
  };
  // Whole-record equality also pins what the text leaves out: a missing ratio stays nullopt and is
  // not filled in as 1.
  EXPECT_EQ(*read, expected);
}

TEST(IpEditDataText, WrittenTextKeepsItsKeyOrderAndReadsBack) {
  const IpImageEditData data{
      .strokes = {{.points = {QPointF(1.5, 2), QPointF(3, 4.25)}, .brushRadius = 12.5, .isErase = false},
                  {.points = {QPointF(0, 0)}, .brushRadius = 4, .isErase = true}},
      .confirmedStrokeCount = 1,
      .hasEdits = true,
      .pixelRatio = 2.0,
  };
  const QByteArray text = data.toJsonText();
  // Whole doubles keep a decimal (2 is written as 2.0) while integer fields such as v stay bare.
  // The second stroke lies between the two checked ends and is covered by the read-back below.
  EXPECT_TRUE(text.startsWith(R"({"v":1,"strokes":[{"points":[[1.5,2.0],[3.0,4.25]],"brushRadius":12.5,"isErase":false})"))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(R"(,"confirmedStrokeCount":1,"hasEdits":true,"pixelRatio":2.0})")) << text.toStdString();
  EXPECT_FALSE(text.contains(' '));
  EXPECT_EQ(IpImageEditData::fromJsonText(text).value(), data);
  // A record without a ratio leaves the key out altogether and does not write it as null.
  EXPECT_FALSE(IpImageEditData{}.toJsonText().contains("pixelRatio"));
}

TEST(IpEditDataRatio, StrokesKeepTheirPhotoPixelsOnAnotherDisplay) {
  const IpImageEditData atTwo{
      .strokes = {{.points = {QPointF(10, 20), QPointF(99.5, 0)}, .brushRadius = 6, .isErase = false}},
      .confirmedStrokeCount = 1,
      .hasEdits = true,
      .pixelRatio = 2.0,
  };
  // The factor is old ratio over new: 2.0 / 1.0 = 2, so the point (10, 20) becomes (20, 40) and
  // the radius 6 becomes 12.
  const IpImageEditData atOne = atTwo.inUnitsOfRatio(1.0);
  ASSERT_EQ(atOne.strokes.size(), 1u);
  // The engine gets units × ratio: the same pixels on both displays.
  for (std::size_t i = 0; i < atTwo.strokes[0].points.size(); ++i) {
    EXPECT_EQ(atOne.strokes[0].points[i] * 1.0, atTwo.strokes[0].points[i] * 2.0);
  }
  EXPECT_EQ(atOne.strokes[0].brushRadius * 1.0, atTwo.strokes[0].brushRadius * 2.0);
  EXPECT_EQ(atOne.pixelRatio, 1.0);
  EXPECT_EQ(atOne.confirmedStrokeCount, 1);
  // Exact equality holds after the way back because scaling by 2 and by a half loses no bits in
  // these doubles.
  EXPECT_EQ(atOne.inUnitsOfRatio(2.0), atTwo);

  // With no ratio there is nothing to convert from, so 10 stays 10, yet the result is stamped with
  // the ratio asked for.
  IpImageEditData older = atTwo;
  older.pixelRatio.reset();
  const IpImageEditData opened = older.inUnitsOfRatio(1.0);
  EXPECT_EQ(opened.strokes, older.strokes) << "a file without a ratio keeps its numbers";
  EXPECT_EQ(opened.pixelRatio, 1.0);
}

}  // namespace
