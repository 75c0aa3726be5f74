// The roster grid's photos: filter, name search, seat order, filter labels and seat badges.
#include <gtest/gtest.h>

#include "group_photo_roster/service/gpr_roster_id_list.h"

namespace gpr_roster_id_list_test {
namespace {

GprGroupFace face(std::int64_t id, double x, std::optional<std::int64_t> row, std::optional<std::int64_t> idImage) {
  GprGroupFace made;
  made.id = id;
  made.x = x;
  made.y = 100;
  made.width = 40;
  made.height = 40;
  made.gridRow = row;
  made.idImageId = idImage;
  return made;
}

GprIdImage person(std::int64_t id, const QString& name) {
  GprIdImage made;
  made.id = id;
  made.displayName = name;
  return made;
}

std::vector<std::int64_t> ids(const std::vector<GprIdImage>& images) {
  std::vector<std::int64_t> out;
  for (const GprIdImage& image : images) out.push_back(image.id);
  return out;
}

// Row 1: faces 10 (x 300, bound to 1) and 11 (x 100, bound to 2). Row 2: face 12 (x 50, bound to 3).
// Face 13 has no row and is bound to 4; photos 5 and 6 are bound to nobody.
const std::vector<GprGroupFace> kFaces = {face(10, 300, 1, 1), face(11, 100, 1, 2), face(12, 50, 2, 3),
                                          face(13, 500, std::nullopt, 4)};
const std::vector<GprIdImage> kPeople = {person(6, QStringLiteral("Zhou Li")), person(4, QStringLiteral("李雷")),
                                         person(5, QStringLiteral("韩梅梅")), person(3, QStringLiteral("Anna")),
                                         person(1, QStringLiteral("王小明")), person(2, QStringLiteral("ANNE"))};

TEST(GprRosterIdListTest, SeatKeysAndBadgesComeFromTheFirstSeatedBoundFace) {
  struct Case {
    std::int64_t idImage;
    std::optional<GprRosterSeatKey> seat;
    std::optional<QString> badge;
  };
  const std::vector<Case> cases = {
      {1, GprRosterSeatKey{1, 2}, QStringLiteral("1-2")},
      {2, GprRosterSeatKey{1, 1}, QStringLiteral("1-1")},
      {3, GprRosterSeatKey{2, 1}, QStringLiteral("2-1")},
      {4, std::nullopt, std::nullopt},  // bound, but its face has no row
      {5, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idImage);
    EXPECT_EQ(gprRosterIdSeatKey(kFaces, c.idImage), c.seat);
    EXPECT_EQ(gprRosterIdSeatBadgeText(kFaces, c.idImage), c.badge);
  }
  // A face without a row is skipped for a later seated one bound to the same photo.
  const std::vector<GprGroupFace> twice = {face(20, 10, std::nullopt, 7), face(21, 90, 3, 7), face(22, 40, 3, 8)};
  EXPECT_EQ(gprRosterIdSeatKey(twice, 7), (GprRosterSeatKey{3, 2}));
}

TEST(GprRosterIdListTest, TheGridFiltersSearchesAndSortsBySeatThenId) {
  struct Case {
    const char* what;
    std::vector<GprGroupFace> faces;
    GprRosterFilterMode mode;
    QString query;
    std::vector<std::int64_t> shown;
  };
  const std::vector<Case> cases = {
      {"all, seated row by row then the rest by id", kFaces, GprRosterFilterMode::all, {}, {2, 1, 3, 4, 5, 6}},
      {"unmatched", kFaces, GprRosterFilterMode::unmatched, {}, {5, 6}},
      {"unmatched without group faces", {}, GprRosterFilterMode::unmatched, {}, {}},
      {"all without group faces goes by id", {}, GprRosterFilterMode::all, {}, {1, 2, 3, 4, 5, 6}},
      {"a lower-case keyword finds capitalised names", kFaces, GprRosterFilterMode::all, QStringLiteral("ann"), {2, 3}},
      {"the keyword is trimmed", kFaces, GprRosterFilterMode::all, QStringLiteral("  zhou "), {6}},
      {"Chinese is a plain substring", kFaces, GprRosterFilterMode::all, QStringLiteral("梅"), {5}},
      {"search within the unmatched", kFaces, GprRosterFilterMode::unmatched, QStringLiteral("李"), {}},
      {"nobody matches", kFaces, GprRosterFilterMode::all, QStringLiteral("赵"), {}},
      {"a blank query keeps everyone", kFaces, GprRosterFilterMode::unmatched, QStringLiteral("   "), {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ids(gprFilteredIdImages(c.faces, kPeople, c.mode, c.query)), c.shown);
  }
}

TEST(GprRosterIdListTest, FilterLabelsCountIgnoringTheSearch) {
  EXPECT_EQ(gprRosterFilterLabel(GprRosterFilterMode::all, kFaces, kPeople), QStringLiteral("全部 (6)"));
  EXPECT_EQ(gprRosterFilterLabel(GprRosterFilterMode::unmatched, kFaces, kPeople), QStringLiteral("未匹配 (2)"));
  EXPECT_EQ(gprRosterFilterLabel(GprRosterFilterMode::unmatched, {}, kPeople), QStringLiteral("未匹配 (0)"));
  EXPECT_EQ(gprUnmatchedIdCount({}, kPeople), 0);
}

TEST(GprRosterIdListTest, TheRenameDialogsSeatLabelLooksOnlyAtTheFirstBoundFace) {
  EXPECT_EQ(gprGridLabelForIdImage(kFaces, 1), QStringLiteral("第一排、第二个"));
  EXPECT_EQ(gprGridLabelForIdImage(kFaces, 3), QStringLiteral("第二排、第一个"));
  EXPECT_EQ(gprGridLabelForIdImage(kFaces, 5), std::nullopt) << "bound to no face";
  // The first bound face has no seat; the seated one after it is not looked at, unlike the grid's seat key.
  const std::vector<GprGroupFace> twice = {face(20, 10, std::nullopt, 7), face(21, 90, 3, 7)};
  EXPECT_EQ(gprGridLabelForIdImage(twice, 7), std::nullopt);
  EXPECT_TRUE(gprRosterIdSeatKey(twice, 7).has_value());
}

}  // namespace
}  // namespace gpr_roster_id_list_test
