// The print-sheet geometry: papers and their labels, the automatic grid and its tie rule, the manual grid's
// limits and clamps, the strict fit, centring and feasibility, and the stored settings read back with their
// kinds and clamps.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "portrait_matting/data/id_photo_layout.h"

namespace {

IdPhotoSpec spec(qint64 width, qint64 height) {
  IdPhotoSpec made;
  made.id = QStringLiteral("s");
  made.widthPx = width;
  made.heightPx = height;
  return made;
}

// An unknown id silently yields the 6-inch paper, so a mistyped id here would test the wrong
// sheet. The first test therefore checks the returned id as well.
const IdPhotoPrintPaper& paper(const char* id) { return idPhotoPrintPaperById(QString::fromLatin1(id)); }

TEST(IdPhotoLayoutTest, PapersKnowTheirOrientedSizeAndLabel) {
  ASSERT_EQ(idPhotoPrintPapers().size(), 3u);
  struct Case {
    const char* id;
    QSizeF portrait;
    QString label;
  };
  // The portrait size puts the short side first, while the label puts the long side first, in
  // millimetres.
  for (const Case& row : {Case{"paper_6inch", QSizeF(1205, 1795), QStringLiteral("152×102mm")},
                          Case{"paper_5inch", QSizeF(1051, 1500), QStringLiteral("127×89mm")},
                          Case{"paper_a4", QSizeF(2479, 3508), QStringLiteral("297×210mm")}}) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(paper(row.id).id, QString::fromLatin1(row.id));
    EXPECT_EQ(paper(row.id).orientedSize(IdPhotoLayoutOrientation::portrait), row.portrait);
    EXPECT_EQ(paper(row.id).orientedSize(IdPhotoLayoutOrientation::landscape), row.portrait.transposed());
    EXPECT_EQ(paper(row.id).sizeLabel(), row.label);
  }
  // A copy, so the shared paper table stays unchanged for the other tests. The label shows a
  // decimal only where the side has one: 102 stays "102", 101.6 keeps its fraction.
  IdPhotoPrintPaper fractional = paper("paper_6inch");
  fractional.shortSideMm = 101.6;
  EXPECT_EQ(fractional.sizeLabel(), QStringLiteral("152×101.6mm"));
  // An empty id and an unknown one both fall back to the 6-inch paper.
  EXPECT_EQ(idPhotoPrintPaperById(QString()).id, QStringLiteral("paper_6inch"));
  EXPECT_EQ(idPhotoPrintPaperById(QStringLiteral("paper_9inch")).id, QStringLiteral("paper_6inch"));
  EXPECT_EQ(idPhotoLayoutOrientationText(IdPhotoLayoutOrientation::landscape),
            QStringLiteral("IdPhotoLayoutOrientation.landscape"));
}

// Each row gives the expected grid for a 295 × 413 photo with default gaps and margins. The used
// size is the block of tiles with its gaps, without the margins, and first is the top left corner
// of the centred block.
TEST(IdPhotoLayoutTest, TheAutomaticGridOfAOneInchPhoto) {
  struct Case {
    const char* name;
    const char* paperId;
    IdPhotoLayoutOrientation orientation;
    int cols;
    int rows;
    bool rotated;
    QSize used;
    QPointF first;
  };
  // Three upright columns take 3 × 295 + 2 × 30 = 945, so the first case starts at (1205 − 945) /
  // 2 = 130. Odd remainders lose their half: on the 5-inch sheet (1051 − 620) / 2 = 215.5 becomes
  // 215. There, turned tiles also reach 2 × 3 = 6, and the tie goes to upright.
  const Case cases[] = {
      {"6-inch portrait", "paper_6inch", IdPhotoLayoutOrientation::portrait, 3, 3, false, QSize(945, 1299),
       QPointF(130, 248)},
      {"6-inch landscape, the centring truncated", "paper_6inch", IdPhotoLayoutOrientation::landscape, 5, 2, false,
       QSize(1595, 856), QPointF(100, 174)},
      {"5-inch portrait: a tie keeps the tiles upright", "paper_5inch", IdPhotoLayoutOrientation::portrait, 2, 3,
       false, QSize(620, 1299), QPointF(215, 100)},
      {"A4 portrait: never more than 3 rows", "paper_a4", IdPhotoLayoutOrientation::portrait, 7, 3, false,
       QSize(2245, 1299), QPointF(117, 1104)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const IdPhotoLayoutSettings settings = IdPhotoLayoutSettings{}.copyWith({.orientation = row.orientation});
    const IdPhotoLayoutGeometry geometry = computeIdPhotoLayoutGeometry(paper(row.paperId), settings, spec(295, 413));
    EXPECT_EQ(geometry.cols, row.cols);
    EXPECT_EQ(geometry.rows, row.rows);
    EXPECT_EQ(geometry.photoRotated, row.rotated);
    EXPECT_EQ(QSize(geometry.usedWidthPx, geometry.usedHeightPx), row.used);
    // Asserted, because the lines below index into origins. They also need at least two columns
    // and two rows, which a new case must keep to.
    ASSERT_EQ(geometry.origins.size(), std::size_t(row.cols * row.rows));
    EXPECT_EQ(geometry.origins.front(), row.first);
    EXPECT_EQ(geometry.origins[1], row.first + QPointF(295 + 30, 0)) << "left to right within a row";
    EXPECT_EQ(geometry.origins[std::size_t(row.cols)], row.first + QPointF(0, 413 + 30)) << "then the next row";
    EXPECT_TRUE(geometry.isFeasible());
    // Starts from a deliberately wrong grid of one turned tile, so all three values have to be
    // replaced by the automatic result and none can pass by being left alone.
    const IdPhotoLayoutSettings shown = settings.copyWith({.cols = 1, .photoRotated = true, .rows = 1})
                                            .withAutoLayoutFor(spec(295, 413), paper(row.paperId));
    EXPECT_EQ(std::tuple(shown.cols, shown.rows, shown.photoRotated), std::tuple(row.cols, row.rows, row.rotated));
  }
}

TEST(IdPhotoLayoutTest, TurnedTilesWinOnlyWithStrictlyMore) {
  // 6-inch landscape with a photo taller than the sheet allows upright: only turned tiles fit.
  const IdPhotoLayoutJudgeResult judged = judgeIdPhotoLayout(1795, 1205, 600, 1200, 30, 30, 70, 50);
  EXPECT_EQ(judged, (IdPhotoLayoutJudgeResult{1, 1, true, 1200, 600}));
  // Margins of 600 on both sides of a 1000 sheet leave less than no room. The result is a 0 × 0
  // grid, not turned, and not a negative count.
  const IdPhotoLayoutJudgeResult none = judgeIdPhotoLayout(1000, 1000, 295, 413, 30, 30, 600, 600);
  EXPECT_EQ(none, (IdPhotoLayoutJudgeResult{0, 0, false, 295, 413})) << "no tile: the tile itself as the block";
}

TEST(IdPhotoLayoutTest, ManualGridsAreLimitedByWhatFitsStrictly) {
  // Seven rows take 7 × 413 + 6 × 30 = 3071, while eight would take 3514 and pass the sheet's
  // 3508. Unlike the automatic grid, the manual one is not held to three rows.
  EXPECT_EQ(idPhotoLayoutGridLimits(2479, 3508, 295, 413, 30, 30, 70, 50, false), (IdPhotoLayoutGridLimits{7, 7}));
  // 3 × 345 + 2 × 15 = 1065 exactly fills the room and does not fit.
  EXPECT_EQ(idPhotoLayoutGridLimits(1065, 1000, 345, 100, 15, 15, 0, 0, false).maxCols, 2);
  // Far more than 20 tiles of 10 pixels would fit here, so this shows the upper cap of 20 each
  // way.
  EXPECT_EQ(idPhotoLayoutGridLimits(1000, 1000, 10, 10, 1, 1, 0, 0, false), (IdPhotoLayoutGridLimits{20, 20}));
  // A turned 100 × 400 photo is 400 wide: four columns take 1690 of 2000 and five would need 2120.
  // Fifteen rows of 100 take 1920 and a sixteenth would need 2050.
  EXPECT_EQ(idPhotoLayoutGridLimits(2000, 2000, 100, 400, 30, 30, 0, 0, true), (IdPhotoLayoutGridLimits{4, 15}))
      << "turned: the photo's height runs along the row";

  struct Case {
    int cols;
    int rows;
    int expectedCols;
    int expectedRows;
  };
  const IdPhotoLayoutSettings manual = IdPhotoLayoutSettings{}.copyWith(
      {.autoLayout = false, .orientation = IdPhotoLayoutOrientation::landscape});
  // The 6-inch landscape sheet holds at most 5 × 2 of these tiles. Requests are clamped per
  // direction: 12 columns become 5, 9 rows become 2, and zero is raised to 1.
  for (const Case& row : {Case{12, 2, 5, 2}, Case{0, 0, 1, 1}, Case{3, 9, 3, 2}}) {
    SCOPED_TRACE(row.cols);
    const IdPhotoLayoutGeometry geometry = computeIdPhotoLayoutGeometry(
        paper("paper_6inch"), manual.copyWith({.cols = row.cols, .rows = row.rows}), spec(295, 413));
    EXPECT_EQ(std::pair(geometry.cols, geometry.rows), std::pair(row.expectedCols, row.expectedRows));
    EXPECT_TRUE(geometry.isFeasible());
  }
  // The automatic grid stops at 7 × 3 on this sheet; asking for 7 × 7 by hand gives all 49 tiles.
  const IdPhotoLayoutGeometry a4 = computeIdPhotoLayoutGeometry(
      paper("paper_a4"), IdPhotoLayoutSettings{}.copyWith({.autoLayout = false, .cols = 7, .rows = 7}), spec(295, 413));
  EXPECT_EQ(a4.origins.size(), 49u);
  EXPECT_TRUE(a4.isFeasible());
}

TEST(IdPhotoLayoutTest, MarginsPastHalfTheSheetLeaveNoFeasibleGrid) {
  // Twice 950 is more than the height of 1795 and twice 700 more than the width of 1205, so the
  // margins leave no room in either direction.
  const IdPhotoLayoutSettings wide = IdPhotoLayoutSettings{}.copyWith({.sidesIntervalH = 950, .sidesIntervalW = 700});
  const IdPhotoLayoutGeometry automatic = computeIdPhotoLayoutGeometry(paper("paper_6inch"), wide, spec(295, 413));
  // The product is compared because one zero count is enough for an empty grid.
  EXPECT_EQ(automatic.cols * automatic.rows, 0);
  EXPECT_TRUE(automatic.origins.empty());
  EXPECT_FALSE(automatic.isFeasible());

  // A manual grid keeps at least one tile even when the margins leave no room. It is centred on
  // the whole sheet, at (455, 691), and feasibility is judged by the sheet's edges, not by the
  // margins.
  const IdPhotoLayoutGeometry manual =
      computeIdPhotoLayoutGeometry(paper("paper_6inch"), wide.copyWith({.autoLayout = false}), spec(295, 413));
  ASSERT_EQ(manual.origins.size(), 1u);
  EXPECT_EQ(manual.origins.front(), QPointF((1205 - 295) / 2, (1795 - 413) / 2)) << "one centred tile";
  EXPECT_TRUE(manual.isFeasible()) << "the tile itself is on the sheet";

  // 1300 is wider than the sheet's 1205. Turned, the tile would fit, but a manual grid keeps the
  // rotation it was given.
  const IdPhotoLayoutGeometry tooLarge = computeIdPhotoLayoutGeometry(
      paper("paper_6inch"), wide.copyWith({.autoLayout = false}), spec(1300, 413));
  EXPECT_FALSE(tooLarge.isFeasible()) << "a tile wider than the sheet leaves it";
}

TEST(IdPhotoLayoutTest, DistancesAreRoundedHalfAwayFromZero) {
  // Both gaps come out as 30: 30.4 goes down and 29.5 goes up. Cutting off the fraction would make
  // the horizontal gap 29 and the used width 943 instead of 945.
  const IdPhotoLayoutGeometry geometry = computeIdPhotoLayoutGeometry(
      paper("paper_6inch"), IdPhotoLayoutSettings{}.copyWith({.photoIntervalH = 30.4, .photoIntervalW = 29.5}),
      spec(295, 413));
  EXPECT_EQ(geometry.usedWidthPx, 3 * 295 + 2 * 30);
  EXPECT_EQ(geometry.usedHeightPx, 3 * 413 + 2 * 30);
}

TEST(IdPhotoLayoutTest, StoredSettingsReadBackWithTheirKindsAndClamps) {
  const IdPhotoLayoutSettings defaults;
  // No stored map and an empty one both mean the defaults, so a missing key is not an error.
  EXPECT_EQ(IdPhotoLayoutSettings::fromPersistMap(std::nullopt), defaults);
  EXPECT_EQ(IdPhotoLayoutSettings::fromPersistMap(QJsonObject{}), defaults);

  // A value lost in writing or reading would come back as its default, so the comparison below
  // catches it wherever the value here differs from that default.
  const IdPhotoLayoutSettings changed = defaults.copyWith({.autoLayout = false, .cols = 4, .cropLines = false,
                                                           .orientation = IdPhotoLayoutOrientation::landscape,
                                                           .paperId = QStringLiteral("paper_a4"),
                                                           .photoIntervalH = 12.5, .photoIntervalW = 40,
                                                           .photoRotated = true, .rows = 3, .sidesIntervalH = 0,
                                                           .sidesIntervalW = 200});
  const QJsonObject stored = changed.toPersistMap();
  // The orientation is stored as a number, with landscape as 1, so reordering the enum would
  // change the meaning of settings already saved.
  EXPECT_EQ(stored.value(QStringLiteral("orientation")).toInt(), 1);
  // Through the store's own text form.
  const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(stored).toJson()).object();
  EXPECT_EQ(IdPhotoLayoutSettings::fromPersistMap(reread), changed);

  // Each row checks only the fields it is about, through a predicate, and leaves the rest to the
  // defaults.
  struct Case {
    const char* name;
    QJsonObject map;
    std::function<bool(const IdPhotoLayoutSettings&)> holds;
  };
  // Counts are read leniently and then clamped: text "4" is 4, 1.5 rounds to 2, and 12 × 7 becomes
  // 8 × 3. Unreadable text falls back to the default, 5 columns or a gap of 30. Distances accept
  // padded text such as " 900.5 " and keep their size. A flag must be a real boolean: 0 does not
  // mean false but leaves the default, true.
  const Case cases[] = {
      {"a too large manual grid", QJsonObject{{"cols", 12}, {"rows", 7}},
       [](const IdPhotoLayoutSettings& s) { return s.cols == 8 && s.rows == 3; }},
      {"counts below one", QJsonObject{{"cols", -2}, {"rows", 0}, {"orientation", 5}},
       [](const IdPhotoLayoutSettings& s) { return s.cols == 1 && s.rows == 1 && s.orientation == IdPhotoLayoutOrientation::landscape; }},
      {"a count as text", QJsonObject{{"cols", "4"}}, [](const IdPhotoLayoutSettings& s) { return s.cols == 4; }},
      {"a count as a fraction", QJsonObject{{"rows", 1.5}}, [](const IdPhotoLayoutSettings& s) { return s.rows == 2; }},
      {"unreadable text", QJsonObject{{"cols", "many"}, {"photoIntervalW", "wide"}},
       [](const IdPhotoLayoutSettings& s) { return s.cols == 5 && s.photoIntervalW == 30.0; }},
      {"a distance stored whole", QJsonObject{{"photoIntervalW", 40}},
       [](const IdPhotoLayoutSettings& s) { return s.photoIntervalW == 40.0; }},
      {"a distance as text, not clamped", QJsonObject{{"sidesIntervalH", " 900.5 "}},
       [](const IdPhotoLayoutSettings& s) { return s.sidesIntervalH == 900.5; }},
      {"a flag of another kind", QJsonObject{{"autoLayout", 0}, {"cropLines", "no"}},
       [](const IdPhotoLayoutSettings& s) { return s.autoLayout && s.cropLines; }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(row.holds(IdPhotoLayoutSettings::fromPersistMap(row.map)));
  }
}

TEST(IdPhotoLayoutTest, AnUnknownPaperIdIsKeptAndLaidOutOnTheSixInchPaper) {
  const IdPhotoLayoutSettings settings =
      IdPhotoLayoutSettings::fromPersistMap(QJsonObject{{"paperId", "paper_gone"}});
  // Reading does not replace the id; the fallback happens only when the paper is looked up, so
  // saving these settings again would not lose the stored choice.
  EXPECT_EQ(settings.paperId, QStringLiteral("paper_gone"));
  const IdPhotoLayoutGeometry geometry =
      computeIdPhotoLayoutGeometry(idPhotoPrintPaperById(settings.paperId), settings, spec(295, 413));
  EXPECT_EQ(std::pair(geometry.sheetWidthPx, geometry.sheetHeightPx), std::pair(1205, 1795));
  // Nine tiles are the automatic 3 × 3 grid of the 6-inch portrait sheet.
  EXPECT_EQ(geometry.origins.size(), 9u);
}

}  // namespace
