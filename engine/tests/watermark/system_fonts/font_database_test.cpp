// Choosing the face for a query, and the list of family names.
#include "watermark/system_fonts/font_database.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Builds font databases in memory and checks which face a query picks. The face helper fills in
// the fields that matching looks at, and the path serves as a label, so no font file has to exist.
// The chosen helper turns the face found into that label, and the tables compare plain strings.
FontFace face(std::vector<std::string> families, uint16_t weight, std::string path,
              FontStyle style = FontStyle::normal, uint16_t width = kNormalFontWidth) {
  FontFace f;
  f.families = std::move(families);
  f.weight = weight;
  f.style = style;
  f.width = width;
  f.path = std::move(path);
  return f;
}

// The path of the chosen face, or "" when none.
std::string chosen(const FontDatabase& database, const FontQuery& query) {
  const FontFace* match = database.best_match(query);
  return match == nullptr ? "" : match->path;
}

TEST(FontDatabaseBestMatch, PicksTheNearestWeightInFontMatchingOrder) {
  const FontDatabase database({
      face({"Test Sans"}, 100, "thin"),
      face({"Test Sans"}, 300, "light"),
      face({"Test Sans"}, 400, "regular"),
      face({"Test Sans"}, 700, "bold"),
      face({"Test Sans"}, 900, "black"),
      face({"Test Sans"}, 500, "condensed medium", FontStyle::normal, 75),
      face({"Test Sans"}, 500, "italic medium", FontStyle::italic),
  });
  // The two 500 faces lose on width and style before weight counts, so 500 falls back to 400.
  // Above 500 heavier faces are tried first (600 gives 700, 800 gives 900), and below 400 lighter
  // ones (200 gives 100).
  const struct {
    uint16_t weight;
    std::string expected;
  } cases[] = {
      {400, "regular"}, {500, "regular"}, {600, "bold"},  {700, "bold"},
      {800, "black"},   {200, "thin"},    {100, "thin"},  {300, "light"},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen(database, {"Test Sans", c.weight}), c.expected) << c.weight;
}

TEST(FontDatabaseBestMatch, PrefersNormalWidthThenUprightStyle) {
  // Without an upright face, oblique goes before italic, and style outranks weight. For normal
  // width a narrower face beats a wider one, then the nearest wider wins; full ties go to the
  // earlier face.
  const struct {
    std::vector<FontFace> faces;
    std::string expected;
  } cases[] = {
      {{face({"F"}, 400, "italic", FontStyle::italic), face({"F"}, 400, "oblique", FontStyle::oblique)}, "oblique"},
      {{face({"F"}, 400, "italic", FontStyle::italic), face({"F"}, 700, "bold upright")}, "bold upright"},
      {{face({"F"}, 400, "wide", FontStyle::normal, 125), face({"F"}, 400, "narrow", FontStyle::normal, 75)}, "narrow"},
      {{face({"F"}, 400, "wider", FontStyle::normal, 150), face({"F"}, 400, "wide", FontStyle::normal, 112)}, "wide"},
      {{face({"F"}, 400, "first"), face({"F"}, 400, "second")}, "first"},
  };
  // The temporary database lasts to the end of this statement, and chosen returns a string of its
  // own, so no face pointer outlives it.
  for (const auto& c : cases) EXPECT_EQ(chosen(FontDatabase(c.faces), {"F"}), c.expected);
}

TEST(FontDatabaseBestMatch, MatchesAnyOfAFacesNamesExactlyBeforeIgnoringCase) {
  const FontDatabase database({
      face({"Foo"}, 400, "foo"),
      face({"FOO"}, 400, "FOO"),
      face({"Noto Sans CJK SC", "Noto Sans CJK SC Regular"}, 400, "noto"),
  });
  // "FOO" must skip the earlier "Foo", which a search ignoring case from the start would return.
  // Names match whole, so "Noto Sans CJK" finds nothing.
  const struct {
    std::string family;
    std::string expected;
  } cases[] = {
      {"FOO", "FOO"},
      {"Foo", "foo"},
      {"fOo", "foo"},
      {"Noto Sans CJK SC Regular", "noto"},
      {"noto sans cjk sc", "noto"},
      {"Bar", ""},
      {"Noto Sans CJK", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen(database, {c.family}), c.expected) << c.family;
}

TEST(FontDatabaseFamilyNames, ListsEachFirstNameOnceInByteOrder) {
  const FontDatabase database({
      face({"b"}, 400, "1"),
      face({"思源黑体", "Source Han Sans"}, 400, "2"),
      face({"B"}, 400, "3"),
      face({"Arial", "Arial Regular"}, 400, "4"),
      face({"Arial"}, 700, "5"),
      face({}, 400, "6"),
  });
  // Second names are left out, and the face without names adds nothing. "B" is a smaller byte than
  // "b", and UTF-8 bytes of Chinese text sort after ASCII.
  EXPECT_EQ(database.family_names(), (std::vector<std::string>{"Arial", "B", "b", "思源黑体"}));
}

}  // namespace
}  // namespace engine
